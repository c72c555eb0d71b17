/*
 * Finds the resource tree of a PE image held in memory and flattens it into a list. readResources
 * goes from the MZ header to the PE header, the data directories and the section table, and fills
 * a Walk with the sections and the position of the root. Walk::directory then descends through the
 * three levels, collecting one key at each, and Walk::data copies the bytes of each leaf. The
 * sections must be loaded before the root is looked up, because both the root and the leaves are
 * given as virtual addresses.
 */
#include "pe_resources.h"

#include <algorithm>
#include <utility>

namespace korvane::pe {
namespace {

constexpr std::uint32_t resourceDirectoryIndex = 2;
// The top bit is used in both fields of a directory entry: in the name field it marks a text name,
// in the target field a subdirectory.
constexpr std::uint32_t subdirectoryBit = 0x80000000u;

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

// Little-endian reads that fail instead of running past the end.
class Reader {
 public:
  // Keeps a reference, so the vector must outlive the reader.
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  bool has(std::uint64_t offset, std::uint64_t length) const {
    // Subtracts only after the offset is known to fit, so a huge offset or length cannot wrap
    // round and pass.
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  // Indexes without a check of its own: callers first confirm the range with has or inTree.
  std::uint16_t u16(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
  }
  std::uint32_t u32(std::uint64_t offset) const {
    return u16(offset) | static_cast<std::uint32_t>(u16(offset + 2)) << 16;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

struct Walk {
  const Reader& file;
  std::vector<Section> sections;
  std::uint64_t rootOffset = 0;  // file offset of the root directory
  std::uint32_t rootSize = 0;
  std::string* error;

  // Returns false so that a caller can record the reason and leave in one statement; a null error
  // pointer just drops the reason.
  bool fail(const std::string& reason) {
    if (error) *error = reason;
    return false;
  }

  // Turns a virtual address into a file offset through the section that contains it. With a
  // section at 0x3000 whose raw data starts at 0x1200, address 0x3010 gives 0x1210.
  std::optional<std::uint64_t> fileOffset(std::uint32_t rva, std::uint32_t length) const {
    for (const Section& s : sections) {
      const std::uint32_t extent = std::max(s.virtualSize, s.rawSize);
      if (rva >= s.virtualAddress && rva - s.virtualAddress < extent) {
        const std::uint64_t within = rva - s.virtualAddress;
        // A section may be larger in memory than in the file; a range that reaches past the raw
        // data has no bytes to read.
        if (within + length > s.rawSize) return std::nullopt;
        return s.rawOffset + within;
      }
    }
    return std::nullopt;
  }

  // Offsets inside the tree are relative to the root directory.
  bool inTree(std::uint32_t offset, std::uint32_t length) const {
    // Checks against the declared size of the tree and also against the real file, as the headers
    // may promise more than the file holds.
    return offset <= rootSize && length <= rootSize - offset &&
           file.has(rootOffset + offset, length);
  }

  bool key(std::uint32_t nameField, ResourceKey* out) {
    if (!(nameField & subdirectoryBit)) {
      out->id = nameField & 0xffff;
      return true;
    }
    const std::uint32_t at = nameField & ~subdirectoryBit;
    if (!inTree(at, 2)) return fail("resource name outside the resource section");
    // The length counts UTF-16 units and not bytes, hence the doubling in the next check: a name
    // of 5 units takes 10 bytes after its 2-byte length.
    const std::uint16_t length = file.u16(rootOffset + at);
    if (!inTree(at + 2, 2u * length)) return fail("resource name outside the resource section");
    out->named = true;
    for (std::uint32_t i = 0; i < length; ++i)
      out->name.push_back(static_cast<char16_t>(file.u16(rootOffset + at + 2 + 2 * i)));
    return true;
  }

  // Reads one directory level; levels 0, 1 and 2 are type, id and language.
  bool directory(std::uint32_t at, int level, Resource current, std::vector<Resource>* out) {
    if (!inTree(at, 16)) return fail("resource directory outside the resource section");
    const std::uint64_t base = rootOffset + at;
    // Named and numbered entries are counted separately but stored in one run, 8 bytes each, right
    // after the 16-byte header.
    const std::uint32_t count = file.u16(base + 12) + file.u16(base + 14);
    if (!inTree(at + 16, 8 * count)) return fail("resource directory entries outside the resource section");
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t nameField = file.u32(base + 16 + 8 * i);
      const std::uint32_t target = file.u32(base + 16 + 8 * i + 4);
      // Each entry starts from a fresh copy, so it inherits the keys of the levels above but none
      // from its siblings.
      Resource next = current;
      ResourceKey* slot = level == 0 ? &next.type : level == 1 ? &next.id : &next.language;
      if (!key(nameField, slot)) return false;
      const bool isDirectory = (target & subdirectoryBit) != 0;
      // The fixed depth also ends the recursion: a directory that points back to itself is refused
      // at the language level.
      if (level < 2) {
        if (!isDirectory) return fail("resource tree ends above the language level");
        if (!directory(target & ~subdirectoryBit, level + 1, std::move(next), out)) return false;
        continue;
      }
      if (isDirectory) return fail("resource tree deeper than type, id and language");
      if (!data(target, std::move(next), out)) return false;
    }
    return true;
  }

  bool data(std::uint32_t at, Resource resource, std::vector<Resource>* out) {
    if (!inTree(at, 16)) return fail("resource data entry outside the resource section");
    // The entry itself is addressed relative to the root, but the data it describes has a virtual
    // address, so this goes through fileOffset.
    const std::uint32_t rva = file.u32(rootOffset + at);
    const std::uint32_t size = file.u32(rootOffset + at + 4);
    resource.codePage = file.u32(rootOffset + at + 8);
    const auto offset = fileOffset(rva, size);
    // fileOffset knows only what the section header claims, so the real file size is checked
    // before the copy.
    if (!offset || !file.has(*offset, size)) return fail("resource data outside the file");
    const auto begin = file.bytes().begin() + static_cast<std::ptrdiff_t>(*offset);
    resource.bytes.assign(begin, begin + size);
    out->push_back(std::move(resource));
    return true;
  }
};

}  // namespace

std::optional<std::vector<Resource>> readResources(const std::vector<std::uint8_t>& image,
                                                   std::string* error) {
  const Reader file(image);
  Walk walk{file, {}, 0, 0, error};
  auto fail = [&](const std::string& reason) -> std::optional<std::vector<Resource>> {
    walk.fail(reason);
    return std::nullopt;
  };

  if (!file.has(0, 64) || file.u16(0) != 0x5a4d) return fail("no MZ header");
  const std::uint32_t pe = file.u32(60);
  // 24 bytes cover the 4-byte signature and the 20-byte file header read below.
  if (!file.has(pe, 24) || file.u32(pe) != 0x00004550) return fail("no PE signature");
  const std::uint16_t sectionCount = file.u16(pe + 6);
  const std::uint16_t optionalSize = file.u16(pe + 20);
  const std::uint64_t optional = pe + 24;
  if (!file.has(optional, optionalSize) || optionalSize < 2) return fail("optional header outside the file");

  // The data directories follow the standard and Windows fields, whose length
  // depends on the image being PE32 or PE32+.
  const std::uint16_t magic = file.u16(optional);
  std::uint64_t directories = 0;
  if (magic == 0x20b) directories = optional + 112;
  else if (magic == 0x10b) directories = optional + 96;
  else return fail("unknown optional header magic");
  // The number of directories is stored in the four bytes just before them, at 108 for PE32+ and
  // 92 for PE32.
  const std::uint64_t countField = directories - 4;
  if (countField + 4 > optional + optionalSize) return fail("optional header too short");
  const std::uint32_t directoryCount = file.u32(countField);
  // A table too short to have a resource entry means an image without resources, which is an empty
  // list and no error.
  if (directoryCount <= resourceDirectoryIndex) return std::vector<Resource>{};
  const std::uint64_t resourceEntry = directories + 8 * resourceDirectoryIndex;
  if (resourceEntry + 8 > optional + optionalSize) return fail("optional header too short");
  const std::uint32_t resourceRva = file.u32(resourceEntry);
  const std::uint32_t resourceSize = file.u32(resourceEntry + 4);
  if (resourceRva == 0 && resourceSize == 0) return std::vector<Resource>{};

  const std::uint64_t sectionTable = optional + optionalSize;
  if (!file.has(sectionTable, 40ull * sectionCount)) return fail("section table outside the file");
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t s = sectionTable + 40ull * i;
    // The header stores the virtual size (at 8) before the virtual address (at 12); the reads are
    // swapped to match the field order of Section.
    walk.sections.push_back({file.u32(s + 12), file.u32(s + 8), file.u32(s + 16), file.u32(s + 20)});
  }

  const auto root = walk.fileOffset(resourceRva, resourceSize);
  if (!root) return fail("resource directory outside every section");
  walk.rootOffset = *root;
  walk.rootSize = resourceSize;

  std::vector<Resource> resources;
  if (!walk.directory(0, 0, Resource{}, &resources)) return std::nullopt;
  return resources;
}

}  // namespace korvane::pe
