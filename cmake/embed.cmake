# Turns a file into a C++ source that defines it as constant data.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -DKIND=bytes|text [-DHEADER=assets.h] -P embed.cmake
# KIND=bytes defines `const std::span<const std::uint8_t> NAME`,
# KIND=text defines `const std::string_view NAME`.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")

# Sixteen bytes a line keeps the generated file readable in a diff. Text is
# written as character literals so bytes above 0x7f need no narrowing.
if(KIND STREQUAL "text")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
else()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
endif()
string(REGEX REPLACE "(([^,]+,){16})" "\\1\n" bytes "${bytes}")

if(size EQUAL 0)
  set(bytes "0")
  set(arraySize 1)
else()
  set(arraySize ${size})
endif()

if(KIND STREQUAL "text")
  set(storage "const char ${NAME}Bytes[${arraySize}] = {\n${bytes}\n};")
  set(definition "extern const std::string_view ${NAME}{${NAME}Bytes, ${size}};")
else()
  set(storage "const std::uint8_t ${NAME}Bytes[${arraySize}] = {\n${bytes}\n};")
  set(definition "extern const std::span<const std::uint8_t> ${NAME}{${NAME}Bytes, ${size}};")
endif()

set(content "// Generated from ${INPUT}; do not edit.\n#include \"${HEADER}\"\n\nnamespace {\n${storage}\n}\n\n${definition}\n")

# Only touch the output when it changes, so a rebuild stays a no-op.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
