// The memory and time that decoding a page's message takes, whatever the page
// sends: every byte the decoder holds at once is counted (tests/support), and
// must stay within twice the message's size.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "client/bridge/bridge.h"
#include "client/bridge/json_reader.h"
#include "tests/support/allocation_counter.h"

namespace {

constexpr std::size_t MiB = 1024 * 1024;

// `head`, then `part` as often as fits in `size` bytes with `tail`.
std::string filled(std::string_view head, std::string_view part, std::string_view tail, std::size_t size) {
    std::string text(head);
    text.reserve(size);
    while (text.size() + part.size() + tail.size() <= size) text += part;
    return text += tail;
}

struct Measured {
    bool valid = false;
    std::size_t paramsSize = 0;
    std::size_t extraBytes = 0;
    double seconds = 0;
};

Measured decodeMeasured(const std::string& text) {
    const std::size_t before = bytesHeld();
    resetPeakBytesHeld();
    const auto start = std::chrono::steady_clock::now();
    Measured measured;
    {
        const CallDecoding decoded = decodeCallMessage(text);
        measured.valid = decoded.valid;
        measured.paramsSize = decoded.message.params.size();
    }
    measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.extraBytes = peakBytesHeld() - before;
    return measured;
}

}  // namespace

TEST(DecodeMemory, ThirtyTwoMebibytesOfOnesTakeLittle) {
    // 16 million elements: a copy, or even a view, of each would take many
    // times the message.
    const std::string text = filled(R"({"id":1,"method":"m","params":[1)", ",1", "]}", 32 * MiB);
    ASSERT_EQ(text.size(), 32 * MiB);
    const Measured measured = decodeMeasured(text);
    EXPECT_TRUE(measured.valid);
    EXPECT_EQ(measured.paramsSize, text.size() - std::string_view(R"({"id":1,"method":"m","params":)").size() - 1);
    EXPECT_LE(measured.extraBytes, 2 * text.size());

    // Time against the reader's own check of the same text, in this build and
    // on this machine: a cost per element (a copy made, 16 million times) shows
    // as several times that.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(validateJson(text));
    const double validating = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(measured.seconds, 4 * validating + 0.05);
}

TEST(DecodeMemory, EveryShapeWithinTwiceItsSize) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    const std::size_t size = 8 * MiB;
    const Case cases[] = {
        {"one long method", filled(R"({"method":")", "a", R"("})", size), true},
        {"a method of escapes", filled(R"({"method":")", R"(\u00e9\n)", R"("})", size), true},
        {"one long key", filled(R"({")", "k", R"(":1})", size), true},
        {"long keys in other cases", filled(R"({"id":1)", R"(,"PARAMS":[1,2],"Method":"m")", "}", size), true},
        {"many short keys", filled(R"({"a":0)", R"(,"a":0)", "}", size), true},
        {"params of strings", filled(R"({"params":["")", R"(,"xyz\"")", "]}", size), true},
        {"params nested deep", filled(R"({"params":[0)", "," + std::string(900, '[') + std::string(900, ']'), "]}", size), true},
        {"an error at the end", filled(R"({"params":[1)", ",1", ",]}", size), false},
        {"a wrong type at the end", filled(R"({"method":")", "a", R"(","id":"x"})", size), false},
    };
    for (const Case& c : cases) {
        const Measured measured = decodeMeasured(c.text);
        EXPECT_EQ(measured.valid, c.valid) << c.name;
        EXPECT_LE(measured.extraBytes, 2 * c.text.size()) << c.name;
    }
}

TEST(DecodeMemory, SmallMessagesTakeAlmostNothing) {
    // Nothing but a fault's description, when there is one.
    for (const std::string text : {"null", "{}", R"({"id":7,"method":"getProfile","params":[1,"two",{}]})", "x"}) {
        EXPECT_LE(decodeMeasured(text).extraBytes, 2 * text.size() + 256) << text;
    }
}
