#include "tests/smoke/bmp_file.h"

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

}  // namespace

// The classic layout every viewer reads: a 14-byte file header, a 40-byte
// BITMAPINFOHEADER, then rows bottom to top, each BGR and padded to 4 bytes.
std::vector<std::uint8_t> bmpFile(const Frame& frame) {
    const std::uint32_t width = static_cast<std::uint32_t>(frame.width);
    const std::uint32_t height = static_cast<std::uint32_t>(frame.height);
    const std::uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t headers = 14 + 40;
    std::vector<std::uint8_t> out;
    out.reserve(headers + rowBytes * height);
    out.push_back('B');
    out.push_back('M');
    put32(out, headers + rowBytes * height);
    put32(out, 0);
    put32(out, headers);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);   // planes
    put16(out, 24);  // bits per pixel
    put32(out, 0);   // BI_RGB
    put32(out, rowBytes * height);
    put32(out, 2835);  // 72 dpi, in pixels per metre
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = frame.height - 1; y >= 0; --y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint32_t pixel = frame.at(x, y);
            out.push_back(static_cast<std::uint8_t>(pixel));
            out.push_back(static_cast<std::uint8_t>(pixel >> 8));
            out.push_back(static_cast<std::uint8_t>(pixel >> 16));
        }
        out.resize(out.size() + (rowBytes - width * 3), 0);
    }
    return out;
}
