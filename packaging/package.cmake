# The Linux client as a Debian package (CPack, DEB generator):
#   cmake --build --preset linux --target package
# writes korvane-client_<version>_amd64.deb into the build folder. Included by
# the top-level CMakeLists.txt when KORVANE_GTK is on.
set(KORVANE_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(packagingDir ${CMAKE_SOURCE_DIR}/packaging)
set(resourceDir ${CMAKE_SOURCE_DIR}/client/resources)
set(generatedDir ${CMAKE_BINARY_DIR}/packaging)

# The program's hardening flags are the Linux build's own (cmake/linux_hardening.cmake).

install(TARGETS korvane-client RUNTIME DESTINATION bin)
install(FILES ${packagingDir}/korvane-client.desktop DESTINATION share/applications)

# The icon at every rendered size, and the drawing they are rendered from.
foreach(size 16 32 48 64 128 256)
  install(FILES ${resourceDir}/icon-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME korvane-client.png)
endforeach()
install(FILES ${resourceDir}/logo.svg DESTINATION share/icons/hicolor/scalable/apps RENAME korvane-client.svg)

# The metainfo's release and the changelog's entry carry the package's version.
configure_file(${packagingDir}/com.korvane.Client.metainfo.xml.in ${generatedDir}/com.korvane.Client.metainfo.xml @ONLY)
install(FILES ${generatedDir}/com.korvane.Client.metainfo.xml DESTINATION share/metainfo)

# The changelog and the manual page go in compressed. gzip -n: no name or time
# stamp inside, so the package's bytes do not depend on when it was built.
configure_file(${packagingDir}/changelog.in ${generatedDir}/changelog @ONLY)
configure_file(${packagingDir}/korvane-client.1 ${generatedDir}/korvane-client.1 COPYONLY)
foreach(name changelog korvane-client.1)
  add_custom_command(
    OUTPUT ${generatedDir}/${name}.gz
    COMMAND gzip -9 -n -f -k ${generatedDir}/${name}
    DEPENDS ${generatedDir}/${name}
    COMMENT "Compressing ${name}"
    VERBATIM)
endforeach()
add_custom_target(korvane_package_docs ALL DEPENDS ${generatedDir}/changelog.gz ${generatedDir}/korvane-client.1.gz)
install(FILES ${packagingDir}/copyright ${generatedDir}/changelog.gz DESTINATION share/doc/korvane-client)
install(FILES ${generatedDir}/korvane-client.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane-client)
set(CPACK_PACKAGE_VERSION ${KORVANE_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_CONTACT "Korvane Client developers <client@korvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client for the Korvane community site")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://korvane.com/)
# The extended description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Korvane Client opens the Korvane community site in a window of its own. It
greets the user with a short animated intro and a spoken welcome, then shows
the site itself. Logins are kept between starts.")
# The libraries from dpkg-shlibdeps; the voice's GStreamer elements (wavparse
# is in -good, pulsesink in -pulseaudio, the rest in -base) are loaded at run
# time, so named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio")
# Spell checking needs a dictionary; without one text fields are simply not checked.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
