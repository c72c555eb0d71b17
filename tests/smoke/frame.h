#pragma once
// A captured picture of a window's client area: rows top to bottom, each pixel
// 0x00RRGGBB.

#include <cstdint>
#include <vector>

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
