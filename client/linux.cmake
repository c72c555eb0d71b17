# The Linux program: GTK 3, WebKitGTK (webkit2gtk-4.1) and GStreamer, found
# through pkg-config. Included by client/CMakeLists.txt when KORVANE_GTK is on.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KORVANE_LINUX REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 gstreamer-1.0 gio-2.0)

add_library(korvane_gtk STATIC
  voice_gstreamer.cpp
  profile_posix.cpp
  session_bus_posix.cpp
  single_instance_gtk.cpp
  start_failure_gtk.cpp
  text/diagnostic_posix.cpp
  webkit/browser_view_gtk.cpp
  webkit/page_bridge_gtk.cpp
  webkit/downloads_gtk.cpp
  webkit/new_windows_gtk.cpp
  webkit/other_programs_gtk.cpp
  webkit/view_behaviours_gtk.cpp
  webkit/desktop_notifications_gtk.cpp
  webkit/permission_prompt_gtk.cpp
  webkit/site_features_gtk.cpp
  webkit/site_permissions_gtk.cpp
  webkit/browser_behaviours_gtk.cpp
  webkit/browser_keys_gtk.cpp
  webkit/engine_failure_gtk.cpp
  webkit/error_page_gtk.cpp
  webkit/find_bar_gtk.cpp
  webkit/print_gtk.cpp
  webkit/zoom_gtk.cpp
  webkit/intro_frame_gtk.cpp
  webkit/renderer_gtk.cpp
  webkit/engine_preload_gtk.cpp
  webkit/user_scripts_gtk.cpp
  window/main_window_gtk.cpp
)
target_link_libraries(korvane_gtk PUBLIC korvane_core korvane_assets PkgConfig::KORVANE_LINUX)
target_compile_options(korvane_gtk PRIVATE -Wall -Wextra)

add_executable(korvane-client main_gtk.cpp start_up.cpp)
target_link_libraries(korvane-client PRIVATE korvane_gtk)
set_target_properties(korvane-client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The loader resolves every reference of every library by walking the list of
# loaded libraries from the front, and Debian's WebKitGTK brings some 170 of
# them. Two kinds sit deep in that list: flite's "time" voice, which WebKit
# links for speech, with some 31,000 references to its own data (frame_0,
# res_0, ...), and GLib, GObject and GIO, which nearly every library calls.
# Named before WebKit they are found at once: the program reaches main about
# 8 ms sooner, and WebKit starts its web process as much sooner. Each defines
# no symbol that another library of the program defines
# (tests/package/search_order.py checks the built program), so which copy of a
# symbol wins does not change, only how long finding it takes.
set(korvane_search_first)
execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${pkgcfg_lib_KORVANE_LINUX_webkit2gtk-4.1}"
                OUTPUT_VARIABLE korvane_webkit_headers ERROR_QUIET)
if(korvane_webkit_headers MATCHES "NEEDED +libflite_cmu_time_awb\\.so\\.1")
  find_library(KORVANE_FLITE_TIME_VOICE NAMES libflite_cmu_time_awb.so.1)
  if(KORVANE_FLITE_TIME_VOICE)
    list(APPEND korvane_search_first "${KORVANE_FLITE_TIME_VOICE}")
  endif()
endif()
list(APPEND korvane_search_first "${pkgcfg_lib_KORVANE_LINUX_glib-2.0}" "${pkgcfg_lib_KORVANE_LINUX_gobject-2.0}"
     "${pkgcfg_lib_KORVANE_LINUX_gio-2.0}")
# The same libraries by soname, for WebKit's own processes
# (client/webkit/engine_preload.h).
set(korvane_search_first_sonames)
foreach(library IN LISTS korvane_search_first)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${library}" OUTPUT_VARIABLE korvane_library_headers ERROR_QUIET)
  if(korvane_library_headers MATCHES "SONAME +([^\n]+)")
    list(APPEND korvane_search_first_sonames "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(JOIN korvane_search_first_sonames ":" korvane_search_first_sonames)
target_compile_definitions(korvane_gtk PRIVATE "KORVANE_SEARCH_FIRST=\"${korvane_search_first_sonames}\"")
list(JOIN korvane_search_first "," korvane_search_first)
target_link_options(korvane-client PRIVATE "LINKER:--push-state,--no-as-needed,${korvane_search_first},--pop-state")
