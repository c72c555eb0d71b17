// The resources that the built Windows executable carries, read back from the
// file itself, and the committed images they are made of.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/assets.h"
#include "pe_resources.h"
#include "png_chunks.h"

namespace {

using korvane::pe::Resource;

constexpr std::uint32_t rtIcon = 3;
constexpr std::uint32_t rtGroupIcon = 14;
constexpr std::uint32_t rtManifest = 24;
constexpr std::uint32_t englishUnitedStates = 1033;

// The application manifest as described: seven lines, LF only, each namespace
// the default one on the element that opens its subtree.
const std::string expectedManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
    "<assemblyIdentity version=\"1.6.0.0\" processorArchitecture=\"amd64\" name=\"Korvane.Client\" "
    "type=\"win32\"/>\n"
    "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>"
    "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/></requestedPrivileges>"
    "</security></trustInfo>\n"
    "<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\"><application>"
    "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/></application></compatibility>\n"
    "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>"
    "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"
    "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"
    "</windowsSettings></application>\n"
    "</assembly>\n";

// The id links an image in three places: its entry in the icon group, its own icon resource and
// the committed file.
struct IconImage {
  std::uint32_t side;
  std::uint32_t id;
  const char* file;
};
// From the smallest to the largest, as the group lists them.
constexpr IconImage iconImages[] = {
    {16, 3, "icon-16.png"},   {32, 4, "icon-32.png"},   {48, 5, "icon-48.png"},
    {64, 6, "icon-64.png"},   {128, 7, "icon-128.png"}, {256, 8, "icon-256.png"},
};

// A file that cannot be opened gives an empty vector and no error, so callers have to notice the
// emptiness themselves.
std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> resourceFile(const char* name) {
  return readFile(std::string(KORVANE_RESOURCE_DIR) + "/" + name);
}

// Neither this nor u32 checks the range; the icon group test asserts the size of the data before
// it reads.
std::uint16_t u16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t u32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return u16(bytes, at) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

// An 8-bit RGBA PNG of the given size with only IHDR, IDAT and IEND.
void expectPlainRgbaPng(std::span<const std::uint8_t> bytes, std::uint32_t side) {
  std::string error;
  const auto png = korvane::png::readPng(bytes, &error);
  // A fatal assertion leaves only this helper. The calling test goes on to its next statement, and
  // is still reported as failed.
  ASSERT_TRUE(png) << error;
  EXPECT_EQ(png->header.width, side);
  EXPECT_EQ(png->header.height, side);
  EXPECT_EQ(png->header.bitDepth, 8);
  // Colour type 6 is RGB with alpha.
  EXPECT_EQ(png->header.colourType, 6);
  EXPECT_EQ(png->header.compression, 0);
  EXPECT_EQ(png->header.filter, 0);
  EXPECT_EQ(png->header.interlace, 0);

  // Three chunks at least means that one or more lie between the first and the last, so the loop
  // below cannot pass without seeing an IDAT.
  ASSERT_GE(png->chunks.size(), 3u);
  EXPECT_EQ(png->chunks.front().type, "IHDR");
  EXPECT_EQ(png->chunks.back().type, "IEND");
  for (std::size_t i = 1; i + 1 < png->chunks.size(); ++i)
    EXPECT_EQ(png->chunks[i].type, "IDAT") << "chunk " << i;
}

// The executable's resources, read once; a missing or unreadable file fails
// every test that needs it.
const std::vector<Resource>& exeResources(std::string* error) {
  // Declared before the list because the initialiser of the list writes to it.
  static std::string loadError;
  static const std::vector<Resource> resources = [] {
    const auto image = readFile(KORVANE_WINDOWS_EXE);
    if (image.empty()) {
      loadError = std::string("cannot read ") + KORVANE_WINDOWS_EXE +
                  " (build the win64 preset, or set KORVANE_WINDOWS_EXE)";
      return std::vector<Resource>{};
    }
    // A successful read leaves loadError empty, which is how the fixture tells an image without
    // resources from one that could not be read.
    auto read = korvane::pe::readResources(image, &loadError);
    return read ? *read : std::vector<Resource>{};
  }();
  *error = loadError;
  return resources;
}

// Finds the first entry with these numbers in any language. The pointer leads into the given list
// and is valid only as long as that list is.
const Resource* findResource(const std::vector<Resource>& resources, std::uint32_t type,
                             std::uint32_t id) {
  for (const Resource& r : resources)
    if (!r.type.named && r.type.id == type && !r.id.named && r.id.id == id) return &r;
  return nullptr;
}

class ExeResources : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    resources = &exeResources(&error);
    // GoogleTest skips the test body after a fatal failure in SetUp, so the tests can use the list
    // without checking for a load error.
    ASSERT_TRUE(error.empty()) << error;
  }
  const std::vector<Resource>* resources = nullptr;
};

