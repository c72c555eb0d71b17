#pragma once
// Whether a captured window shows the intro page: most points of its middle
// region close to the page's background colour.

#include <cstdint>
#include <string>

#include "tests/smoke/frame.h"

// 0x00RRGGBB as "#rrggbb".
std::string hexColour(std::uint32_t colour);

// Samples a 7 x 7 grid over the middle 40 % of the frame. The page's soft glow
// lies over the background there, and its logo and text cover some points, so
// a point counts when each channel is within 48 of the background, and the
// frame passes when at least half of the points do. A blank (white or black)
// or foreign page passes none.
bool showsBackground(const Frame& frame, std::uint32_t background);
