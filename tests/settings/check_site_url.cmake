# cmake -DURL=<address> -P check_site_url.cmake: fails as the configure step would.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/settings.cmake)
korvane_check_site_url("${URL}")
