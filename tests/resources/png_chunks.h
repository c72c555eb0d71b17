#pragma once
// Splits a PNG file into its chunks and decodes IHDR: enough to check that an
// image is the plain 8-bit RGBA file the logo and the icons must be.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvane::png {

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;
  std::uint8_t colourType = 0;
  std::uint8_t compression = 0;
  std::uint8_t filter = 0;
  std::uint8_t interlace = 0;
};

struct Chunk {
  std::string type;  // four ASCII letters, e.g. "IDAT"
  std::uint32_t length = 0;
};

struct File {
  Header header;
  std::vector<Chunk> chunks;  // in file order, IHDR first
};

// The chunks of a PNG file, or nothing with the reason in `error`: a missing
// signature, a chunk that runs past the end, a wrong CRC, a first chunk that is
// no 13-byte IHDR, or bytes after IEND (or no IEND at all).
std::optional<File> readPng(std::span<const std::uint8_t> bytes, std::string* error);

}  // namespace korvane::png