TEST_F(ExeResources, HoldExactlyTheManifestTheIconGroupAndSixImages) {
  struct Key {
    std::uint32_t type;
    std::uint32_t id;
  };
  // The directory's own order: by type number, then id.
  const Key expected[] = {{rtIcon, 3},      {rtIcon, 4}, {rtIcon, 5},     {rtIcon, 6},
                          {rtIcon, 7},      {rtIcon, 8}, {rtGroupIcon, 2}, {rtManifest, 1}};
  // Has to be fatal, since the loop indexes the list by the positions of the expected entries.
  ASSERT_EQ(resources->size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Resource& r = (*resources)[i];
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_FALSE(r.type.named);
    EXPECT_FALSE(r.id.named);
    EXPECT_FALSE(r.language.named);
    EXPECT_EQ(r.type.id, expected[i].type);
    EXPECT_EQ(r.id.id, expected[i].id);
    EXPECT_EQ(r.language.id, englishUnitedStates);
    EXPECT_EQ(r.codePage, 0u);
  }
}

TEST_F(ExeResources, ManifestIsTheDescribedText) {
  // Checks the literal in this test and not the executable, so an accidental edit of the expected
  // text shows up as such.
  ASSERT_EQ(expectedManifest.size(), 894u);  // the text above, as described
  const Resource* manifest = findResource(*resources, rtManifest, 1);
  ASSERT_NE(manifest, nullptr);
  // Compares the whole resource, so a byte order mark, CRLF line ends or a trailing zero byte
  // would fail too.
  EXPECT_EQ(std::string(manifest->bytes.begin(), manifest->bytes.end()), expectedManifest);
}

TEST_F(ExeResources, IconGroupListsTheImagesFromSmallestToLargest) {
  const Resource* group = findResource(*resources, rtGroupIcon, 2);
  ASSERT_NE(group, nullptr);
  const std::vector<std::uint8_t>& g = group->bytes;
  // A 6-byte header and six entries of 14 bytes make 90. The assertion also keeps the reads below
  // inside the data.
  ASSERT_EQ(g.size(), 90u);
  EXPECT_EQ(u16(g, 0), 0) << "reserved";
  EXPECT_EQ(u16(g, 2), 1) << "type: icon";
  EXPECT_EQ(u16(g, 4), 6) << "entry count";

  for (std::size_t i = 0; i < std::size(iconImages); ++i) {
    const IconImage& icon = iconImages[i];
    // Entries follow the header without gaps, so the third (i = 2) starts at 6 + 28 = 34.
    const std::size_t at = 6 + 14 * i;
    SCOPED_TRACE("entry for " + std::to_string(icon.side) + " x " + std::to_string(icon.side));
    // Width and height are one byte each, so 256 does not fit and is written as 0.
    const std::uint8_t side = icon.side == 256 ? 0 : static_cast<std::uint8_t>(icon.side);
    EXPECT_EQ(g[at], side) << "width";
    EXPECT_EQ(g[at + 1], side) << "height";
    EXPECT_EQ(g[at + 2], 0) << "colour count";
    EXPECT_EQ(g[at + 3], 0) << "reserved";
    EXPECT_EQ(u16(g, at + 4), 0) << "planes";
    EXPECT_EQ(u16(g, at + 6), 32) << "bits per pixel";
    EXPECT_EQ(u16(g, at + 12), icon.id) << "image id";
    const Resource* image = findResource(*resources, rtIcon, icon.id);
    ASSERT_NE(image, nullptr);
    // The group repeats the byte size of each image, so it has to agree with the icon resource
    // that the id leads to.
    EXPECT_EQ(u32(g, at + 8), image->bytes.size()) << "image size";
  }
}

