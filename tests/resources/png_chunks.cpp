/*
 * Checks a PNG held in memory chunk by chunk, without decompressing the pixels. readPng moves one
 * offset from the signature to the end, testing each length before it reads the type, data and CRC
 * that depend on it. The header is decoded from the first chunk, after its CRC has matched.
 */
#include "png_chunks.h"

#include <algorithm>
#include <array>

namespace korvane::png {
namespace {

constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
         bytes[at + 3];
}

// CRC-32 as PNG defines it (polynomial 0xedb88320, over type and data).
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    // The mask is all ones when the bit shifted out is 1 and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

}  // namespace

std::optional<File> readPng(std::span<const std::uint8_t> bytes, std::string* error) {
  auto fail = [&](const std::string& reason) -> std::optional<File> {
    if (error) *error = reason;
    return std::nullopt;
  };
  if (bytes.size() < signature.size() ||
      !std::equal(signature.begin(), signature.end(), bytes.begin()))
    return fail("no PNG signature");

  File file;
  std::size_t at = signature.size();
  bool ended = false;
  while (at < bytes.size()) {
    if (ended) return fail("bytes after IEND");
    // Length, type and CRC take 4 bytes each, so even an empty chunk needs 12.
    if (bytes.size() - at < 12) return fail("truncated chunk header");
    const std::uint32_t length = u32(bytes, at);
    if (length > bytes.size() - at - 12) return fail("chunk runs past the end of the file");
    const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
    if (crc32(bytes.subspan(at + 4, 4 + length)) != u32(bytes, at + 8 + length))
      return fail("wrong CRC in chunk " + type);
    if (file.chunks.empty()) {
      if (type != "IHDR" || length != 13) return fail("first chunk is no 13-byte IHDR");
      const auto data = bytes.subspan(at + 8, 13);
      file.header = {u32(data, 0), u32(data, 4), data[8], data[9], data[10], data[11], data[12]};
    }
    file.chunks.push_back({type, length});
    ended = type == "IEND";
    // With the signature before it, a 13-byte IHDR starts at 8 and the next chunk at 8 + 12 + 13 =
    // 33.
    at += 12 + length;
  }
  if (!ended) return fail("no IEND chunk");
  return file;
}

}  // namespace korvane::png
