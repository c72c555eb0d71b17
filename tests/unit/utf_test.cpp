#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "client/text/utf.h"

namespace {

// What a UTF-16 text means once every surrogate without its partner is U+FFFD.
std::u16string withLoneSurrogatesReplaced(std::u16string_view text) {
    std::u16string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool high = out[i] >= 0xd800 && out[i] <= 0xdbff;
        const bool low = out[i] >= 0xdc00 && out[i] <= 0xdfff;
        if (high && i + 1 < out.size() && out[i + 1] >= 0xdc00 && out[i + 1] <= 0xdfff) ++i;
        else if (high || low) out[i] = 0xfffd;
    }
    return out;
}

}  // namespace

// Each case holds both ways: well-formed text converts to the other form and back.
TEST(Utf, ConvertsEveryEncodedLength) {
    struct Case {
        std::u16string_view utf16;
        std::string_view utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"plain ASCII", "plain ASCII"},
        {std::u16string_view(u"a\0b", 3), std::string_view("a\0b", 3)},
        {u"\u007f\u0080", "\x7f\xc2\x80"},
        {u"\u00e7\u07ff", "\xc3\xa7\xdf\xbf"},
        {u"\u0800\u20ac\ud7ff", "\xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf"},
        {u"\ue000\ufffd\uffff", "\xee\x80\x80\xef\xbf\xbd\xef\xbf\xbf"},
        {u"\U00010000\U0001F600\U0010FFFF", "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
        {u"Korvane \u00c7\u0131k\u0131\u015f \U0001F600!", "Korvane \xc3\x87\xc4\xb1k\xc4\xb1\xc5\x9f \xf0\x9f\x98\x80!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(Utf16ToUtf8, ReplacesUnpairedSurrogates) {
    struct Case {
        std::u16string utf16;
        std::string_view utf8;
    };
    const Case cases[] = {
        {{0xd800}, "\xef\xbf\xbd"},
        {{0xdfff}, "\xef\xbf\xbd"},
        {{u'a', 0xd83d}, "a\xef\xbf\xbd"},                            // high one at the end
        {{0xd83d, u'a'}, "\xef\xbf\xbd" "a"},
        {{0xde00, 0xd83d}, "\xef\xbf\xbd\xef\xbf\xbd"},               // the wrong way round
        {{0xd83d, 0xd83d, 0xde00}, "\xef\xbf\xbd\xf0\x9f\x98\x80"},   // a second high one pairs
        {{0xd83d, 0xde00, 0xde00}, "\xf0\x9f\x98\x80\xef\xbf\xbd"},
        {{0xd800, 0}, std::string_view("\xef\xbf\xbd\0", 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
}

TEST(Utf8ToUtf16, ReplacesEachMaximalInvalidPart) {
    struct Case {
        std::string_view utf8;
        std::u16string utf16;
    };
    const char16_t r = 0xfffd;
    const Case cases[] = {
        {"\x80", {r}},
        {"\xbf\x80", {r, r}},                            // continuation bytes each on their own
        {"\xc0\x80", {r, r}},                            // overlong lead bytes are never valid
        {"\xc1\xbf", {r, r}},
        {"\xe0\x80\x80", {r, r, r}},                     // overlong: the second byte is out of range
        {"\xed\xa0\x80", {r, r, r}},                     // an encoded surrogate
        {"\xf4\x90\x80\x80", {r, r, r, r}},              // past U+10FFFF
        {"\xf5\x80\x80\x80", {r, r, r, r}},
        {"\xf8\x88\x80\x80\x80", {r, r, r, r, r}},
        {"\xff\xfe", {r, r}},
        {"\xe2\x82", {r}},                               // cut short at the end: one replacement
        {"\xe2\x82x", {r, u'x'}},
        {"\xf0\x9f\x98", {r}},
        {"\xf0\x9f\x98\xf0\x9f\x98\x80", {r, 0xd83d, 0xde00}},
        {"a\xc3", {u'a', r}},
        {"\xc3\xc3\xa7", {r, 0xe7}},
        {std::string_view("\xe2\0", 2), {r, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

TEST(Utf, RoundTripsEveryScalarValue) {
    std::u16string all;
    for (char32_t c = 0; c <= 0x10ffff; ++c) {
        if (c >= 0xd800 && c <= 0xdfff) continue;
        if (c < 0x10000) {
            all += char16_t(c);
        } else {
            all += char16_t(0xd800 + ((c - 0x10000) >> 10));
            all += char16_t(0xdc00 + ((c - 0x10000) & 0x3ff));
        }
    }
    const std::string utf8 = utf16ToUtf8(all);
    EXPECT_EQ(utf8.size(), 0x80 * 1 + 0x780 * 2 + (0x10000 - 0x800 - 0x800) * 3 + 0x100000 * 4);
    EXPECT_EQ(utf8ToUtf16(utf8), all);
}

TEST(Utf, RoundTripsArbitraryUnitsWithLoneSurrogatesReplaced) {
    // Units drawn mostly near the surrogate range, so pairs and strays mix.
    std::uint32_t state = 12345;
    std::u16string units;
    for (int i = 0; i < 200'000; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t pick = state >> 16;
        units += pick % 4 == 0 ? char16_t(pick) : char16_t(0xd800 + pick % 0x800);
    }
    const std::string utf8 = utf16ToUtf8(units);
    EXPECT_EQ(utf8ToUtf16(utf8), withLoneSurrogatesReplaced(units));
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(utf8)), utf8);
}
