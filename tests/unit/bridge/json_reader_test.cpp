/*
 * Checks the JSON reader at two levels: validateJson over whole texts, with its verdict and error
 * message, and JsonReader driven call by call. Tables of texts fix what is accepted, what is
 * refused and at which byte offset; generated texts then press on the nesting limit and on running
 * time. In the stepping tests one reader carries its position and its first fault from call to
 * call, so the calls must follow the order of the text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "client/bridge/json_reader.h"

namespace {

std::string repeat(std::string_view part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

std::string nestedArrays(std::size_t depth) { return repeat("[", depth) + repeat("]", depth); }

// The clock covers validateJson alone; the caller has built the text beforehand. steady_clock is
// used because it never runs backwards.
double secondsToValidate(const std::string& text, bool& valid, std::string& error) {
    const auto start = std::chrono::steady_clock::now();
    valid = validateJson(text, &error);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(JsonReader, AcceptsWellFormedTexts) {
    const std::string_view texts[] = {
        "null", "true", "false", "0", "-0", "12", "-1.5e+10", "0.5E-3", "1e5", "\"\"", "[]", "{}",
        " \t\r\n[ ] \n",
        R"({"a":1,"b":[true,false,null,-0.5e+10,"\u00e9\/\\\"\b\f\n\r\t"],"":{"":[{}]}})",
        "\"\xc3\xa7 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf \xef\xbf\xbf\"",  // 2, 3 and 4 byte forms, the ends of the range
        R"(["\ud800", "\udfff\ud800"])",  // escaped surrogates alone are still well-formed JSON
        "123456789012345678901234567890e999999",  // numbers are checked for their form only
    };
    for (std::string_view text : texts) {
        std::string error;
        EXPECT_TRUE(validateJson(text, &error)) << text << ": " << error;
    }
}

TEST(JsonReader, NamesEachFaultAndItsOffset) {
    struct Case {
        std::string_view text, error;
    };
    // Offsets count bytes from 0. Running out of input is reported at the text's length, an escape
    // with a wrong character at its backslash, and broken UTF-8 at the first byte of its sequence.
    // Inputs with a zero byte pass their length, because a string_view made from a plain literal
    // would end at that byte.
    const Case cases[] = {
        {"", "unexpected end of input at offset 0"},
        {"  \n", "unexpected end of input at offset 3"},
        {"x", "unexpected character 'x' at offset 0"},
        {"\xef\xbb\xbf{}", "unexpected byte 0xef at offset 0"},  // a byte order mark is no white space
        {"\f[]", "unexpected byte 0x0c at offset 0"},
        {std::string_view("[\0]", 3), "unexpected byte 0x00 at offset 1"},
        {"{} {}", "unexpected character '{' at offset 3"},
        {"[1 2]", "unexpected character '2' at offset 3"},
        {"[1,]", "unexpected character ']' at offset 3"},
        {"[,1]", "unexpected character ',' at offset 1"},
        {"[1}", "unexpected character '}' at offset 2"},
        {"{\"a\" 1}", "unexpected character '1' at offset 5"},
        {"{\"a\":1,}", "unexpected character '}' at offset 7"},
        {"{a:1}", "unexpected character 'a' at offset 1"},
        {"{\"a\":}", "unexpected character '}' at offset 5"},
        {"[", "unexpected end of input at offset 1"},
        {"{\"a\":1", "unexpected end of input at offset 6"},
        {"01", "unexpected character '1' at offset 1"},
        {"-", "unexpected end of input at offset 1"},
        {"-a", "unexpected character 'a' at offset 1"},
        {"+1", "unexpected character '+' at offset 0"},
        {".5", "unexpected character '.' at offset 0"},
        {"1.", "unexpected end of input at offset 2"},
        {"1.e3", "unexpected character 'e' at offset 2"},
        {"1e+", "unexpected end of input at offset 3"},
        {"123abc", "unexpected character 'a' at offset 3"},
        {"nul", "unexpected end of input at offset 3"},
        {"nulL", "unexpected character 'L' at offset 3"},
        {"True", "unexpected character 'T' at offset 0"},
        {"\"abc", "unexpected end of input at offset 4"},
        {"\"a\tb\"", "control character 0x09 in a string at offset 2"},
        {std::string_view("\"\0\"", 3), "control character 0x00 in a string at offset 1"},
        {R"("\x")", "invalid escape '\\x' at offset 1"},
        {"\"\\\xc3\xa9\"", "invalid escape at offset 1"},
        {R"("\u12g4")", "invalid \\u escape at offset 1"},
        {R"("\u12)", "unexpected end of input at offset 5"},
        {"\"\\", "unexpected end of input at offset 2"},
        {"\"\x80\"", "invalid UTF-8 in a string at offset 1"},          // continuation byte alone
        {"\"\xc0\x80\"", "invalid UTF-8 in a string at offset 1"},      // overlong
        {"\"\xe0\x80\xaf\"", "invalid UTF-8 in a string at offset 1"},  // overlong
        {"\"\xed\xa0\x80\"", "invalid UTF-8 in a string at offset 1"},  // an encoded surrogate
        {"\"\xf4\x90\x80\x80\"", "invalid UTF-8 in a string at offset 1"},  // past U+10FFFF
        {"\"ab\xe2\x82\"", "invalid UTF-8 in a string at offset 3"},    // cut short
        {"\"\xff\"", "invalid UTF-8 in a string at offset 1"},
        {"\"\xe2\x82", "invalid UTF-8 in a string at offset 1"},
        {"\xc3\xa9", "unexpected byte 0xc3 at offset 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(validateJson(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(JsonReader, NestsUpToTheLimit) {
    std::string error;
    EXPECT_TRUE(validateJson(nestedArrays(jsonMaxDepth), &error)) << error;
    // The bracket one level too many is the 1001st, at offset 1000. The expected messages spell
    // the limit out, so changing jsonMaxDepth means changing them too.
    EXPECT_FALSE(validateJson(nestedArrays(jsonMaxDepth + 1), &error));
    EXPECT_EQ(error, "nesting deeper than 1000 at offset 1000");

    // Objects count like arrays.
    const std::string objects = repeat("{\"a\":", jsonMaxDepth) + "1" + repeat("}", jsonMaxDepth);
    EXPECT_TRUE(validateJson(objects, &error)) << error;
    // The outer array takes one level, so the last of the 1000 objects is refused. Each opening is
    // 5 bytes long, which puts its brace at 1 + 999 * 5 = 4996.
    EXPECT_FALSE(validateJson("[" + objects + "]", &error));
    EXPECT_EQ(error, "nesting deeper than 1000 at offset 4996");

    // The limit holds for values read inside others as well.
    JsonReader reader("[[1]]");
    JsonSpan value;
    // The second argument counts the levels already open around the value. [[1]] adds two: 998 + 2
    // just reaches 1000, while 999 + 2 passes it at the inner bracket, offset 1.
    EXPECT_TRUE(reader.readValue(value, jsonMaxDepth - 2));
    JsonReader deeper("[[1]]");
    EXPECT_FALSE(deeper.readValue(value, jsonMaxDepth - 1));
    EXPECT_EQ(deeper.error(), "nesting deeper than 1000 at offset 1");
}

TEST(JsonReader, RefusesAMillionOpeningBracketsQuickly) {
    for (std::string_view opening : {"[", "{\"\":", "[{\"a\":"}) {
        bool valid = true;
        std::string error;
        const double seconds = secondsToValidate(repeat(opening, 1'000'000), valid, error);
        EXPECT_FALSE(valid);
        // These texts are never closed, so a refusal alone would prove little; the message shows
        // that depth stopped the reader, not the end of input. The offset is left open because it
        // varies with the opening: 1000, 4000 and 3000.
        EXPECT_TRUE(error.starts_with("nesting deeper than 1000 at offset ")) << error;
        EXPECT_LT(seconds, 1.0);
    }
}

TEST(JsonReader, ReadsDeepButAllowedNestingInLinearTime) {
    // About 2 MB: a thousand arrays nested to the limit, side by side.
    const std::string text = "[" + repeat(nestedArrays(jsonMaxDepth - 1) + ",", 1000) + "0]";
    bool valid = false;
    std::string error;
    const double seconds = secondsToValidate(text, valid, error);
    EXPECT_TRUE(valid) << error;
    EXPECT_LT(seconds, 1.0);
}

TEST(JsonReader, ResolvesEscapesInStrings) {
    struct Case {
        std::string_view json, text;
    };
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("a\"b\\c\/d\b\f\n\r\t")", "a\"b\\c/d\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC\uFFFF")", "A\xc3\xa9\xe2\x82\xac\xef\xbf\xbf"},
        {R"("\u0000")", std::string_view("\0", 1)},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("\uDBFF\uDFFF")", "\xf4\x8f\xbf\xbf"},
        // A surrogate without its partner is no character: U+FFFD.
        {R"("\ud83d")", "\xef\xbf\xbd"},
        {R"("\ude00")", "\xef\xbf\xbd"},
        {R"("\ud83dx")", "\xef\xbf\xbdx"},
        {R"("\ud83d\u0041")", "\xef\xbf\xbd" "A"},
        {R"("\ude00\ud83d")", "\xef\xbf\xbd\xef\xbf\xbd"},
        {R"("\ud83d\ud83d\ude00")", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
        {R"("\ud83d\n")", "\xef\xbf\xbd\n"},
        {"\"\xc3\xa7\xf0\x9f\x98\x80\"", "\xc3\xa7\xf0\x9f\x98\x80"},  // UTF-8 as it stands
    };
    for (const Case& c : cases) {
        JsonReader reader(c.json);
        std::string text;
        EXPECT_TRUE(reader.readString(text)) << c.json << ": " << reader.error();
        EXPECT_EQ(text, c.text) << c.json;
        EXPECT_TRUE(reader.readEnd()) << c.json;
    }
}

TEST(JsonReader, SpansAndSteppingFollowTheText) {
    JsonReader reader(R"( { "a" : [1, {"b":2} ] , "c":"d" } )");
    ASSERT_TRUE(reader.beginObject());
    std::string key;
    // The flag is true for the first member, which has no comma before it, and false for later
    // ones, which need one.
    ASSERT_TRUE(reader.nextMember(key, true));
    EXPECT_EQ(key, "a");
    JsonSpan value;
    // The value has to be read before the next nextMember, which goes on from where the reader
    // stands. The depth is 1 because the object is open.
    ASSERT_TRUE(reader.readValue(value, 1));
    EXPECT_EQ(value.type, JsonType::array);
    // The span is half-open and runs from bracket to bracket, keeping the white space inside but
    // none from outside.
    EXPECT_EQ(reader.text().substr(value.begin, value.end - value.begin), R"([1, {"b":2} ])");
    ASSERT_TRUE(reader.nextMember(key, false));
    EXPECT_EQ(key, "c");
    ASSERT_TRUE(reader.readValue(value, 1));
    EXPECT_EQ(value.type, JsonType::string);
    // nextMember returns false both at the closing brace and on a fault; failed() tells the two
    // apart.
    EXPECT_FALSE(reader.nextMember(key, false));
    EXPECT_FALSE(reader.failed());
    EXPECT_TRUE(reader.readEnd());

    // The first fault stays, and every read after it fails.
    JsonReader faulty("[1 x");
    ASSERT_TRUE(faulty.beginArray());
    ASSERT_TRUE(faulty.nextElement(true));
    ASSERT_TRUE(faulty.readValue(value, 1));
    EXPECT_FALSE(faulty.nextElement(false));
    EXPECT_EQ(faulty.error(), "unexpected character 'x' at offset 3");
    EXPECT_FALSE(faulty.readValue(value));
    EXPECT_FALSE(faulty.readEnd());
    EXPECT_EQ(faulty.error(), "unexpected character 'x' at offset 3");
}
