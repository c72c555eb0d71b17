#pragma once
// Reads the resource section of a PE executable (x86-64 or x86) from its bytes,
// without any Windows API, so the built program's resources can be checked on
// the build machine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::pe {

// A resource type, name or language: a number, or a text for named entries.
struct ResourceKey {
  bool named = false;
  std::uint32_t id = 0;   // when not named
  std::u16string name;    // when named
};

struct Resource {
  ResourceKey type;
  ResourceKey id;
  ResourceKey language;
  std::uint32_t codePage = 0;
  std::vector<std::uint8_t> bytes;
};

// All resources in the directory's own order (by type, then id, then language),
// or nothing with the reason in `error` when the file is no PE image or its
// resource tree points outside the file. An image without resources gives an
// empty list.
std::optional<std::vector<Resource>> readResources(const std::vector<std::uint8_t>& image,
                                                   std::string* error);

}  // namespace korvane::pe
