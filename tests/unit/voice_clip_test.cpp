// The embedded intro voice is played straight from memory by Windows, so its
// bytes must be exactly the WAVE layout the client ships: checked field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "client/assets.h"

namespace {

// The RIFF header takes 12 bytes, the fmt chunk 24, the LIST chunk 8 + 26 and the data chunk's own
// header 8, which puts the first sample at 78.
constexpr std::size_t dataOffset = 78;
constexpr std::uint32_t sampleRate = 44100;

// Little-endian. The top byte is made unsigned before its shift, since a value of 0x80 or more
// moved up 24 bits would not fit a signed int.
std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The index counts 16-bit samples, not bytes, so sample 3 is read at 78 + 6 = 84. The cast
// restores the sign: 0xffff becomes -1.
std::int16_t sampleAt(std::span<const std::uint8_t> clip, std::size_t index) {
  return static_cast<std::int16_t>(readU16(clip, dataOffset + 2 * index));
}

std::string textAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + at), length);
}

// Holds only for a clip of at least 78 bytes, because the unsigned subtraction would wrap below
// that.
std::size_t sampleCount() { return (introVoiceWAV.size() - dataOffset) / 2; }

TEST(VoiceClip, HeaderHasTheFixedLayout) {
  const auto clip = introVoiceWAV;
  // Stops the test here on a short clip, as the reads below index the header without checking
  // bounds.
  ASSERT_GT(clip.size(), dataOffset);
  const auto length = static_cast<std::uint32_t>(clip.size());

  struct Tag {
    std::size_t offset;
    const char* text;
  };
  for (Tag tag : {Tag{0, "RIFF"}, Tag{8, "WAVE"}, Tag{12, "fmt "}, Tag{36, "LIST"},
                  Tag{44, "INFO"}, Tag{48, "ISFT"}, Tag{70, "data"}}) {
    EXPECT_EQ(textAt(clip, tag.offset, 4), tag.text) << "at offset " << tag.offset;
  }

  struct Number {
    std::size_t offset;
    int size;
    std::uint32_t value;
  };
  // RIFF sizes leave out the chunk's own 8-byte header, hence length - 8. The byte rate is 44100
  // samples of 2 bytes, and LIST's 26 is "INFO" (4), the ISFT header (8), its 13 bytes and one pad
  // byte.
  for (Number n : {Number{4, 4, length - 8},  // RIFF size
                   Number{16, 4, 16},         // fmt size
                   Number{20, 2, 1},          // PCM
                   Number{22, 2, 1},          // mono
                   Number{24, 4, sampleRate},
                   Number{28, 4, 88200},  // byte rate
                   Number{32, 2, 2},      // block alignment
                   Number{34, 2, 16},     // bits per sample
                   Number{40, 4, 26},     // LIST size
                   Number{52, 4, 13},     // ISFT size
                   Number{74, 4, length - 78}}) {  // data size
    const std::uint32_t actual = n.size == 2 ? readU16(clip, n.offset) : readU32(clip, n.offset);
    EXPECT_EQ(actual, n.value) << "at offset " << n.offset;
  }

  // The ISFT text: twelve printable characters, its zero, then the pad byte.
  for (std::size_t i = 56; i < 68; ++i) {
    EXPECT_TRUE(clip[i] >= 0x20 && clip[i] < 0x7f) << "at offset " << i;
  }
  EXPECT_EQ(clip[68], 0);
  // ISFT's 13 bytes are odd, so a pad byte keeps the next chunk on an even offset; ISFT's own size
  // does not count it.
  EXPECT_EQ(clip[69], 0);
  EXPECT_EQ(clip.size() % 2, 0u) << "the samples end in half a sample";
}

TEST(VoiceClip, IsShorterThanTheIntroPage) {
  const double seconds = static_cast<double>(sampleCount()) / sampleRate;
  EXPECT_LT(seconds, 4.0);
  EXPECT_GT(seconds, 1.0) << "too short to be the greeting";
}

TEST(VoiceClip, StartsAndEndsInDigitalSilence) {
  const std::size_t count = sampleCount();
  const std::size_t edge = sampleRate / 50;  // 0.02 s
  // 44100 / 50 gives 882 samples an edge. More than 1764 are needed so that the two edges do not
  // overlap and the index from the end cannot wrap.
  ASSERT_GT(count, 2 * edge);
  for (std::size_t i = 0; i < edge; ++i) {
    ASSERT_EQ(sampleAt(introVoiceWAV, i), 0) << "sample " << i;
    ASSERT_EQ(sampleAt(introVoiceWAV, count - 1 - i), 0) << "sample " << count - 1 - i;
  }
}

TEST(VoiceClip, PeakStaysBelowFullScaleButIsAudible) {
  int peak = 0;
  for (std::size_t i = 0; i < sampleCount(); ++i) {
    // Taken as int, a sample of -32768 has the magnitude 32768, which the 16-bit type could not
    // hold, and so fails the limit below.
    peak = std::max(peak, std::abs(static_cast<int>(sampleAt(introVoiceWAV, i))));
  }
  EXPECT_LT(peak, 32767) << "the clip clips";
  EXPECT_GT(peak, 32767 / 4) << "the clip is far too quiet";
}

}  // namespace
