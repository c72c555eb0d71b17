#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "build_config.h"
#include "client/assets.h"
#include "client/intro.h"
#include "client/text/base64.h"
#include "client/text/replace_all.h"

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::size_t countOf(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

constexpr std::string_view logoPlaceholder = "__LOGO_DATA__";
constexpr std::string_view delayPlaceholder = "__INTRO_MS__";

}  // namespace

TEST(Base64, EncodesTestVectorsWithPadding) {
  struct Case {
    std::string_view in, out;
  };
  // RFC 4648 section 10, plus bytes that reach the "+" and "/" end of the alphabet.
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
      {"\xfb\xff", "+/8="},
      {"\xf8", "+A=="},
      {std::string_view("\0\0\0\0", 4), "AAAAAA=="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base64Encode(bytesOf(c.in)), c.out) << "input of " << c.in.size() << " bytes";
  }
}

TEST(Base64, LengthAndPaddingFollowTheRemainder) {
  for (std::size_t size : {0u, 1u, 2u, 3u, 299u, 300u, 301u, 237831u}) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::string text = base64Encode(bytes);
    EXPECT_EQ(text.size(), (size + 2) / 3 * 4) << size;
    const std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
    EXPECT_EQ(padding, size == 0 ? 0 : (3 - size % 3) % 3) << size;
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
  }
  // The shipped logo's size is a multiple of 3, so its text has no padding.
  EXPECT_EQ(base64Encode(std::vector<std::uint8_t>(237831, 0x5a)).size(), 317108u);
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    std::string_view text, placeholder, replacement, out;
  };
  const Case cases[] = {
      {"a_X_b_X_c_X_", "_X_", "1", "a1b1c1"},      // several occurrences, one at the end
      {"nothing here", "_X_", "1", "nothing here"},  // none
      {"", "_X_", "1", ""},
      {"aXa", "X", "XX", "aXXa"},                  // inserted text is not searched again
      {"aabb", "ab", "", "ab"},                    // a match formed by removal is not searched again
      {"aaaa", "aa", "b", "bb"},                   // overlapping candidates: left to right, no overlaps
      {"aaa", "aa", "b", "ba"},
      {"__A____A__", "__A__", "<>", "<><>"},
      {"unchanged", "", "x", "unchanged"},         // an empty placeholder changes nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceAll(c.text, c.placeholder, c.replacement), c.out)
        << "'" << c.text << "' / '" << c.placeholder << "'";
  }
}

TEST(FillIntroTemplate, ReplacesEveryPlaceholderInOrder) {
  const std::vector<std::uint8_t> logo = {1, 2, 3, 0xfb, 0xff};
  EXPECT_EQ(fillIntroTemplate("<__LOGO_DATA__|__INTRO_MS__|__LOGO_DATA__|__INTRO_MS__>", logo, 5000),
            "<AQID+/8=|5000|AQID+/8=|5000>");
  EXPECT_EQ(fillIntroTemplate("src=__LOGO_DATA__;", {}, 5000), "src=;");
  EXPECT_EQ(fillIntroTemplate("no placeholders", logo, 5000), "no placeholders");
  // Plain decimal: no grouping, sign, fraction or leading zeros.
  EXPECT_EQ(fillIntroTemplate("__INTRO_MS__", {}, 1234567), "1234567");
  EXPECT_EQ(fillIntroTemplate("__INTRO_MS__", {}, 0), "0");
}

TEST(IntroTemplate, KeepsItsByteRules) {
  const std::string_view page = introTemplate;
  ASSERT_FALSE(page.empty());
  EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"tr\">\n"));
  EXPECT_EQ(page.find('\r'), std::string_view::npos);
  EXPECT_EQ(page.find('\t'), std::string_view::npos);
  EXPECT_EQ(page.find('\0'), std::string_view::npos);
  EXPECT_EQ(page.find("\n\n"), std::string_view::npos);
  EXPECT_NE(page.back(), '\n');
  EXPECT_EQ(countOf(page, logoPlaceholder), 1u);
  EXPECT_EQ(countOf(page, delayPlaceholder), 1u);
  EXPECT_EQ(countOf(page, siteHomeURL), 2u);
  EXPECT_EQ(page.find("@KORVANE_"), std::string_view::npos) << "a build setting was left unconfigured";

  // Only these four characters may be non-ASCII, and each is used.
  std::string rest(page);
  for (std::string_view allowed : {"ç", "ı", "ş", "\u2026"}) {
    EXPECT_GT(countOf(rest, allowed), 0u) << allowed;
    rest = replaceAll(rest, allowed, "");
  }
  for (char c : rest) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
  // The ellipsis is the single character, never three full stops.
  EXPECT_EQ(page.find("..."), std::string_view::npos);
}

TEST(IntroHTML, FillsTheTemplateWithTheLogoAndTheDelay) {
  const std::string page = introHTML(logoPNG);
  const std::string logoText = base64Encode(logoPNG);

  EXPECT_EQ(page.find(logoPlaceholder), std::string::npos);
  EXPECT_EQ(page.find(delayPlaceholder), std::string::npos);
  EXPECT_EQ(page.find('\0'), std::string::npos);
  EXPECT_EQ(page.size(), introTemplate.size() + logoText.size() + std::string_view("5000").size() -
                             logoPlaceholder.size() - delayPlaceholder.size());
  EXPECT_NE(page.find("src=\"data:image/png;base64," + logoText + "\""), std::string::npos);

  // One delay of 5000 ms, and both ways out lead to the same home page.
  EXPECT_EQ(introDurationMs, 5000u);
  const std::string script =
      "<script>setTimeout(function(){location.replace('" + std::string(siteHomeURL) + "')},5000)</script>";
  EXPECT_EQ(countOf(page, script), 1u);
  EXPECT_EQ(countOf(page, "href=\"" + std::string(siteHomeURL) + "\""), 1u);
  EXPECT_EQ(countOf(page, "href="), 1u);
  EXPECT_EQ(countOf(page, "location.replace("), 1u);
}

TEST(IntroHTML, ShippedLogoSizeGivesTheDocumentedGrowth) {
  // Any 237,831-byte logo grows the page by 317,087 bytes, whatever its content.
  const std::vector<std::uint8_t> logo(237831, 0xa5);
  const std::string page = introHTML(logo);
  EXPECT_EQ(page.size(), introTemplate.size() + 317087u);
}