TEST_F(ExeResources, IconImagesAreTheCommittedPngs) {
  for (const IconImage& icon : iconImages) {
    SCOPED_TRACE(icon.file);
    const Resource* image = findResource(*resources, rtIcon, icon.id);
    ASSERT_NE(image, nullptr);
    // The format is checked apart from the comparison below, which alone would accept a wrong
    // image as long as both copies were the same.
    expectPlainRgbaPng(image->bytes, icon.side);
    EXPECT_EQ(image->bytes, resourceFile(icon.file));
  }
}

TEST(ShippedImages, LogoIsThe512RgbaPngUnder240kB) {
  const std::vector<std::uint8_t> file = resourceFile("logo.png");
  expectPlainRgbaPng(file, 512);
  EXPECT_LT(file.size(), 240000u);
  // Compares the array compiled into the client with the file, so a logo replaced without
  // regenerating the array is noticed.
  EXPECT_EQ(std::vector<std::uint8_t>(logoPNG.begin(), logoPNG.end()), file)
      << "the embedded logo is not the committed one";
}

TEST(ShippedImages, IconFilesArePlainRgbaPngsOfTheirSizes) {
  for (const IconImage& icon : iconImages) {
    SCOPED_TRACE(icon.file);
    // Works on the committed files alone, so it gives a result even when no executable has been
    // built. A missing file arrives empty and fails for its lack of a signature.
    expectPlainRgbaPng(resourceFile(icon.file), icon.side);
  }
}

TEST(PeResources, RejectsWhatIsNoWholeImage) {
  // Reads the executable afresh, because the cases need its raw bytes and exeResources keeps only
  // the parsed list.
  const std::vector<std::uint8_t> exe = readFile(KORVANE_WINDOWS_EXE);
  // Guarantees that the header bytes changed below and the cut at 1024 lie inside the file; an
  // absent executable stops the test here.
  ASSERT_GT(exe.size(), 4096u);
  std::vector<std::uint8_t> badPeOffset = exe;
  // These four bytes hold the offset of the PE header, which becomes 0xffffffff and so points far
  // past the end.
  badPeOffset[60] = badPeOffset[61] = badPeOffset[62] = badPeOffset[63] = 0xff;

  const std::vector<std::uint8_t> cases[] = {
      {},
      {'M', 'Z'},
      badPeOffset,
      std::vector<std::uint8_t>(exe.begin(), exe.begin() + 1024),           // headers only
      std::vector<std::uint8_t>(exe.begin(), exe.end() - exe.size() / 10),  // resources cut off
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string error;
    EXPECT_FALSE(korvane::pe::readResources(cases[i], &error)) << "case " << i;
    // A refusal must also give its reason, since callers such as exeResources tell failure by the
    // error text.
    EXPECT_FALSE(error.empty()) << "case " << i;
  }
}

TEST(PngChunks, RejectsDamagedFiles) {
  const std::vector<std::uint8_t> icon = resourceFile("icon-16.png");
  // Keeps the changed byte at 60 and the cut of 100 bytes from the end within the file.
  ASSERT_GT(icon.size(), 100u);
  std::vector<std::uint8_t> flipped = icon;
  // IHDR ends at 33 and the data of the next chunk starts at 41, so this changes one data bit and
  // no length; only the CRC can reveal it.
  flipped[60] ^= 0x01;  // inside IDAT
  std::vector<std::uint8_t> trailing = icon;
  // The zero byte comes after a complete IEND, so the chunks themselves are still correct and only
  // the check for trailing bytes can refuse the file.
  trailing.push_back(0);

  // IEND carries no data and is therefore 12 bytes long, so taking off 12 removes exactly that
  // chunk and leaves the ones before it whole.
  const std::vector<std::uint8_t> cases[] = {
      {},
      std::vector<std::uint8_t>(icon.begin(), icon.begin() + 8),   // signature only
      std::vector<std::uint8_t>(icon.begin(), icon.end() - 12),    // IEND missing
      std::vector<std::uint8_t>(icon.begin(), icon.end() - 100),   // IDAT cut off
      flipped,
      trailing,
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string error;
    EXPECT_FALSE(korvane::png::readPng(cases[i], &error)) << "case " << i;
    EXPECT_FALSE(error.empty()) << "case " << i;
  }
}

}  // namespace
