# The colour the intro page paints behind everything, as client/intro.html
# states it in its body rule, as a number 0xrrggbb (a definition holding "#"
# does not survive every generator).
function(korvane_intro_background outVar)
  file(READ ${CMAKE_SOURCE_DIR}/client/intro.html page)
  set(hex "[0-9a-fA-F]")
  if(NOT page MATCHES "body{[^}]*background:#(${hex}${hex}${hex}${hex}${hex}${hex})[;}]")
    message(FATAL_ERROR "client/intro.html: no body{...background:#rrggbb...} rule to take the colour from")
  endif()
  set(${outVar} "0x${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
