# Writes the icon group directory (RT_GROUP_ICON) as a resource script fragment
# from the six icon images, since CMake cannot write binary files. Each entry
# takes its size from the image file, so the group always matches the images.
#
#   cmake -DIMAGES=<folder with icon-N.png> -DOUTPUT=<icon_group.rc> -P icon_group.cmake
#
# Layout, little-endian: reserved 0, type 1 (icon), count; then per image, from
# the smallest to the largest: width and height as bytes (256 is written as 0),
# colour count 0, reserved 0, planes 0, bits per pixel 32, the image's size in
# bytes and the id of its RT_ICON resource. In resource-script raw data a plain
# number is one 16-bit word and a number with L is a 32-bit one.

set(sizes 16 32 48 64 128 256)
set(firstImageId 3)

set(entries "")
set(separator "")
set(imageId ${firstImageId})
foreach(size IN LISTS sizes)
  set(image ${IMAGES}/icon-${size}.png)
  if(NOT EXISTS ${image})
    message(FATAL_ERROR "icon_group: ${image} is missing")
  endif()
  # IHDR's width and height, big-endian, at bytes 16 and 20 of the file.
  file(READ ${image} header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 8 widthHex)
  string(SUBSTRING "${header}" 8 8 heightHex)
  math(EXPR width "0x${widthHex}")
  math(EXPR height "0x${heightHex}")
  if(NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "icon_group: ${image} is ${width} x ${height}, not ${size} x ${size}")
  endif()
  file(SIZE ${image} bytes)
  # 256 does not fit the byte fields and is written as 0.
  math(EXPR side "${size} % 256")
  math(EXPR widthHeight "${side} | (${side} << 8)" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND entries "${separator}\n  ${widthHeight}, 0x0000, 0, 32, ${bytes}L, ${imageId}")
  set(separator ",")
  math(EXPR imageId "${imageId} + 1")
endforeach()

list(LENGTH sizes count)
file(WRITE ${OUTPUT}.tmp
"// Icon group directory, written by icon_group.cmake from the icon images.
2 14
BEGIN
  0, 1, ${count},${entries}
END
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
