/*
 * Judges a frame by sampling points and counting those near a given colour, channel by channel,
 * and writes colours as text for the log.
 */
#include "tests/smoke/colour_check.h"

#include <cstdlib>

namespace {

int channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xff); }

bool near(std::uint32_t colour, std::uint32_t background) {
    const int tolerance = 48;
    for (int shift : {16, 8, 0})
        if (std::abs(channel(colour, shift) - channel(background, shift)) > tolerance) return false;
    return true;
}

}  // namespace

// Goes from the highest of six hex digits to the lowest; the top byte of the colour is left out.
std::string hexColour(std::uint32_t colour) {
    const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) text += digits[(colour >> shift) & 0xf];
    return text;
}

bool showsBackground(const Frame& frame, std::uint32_t background) {
    // Frame::at does not check its range, so the pixel count must match the size before sampling.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height)
        return false;
    const int steps = 7;
    int matching = 0;
    for (int row = 0; row < steps; ++row) {
        for (int column = 0; column < steps; ++column) {
            // From 30 % to 70 % of each side.
            int x = frame.width * (30 + 40 * column / (steps - 1)) / 100;
            int y = frame.height * (30 + 40 * row / (steps - 1)) / 100;
            if (near(frame.at(x, y), background)) ++matching;
        }
    }
    // With 49 points, 25 are enough (50 >= 49) and 24 are not (48).
    return matching * 2 >= steps * steps;
}
