# Resource side of KorvaneClient: the icon group fragment that client.rc
# includes, generated from the icon images, and the files the resource script
# reads, so that it is compiled again when any of them changes (windres writes
# no dependency file).
set(resourceDir ${CMAKE_CURRENT_SOURCE_DIR}/resources)
set(iconImages "")
foreach(size 16 32 48 64 128 256)
  list(APPEND iconImages ${resourceDir}/icon-${size}.png)
endforeach()
set(iconGroup ${CMAKE_CURRENT_BINARY_DIR}/generated/icon_group.rc)
# The manifest carries the project's version; the resource script finds it in
# the generated folder, as it finds the icon group.
set(manifest ${CMAKE_CURRENT_BINARY_DIR}/generated/app.manifest)
configure_file(${resourceDir}/app.manifest.in ${manifest} @ONLY)

add_custom_command(
  OUTPUT ${iconGroup}
  COMMAND ${CMAKE_COMMAND} -DIMAGES=${resourceDir} -DOUTPUT=${iconGroup} -P ${resourceDir}/icon_group.cmake
  DEPENDS ${iconImages} ${resourceDir}/icon_group.cmake
  COMMENT "Writing the icon group directory"
  VERBATIM)
# Listed with the target, but not compiled on its own, so that every generator
# runs the command as part of building the executable.
target_sources(KorvaneClient PRIVATE ${iconGroup})
set_source_files_properties(${iconGroup} PROPERTIES HEADER_FILE_ONLY TRUE)
set_source_files_properties(${resourceDir}/client.rc PROPERTIES
  OBJECT_DEPENDS "${iconGroup};${manifest};${iconImages}")
