#pragma once
// A frame as a 24-bit Windows bitmap file, for keeping a screenshot.

#include <cstdint>
#include <vector>

#include "tests/smoke/frame.h"

std::vector<std::uint8_t> bmpFile(const Frame& frame);
