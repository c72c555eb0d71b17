// The smoke program's decisions, which a real Windows machine relies on: when a
// captured client area shows the intro page, and the screenshot file it keeps.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/smoke/bmp_file.h"
#include "tests/smoke/colour_check.h"

namespace {

const std::uint32_t background = 0x3a3299;

Frame filled(int width, int height, std::uint32_t colour) {
    return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, colour)};
}

// A block of another colour over the middle, covering `percent` of each side.
Frame withMiddleBlock(Frame frame, int percent, std::uint32_t colour) {
    const int left = frame.width * (100 - percent) / 200, right = frame.width - left;
    const int top = frame.height * (100 - percent) / 200, bottom = frame.height - top;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = colour;
    return frame;
}

std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

TEST(SmokeColourCheck, TellsTheIntroFromOtherPictures) {
    const std::uint32_t glow = 0x544bb8;  // the page's 30 % glow over the background, at its centre
    struct Case {
        const char* what;
        Frame frame;
        bool shows;
    } cases[] = {
        {"the background alone", filled(1264, 761, background), true},
        {"under the glow", filled(1264, 761, glow), true},
        {"logo and text over a fifth of the middle", withMiddleBlock(filled(1264, 761, glow), 18, 0xffffff), true},
        {"a white page", filled(1264, 761, 0xffffff), false},
        {"a black (uncomposited) capture", filled(1264, 761, 0x000000), false},
        {"red and blue swapped", filled(1264, 761, 0x99323a), false},
        {"a white site with the colour only at the edges", withMiddleBlock(filled(1264, 761, background), 60, 0xffffff),
         false},
        {"a tiny window", filled(1, 1, background), true},
        {"nothing captured", Frame{}, false},
        {"pixels missing", Frame{10, 10, std::vector<std::uint32_t>(99, background)}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(showsBackground(c.frame, background), c.shows) << c.what;
}

TEST(SmokeScreenshot, WritesABottomUpBgrBitmapWithPaddedRows) {
    // Two pixels a row (6 bytes, padded to 8), three rows.
    Frame frame{2, 3, {0x112233, 0x445566, 0x778899, 0xaabbcc, 0xddeeff, 0x010203}};
    const std::vector<std::uint8_t> bmp = bmpFile(frame);

    ASSERT_EQ(bmp.size(), 54u + 8u * 3u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(read32(bmp, 2), bmp.size());
    EXPECT_EQ(read32(bmp, 10), 54u);   // pixels start after both headers
    EXPECT_EQ(read32(bmp, 18), 2u);    // width
    EXPECT_EQ(read32(bmp, 22), 3u);    // height, positive: bottom row first
    EXPECT_EQ(bmp[28], 24);            // bits per pixel
    const std::vector<std::uint8_t> rows(bmp.begin() + 54, bmp.end());
    const std::vector<std::uint8_t> expected = {
        0xff, 0xee, 0xdd, 0x03, 0x02, 0x01, 0, 0,  // bottom row
        0x99, 0x88, 0x77, 0xcc, 0xbb, 0xaa, 0, 0,
        0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0,  // top row
    };
    EXPECT_EQ(rows, expected);
}
