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
  window/main_window_gtk.cpp
)
target_link_libraries(korvane_gtk PUBLIC korvane_core korvane_assets PkgConfig::KORVANE_LINUX)
target_compile_options(korvane_gtk PRIVATE -Wall -Wextra)

add_executable(korvane-client main_gtk.cpp start_up.cpp)
target_link_libraries(korvane-client PRIVATE korvane_gtk)
set_target_properties(korvane-client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
