/*
 * Pins down how decodeCallMessage reads a call's id, method and params from JSON text, how
 * paramElements splits the params, and what script replyScript builds to answer a call. The tables
 * of valid and refused texts print the JSON with each expectation, so a failure shows which row
 * broke. Error messages are compared word for word, byte offset included, so rewording one in the
 * decoder means changing it here. Decoded params are a view into the input, so a test that reads
 * them must keep that text alive. Two tests also hold the decoder to a time limit on large input.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "client/bridge/bridge.h"
#include "client/bridge/json_reader.h"

namespace {

// Reserves the whole length first, so a million brackets are built without growing the string
// again and again. Zero times gives an empty string.
std::string repeat(std::string_view part, std::size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

using Params = std::vector<std::string_view>;

}  // namespace

// Fields that are missing or null decode to 0, empty text and no params, and a bare null decodes
// like an empty object.
TEST(DecodeCallMessage, ReadsValidCalls) {
    struct Case {
        std::string_view json;
        std::int64_t id;
        std::string_view method;
        Params params;
    };
    // An exact key beats one in another letter case, whichever comes first: "ID":1 with "id":2
    // gives 2 in both orders. Between keys of the same rank the last one wins, so "Id":1 then
    // "ID":3 gives 3. An exact key wins even when it holds null, which is why "PARAMS":[1] with
    // "params":null leaves no params. Numbers inside params are not converted, so one far beyond
    // any integer or double type still comes through as text.
    const Case cases[] = {
        {R"({"id":7,"method":"getProfile","params":[]})", 7, "getProfile", {}},
        {R"({"method":"m"})", 0, "m", {}},
        {"null", 0, "", {}},
        {" \r\n\tnull \n", 0, "", {}},
        {"{}", 0, "", {}},
        {R"( {"id":1} )", 1, "", {}},
        {R"({"id":-3})", -3, "", {}},
        {R"({"id":-0})", 0, "", {}},
        {R"({"id":9223372036854775807})", std::numeric_limits<std::int64_t>::max(), "", {}},
        {R"({"id":-9223372036854775808})", std::numeric_limits<std::int64_t>::min(), "", {}},
        {R"({"id":null,"method":null,"params":null})", 0, "", {}},
        // Keys in another letter case, and which of several keys wins.
        {R"({"ID":5})", 5, "", {}},
        {R"({"Id":6})", 6, "", {}},
        {R"({"iD":8,"METHOD":"M","Params":[1]})", 8, "M", {"1"}},
        {R"({"ID":1,"id":2})", 2, "", {}},
        {R"({"id":2,"ID":1})", 2, "", {}},
        {R"({"Id":1,"ID":3})", 3, "", {}},
        {R"({"id":1,"id":4})", 4, "", {}},
        {R"({"id":2,"ID":"not an integer"})", 2, "", {}},  // a key that loses to an exact one is not used
        {R"({"PARAMS":[1],"params":null})", 0, "", {}},
        {R"({"params":"x","params":[1]})", 0, "", {"1"}},
        {R"({"params":[1],"params":[2,3]})", 0, "", {"2", "3"}},
        {R"({"\u0069d":5,"i\u0044":6})", 5, "", {}},  // keys compare with their escapes resolved
        {R"({"idx":1,"i d":2,"ıd":3})", 0, "", {}},   // near misses are other keys
        // Other keys are ignored, whatever they hold.
        {R"({"x":{"deep":[1,{"y":null}]},"id":1,"jsonrpc":"2.0"})", 1, "", {}},
        // Method text with its escapes resolved; a surrogate alone becomes U+FFFD.
        {R"({"method":"a\u00e9\"\ud83d"})", 0, "a\xc3\xa9\"\xef\xbf\xbd", {}},
        {"{\"method\":\"\xc3\xa7\xf0\x9f\x98\x80\"}", 0, "\xc3\xa7\xf0\x9f\x98\x80", {}},
        // Params are kept as the exact texts of their elements.
        {R"({"params":[1, "a" , {"b": [2, 3]} ,null,true, -1.5e3,[ ],"\u00e9\n"]})",
         0,
         "",
         {"1", R"("a")", R"({"b": [2, 3]})", "null", "true", "-1.5e3", "[ ]", R"("\u00e9\n")"}},
        {"{\"params\":[\n\t[[{\"k\" : \"v\"}]]\r\n]}", 0, "", {R"([[{"k" : "v"}]])"}},
        {R"({"params":[123456789012345678901234567890e999]})", 0, "", {"123456789012345678901234567890e999"}},
    };
    for (const Case& c : cases) {
        // The texts are views of string literals, which outlive the loop, so the decoded params
        // stay readable for the checks below.
        const CallDecoding decoded = decodeCallMessage(c.json);
        EXPECT_TRUE(decoded.valid) << c.json << ": " << decoded.error;
        EXPECT_EQ(decoded.error, "") << c.json;
        EXPECT_EQ(decoded.message.id, c.id) << c.json;
        EXPECT_EQ(decoded.message.method, c.method) << c.json;
        // Compared element by element, so a missing array, a null and an empty array all count as
        // no params.
        EXPECT_EQ(paramElements(decoded.message.params), c.params) << c.json;
    }
}

// The params keep their inner spacing, and the white space around the array is not part of them.
TEST(DecodeCallMessage, ParamsAreTheArrayAsWrittenInTheText) {
    const std::string text = R"({"params": [1, [2] ,"x"] , "id":1})";
    const CallDecoding decoded = decodeCallMessage(text);
    ASSERT_TRUE(decoded.valid) << decoded.error;
    EXPECT_EQ(decoded.message.params, R"([1, [2] ,"x"])");
    // The array's opening bracket is at offset 11: the brace is at 0, the quoted key takes 1 to 8,
    // the colon is at 9 and the space at 10. Comparing addresses proves that params points into
    // the text itself.
    EXPECT_EQ(decoded.message.params.data(), text.data() + 11);  // not a copy
    // Empty params, as a call without any has, split into no elements and are not an error.
    EXPECT_TRUE(paramElements("").empty());
}

// For a wrong type the offset is where the value starts; for a fault in the text it is the byte at
// which reading had to stop.
TEST(DecodeCallMessage, RefusesOtherTextsWithTheFault) {
    struct Case {
        std::string_view json, error;
    };
    // An id is refused by its written form as well as its value: 7.0 and 1e3 are whole numbers but
    // have a fraction or an exponent. The two 19-digit ids are one step outside the signed 64-bit
    // range at either end. When a key is repeated, the offset is that of the value that counts: in
    // {"id":2,"id":"x"} the second value starts at 13. A byte order mark is not white space, so it
    // is refused at offset 0. An invalid escape is reported at its backslash.
    const Case cases[] = {
        // A message that is not a string arrives as empty text.
        {"", "unexpected end of input at offset 0"},
        {"   ", "unexpected end of input at offset 3"},
        {R"({"id":"7"})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"id":1.5})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"id":7.0})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"id":1e3})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"id":1E+0})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"id":9223372036854775808})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"id":-9223372036854775809})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"id":100000000000000000000})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"id": true})", "\"id\" must be an integer in the signed 64-bit range at offset 7"},
        {R"({"id":[1]})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"ID":{}})", "\"id\" must be an integer in the signed 64-bit range at offset 6"},
        {R"({"id":2,"id":"x"})", "\"id\" must be an integer in the signed 64-bit range at offset 13"},
        {R"({"method":1})", "\"method\" must be a string at offset 10"},
        {R"({"Method":["a"]})", "\"method\" must be a string at offset 10"},
        {R"({"params":{}})", "\"params\" must be an array at offset 10"},
        {R"({"params":"[]"})", "\"params\" must be an array at offset 10"},
        {R"({"params":[],"params":0})", "\"params\" must be an array at offset 22"},
        {"[]", "the call message must be an object or null at offset 0"},
        {" 7", "the call message must be an object or null at offset 1"},
        {R"("{}")", "the call message must be an object or null at offset 0"},
        {"true", "the call message must be an object or null at offset 0"},
        // The text must be one JSON value with only white space around it.
        {R"({"id":1}x)", "unexpected character 'x' at offset 8"},
        {"{} {}", "unexpected character '{' at offset 3"},
        {"null null", "unexpected character 'n' at offset 5"},
        {"\xef\xbb\xbf{}", "unexpected byte 0xef at offset 0"},
        {"\xef\xbb\xbfnull", "unexpected byte 0xef at offset 0"},
        {"{", "unexpected end of input at offset 1"},
        {R"({"id":1,})", "unexpected character '}' at offset 8"},
        {R"({"id":01})", "unexpected character '1' at offset 7"},
        {R"({"params":[1,]})", "unexpected character ']' at offset 13"},
        {R"({"params":[1 2]})", "unexpected character '2' at offset 13"},
        {R"({"id":1 "method":"m"})", "unexpected character '\"' at offset 8"},
        {"{\"method\":\"a\tb\"}", "control character 0x09 in a string at offset 12"},
        {"{\"method\":\"\xff\"}", "invalid UTF-8 in a string at offset 11"},
        {R"({"x":"\q"})", "invalid escape '\\q' at offset 6"},
        {"nul", "unexpected end of input at offset 3"},
        // A fault in the text comes before a wrong type earlier in it.
        {R"({"id":"x","y":tru})", "unexpected character '}' at offset 17"},
    };
    for (const Case& c : cases) {
        const CallDecoding decoded = decodeCallMessage(c.json);
        EXPECT_FALSE(decoded.valid) << c.json;
        EXPECT_EQ(decoded.error, c.error) << c.json;
    }
}

// Checks both sides of the limit: the deepest params that are accepted, and then one level more.
TEST(DecodeCallMessage, NestsParamsUpToTheLimit) {
    // The object is the first level and the params array the second.
    const auto call = [](std::size_t inner) {
        // The text before the inner brackets is 18 bytes long, with the params bracket last, at
        // offset 17.
        return R"({"id":3,"params":[)" + repeat("[", inner) + "1" + repeat("]", inner) + "]}";
    };
    // Two levels are taken by the object and the params array, so a limit of 1000 leaves 998 for
    // the brackets inside.
    const std::size_t allowed = jsonMaxDepth - 2;
    const std::string deepText = call(allowed);  // the params are views into it
    const CallDecoding deep = decodeCallMessage(deepText);
    ASSERT_TRUE(deep.valid) << deep.error;
    const Params params = paramElements(deep.message.params);
    ASSERT_EQ(params.size(), 1u);
    // The whole nest is one element, returned with all its brackets.
    EXPECT_EQ(params[0], repeat("[", allowed) + "1" + repeat("]", allowed));

    // This text is a temporary that is gone after the statement, so the checks below leave the
    // decoded message alone.
    const CallDecoding deeper = decodeCallMessage(call(allowed + 1));
    EXPECT_FALSE(deeper.valid);
    // Inner bracket n is at level n + 2 and offset 17 + n, so the 999th is the first at level
    // 1001, at offset 1016.
    EXPECT_EQ(deeper.error, "nesting deeper than 1000 at offset 1016");

    // Other keys are read with the same limit.
    const CallDecoding other = decodeCallMessage(R"({"x":)" + repeat("[", jsonMaxDepth) + repeat("]", jsonMaxDepth) + "}");
    EXPECT_FALSE(other.valid);
    // Only the object lies outside here, so the 1000th bracket is the one too deep. The five bytes
    // before the brackets put it at offset 4 + 1000.
    EXPECT_EQ(other.error, "nesting deeper than 1000 at offset 1004");
}

// The brackets are never closed, yet the error is the depth and not the end of input: the decoder
// must give up at the limit without reading the rest.
TEST(DecodeCallMessage, RefusesAMillionOpeningBracketsQuickly) {
    struct Case {
        std::string prefix;
        std::string_view error;
    };
    // With no prefix, the 1001st bracket is the first beyond the limit, at offset 1000. Inside an
    // object it is the 1000th, so the offset is the length of the prefix plus 999: 10 + 999 = 1009
    // and 6 + 999 = 1005. Under "id" the depth is reported, not the wrong type, because faults in
    // the text come first.
    const Case cases[] = {
        {"", "nesting deeper than 1000 at offset 1000"},
        {R"({"params":)", "nesting deeper than 1000 at offset 1009"},
        {R"({"id":)", "nesting deeper than 1000 at offset 1005"},
    };
    for (const Case& c : cases) {
        const std::string text = c.prefix + repeat("[", 1'000'000);
        // The clock starts after the text is built, so only the decoding is timed.
        const auto start = std::chrono::steady_clock::now();
        const CallDecoding decoded = decodeCallMessage(text);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(decoded.valid);
        EXPECT_EQ(decoded.error, c.error);
        EXPECT_LT(seconds, 1.0);
    }
}

// The counterpart of the test above: input that is large but within the limit must be accepted,
// and in the same time.
TEST(DecodeCallMessage, KeepsLargeAndDeepParamsQuickly) {
    // Some 2 MB: a thousand elements, each nested as deep as allowed.
    const std::size_t inner = jsonMaxDepth - 2;
    // Each element is 998 opening and 998 closing brackets, 1996 bytes, and its innermost array is
    // empty.
    const std::string element = repeat("[", inner) + repeat("]", inner);
    std::string text = R"({"id":1,"method":"upload","params":[)";
    for (int i = 0; i < 1000; ++i) text += (i ? "," : "") + element;
    text += "]}";
    const auto start = std::chrono::steady_clock::now();
    const CallDecoding decoded = decodeCallMessage(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(decoded.valid) << decoded.error;
    // Splitting happens after the clock has stopped, so the time limit covers the decoding alone.
    const Params params = paramElements(decoded.message.params);
    ASSERT_EQ(params.size(), 1000u);
    // The last element comes out right only if the splitter found the end of each one before it.
    EXPECT_EQ(params.back(), element);
    EXPECT_LT(seconds, 1.0);
}

// The script resolves the waiting entry first and clears it afterwards; the other way round there
// would be nothing left to resolve.
TEST(ReplyScript, ResolvesTheCallById) {
    struct Case {
        std::int64_t id;
        std::string_view result, script;
    };
    // The id is written in decimal with its sign, in both places, up to the ends of the 64-bit
    // range. The result goes into the script exactly as given, so it must already be valid JSON
    // text.
    const Case cases[] = {
        {7, "null", "window._rpc[7].resolve(null); window._rpc[7] = undefined"},
        {0, "null", "window._rpc[0].resolve(null); window._rpc[0] = undefined"},
        {-3, "null", "window._rpc[-3].resolve(null); window._rpc[-3] = undefined"},
        {std::numeric_limits<std::int64_t>::max(), "null",
         "window._rpc[9223372036854775807].resolve(null); window._rpc[9223372036854775807] = undefined"},
        {std::numeric_limits<std::int64_t>::min(), "null",
         "window._rpc[-9223372036854775808].resolve(null); window._rpc[-9223372036854775808] = undefined"},
        {12, R"({"a":[1,"x"]})", R"(window._rpc[12].resolve({"a":[1,"x"]}); window._rpc[12] = undefined)"},
    };
    for (const Case& c : cases) EXPECT_EQ(replyScript(c.id, c.result), c.script);
}

// Joins the two halves: the id read from a message is the one its reply names, whatever the
// method.
TEST(ReplyScript, AnswersDecodedCalls) {
    EXPECT_EQ(replyScript(decodeCallMessage(R"({"id":7,"method":"anything"})").message.id, "null"),
              "window._rpc[7].resolve(null); window._rpc[7] = undefined");
    // A null message has no id of its own, so its reply goes to entry 0.
    EXPECT_EQ(replyScript(decodeCallMessage("null").message.id, "null"),
              "window._rpc[0].resolve(null); window._rpc[0] = undefined");
}
