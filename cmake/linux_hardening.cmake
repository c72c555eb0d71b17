# The Linux builds' hardening, on every object they compile and every program
# they link: Debian's own flags (dpkg-buildflags with hardening=+all: checked
# buffer functions, stack protector, format checks, relocations read-only and
# bound at start, position-independent executables) and, on top of them, stack
# clash protection, control-flow protection and the C++ library's assertions.
# Included by the top-level CMakeLists.txt when KORVANE_GTK is on.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(
  -fstack-protector-strong
  -fstack-clash-protection
  -fcf-protection
  -Wformat
  -Werror=format-security)
# _FORTIFY_SOURCE needs the optimiser; a Debug build goes without it.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2> _GLIBCXX_ASSERTIONS)
add_link_options(-pie -Wl,-z,relro -Wl,-z,now)
