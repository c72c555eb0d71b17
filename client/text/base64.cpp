#include "client/text/base64.h"

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  // Sized once and written through a pointer: appending a character at a time
  // costs a capacity check per character, most of the intro page's build time.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* to = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, to += 4) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    to[0] = alphabet[(group >> 18) & 63];
    to[1] = alphabet[(group >> 12) & 63];
    to[2] = alphabet[(group >> 6) & 63];
    to[3] = alphabet[group & 63];
  }
  // The last one or two bytes are padded with zero bits and the group with "=".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    to[0] = alphabet[(group >> 18) & 63];
    to[1] = alphabet[(group >> 12) & 63];
    if (rest == 2) to[2] = alphabet[(group >> 6) & 63];
  }
  return out;
}
