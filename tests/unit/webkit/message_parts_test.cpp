/*
 * Checks how a long message sent in pieces is put together again. A header announces the number of
 * parts and the expected size; a joiner built from it takes the parts in order and then hands over
 * the whole text. Text that is not exactly such a header is left to be treated as an ordinary
 * message.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/webkit/message_parts.h"

TEST(PartsHeader, OnlyTheRelaysHeader) {
    const struct {
        const char* posted;
        std::size_t count;  // 0: not a header
        std::size_t units;
    } cases[] = {
        {"parts 2 1048577", 2, 1048577},
        {"parts 200 209715200", 200, 209715200},
        {"\"parts 2 10\"", 0, 0},  // a page's text, as its literal
        {"parts 1 10", 0, 0},      // one part is sent as it is
        {"parts 2", 0, 0},
        {"parts 2 10 ", 0, 0},
        {"parts -2 10", 0, 0},
        {"parts 2 x", 0, 0},
        {"parts  2 10", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        // The format is strict: single spaces, plain digits, nothing after the second number and
        // at least two parts.
        const auto header = readPartsHeader(c.posted);
        EXPECT_EQ(header.has_value(), c.count != 0) << c.posted;
        if (header && c.count != 0) {
            EXPECT_EQ(header->count, c.count) << c.posted;
            EXPECT_EQ(header->units, c.units) << c.posted;
        }
    }
}

TEST(PartJoiner, JoinsThePartsInOrder) {
    // The header's size is a hint: non-ASCII text is longer in UTF-8 than in code units.
    for (const std::size_t units : {std::size_t(0), std::size_t(3), std::size_t(12)}) {
        PartJoiner joiner({3, units});
        EXPECT_TRUE(joiner.add("\"ab"));
        EXPECT_FALSE(joiner.complete());
        // This part is 3 UTF-16 units but 6 bytes, so the whole is 9 units and 12 bytes. The hints
        // of 0 and 3 are too small, and the joiner must grow past them.
        EXPECT_TRUE(joiner.add("\xC3\xA7\xF0\x9F\x98\x80"));
        EXPECT_TRUE(joiner.add("cd\""));
        EXPECT_TRUE(joiner.complete());
        EXPECT_FALSE(joiner.add("more"));  // a part beyond the count is not taken
        const JoinedText text = joiner.release();
        ASSERT_NE(text.data, nullptr);
        EXPECT_EQ(std::string(text.data), "\"ab\xC3\xA7\xF0\x9F\x98\x80" "cd\"");
        EXPECT_EQ(text.size, 12u);
        // release() passes ownership to the caller, who must use free(), not delete. A second
        // release has nothing left to give and returns null.
        std::free(text.data);
        EXPECT_EQ(joiner.release().data, nullptr);
    }
}

TEST(PartJoiner, ABigMessageIsJoinedExactly) {
    const std::size_t parts = 40;
    PartJoiner joiner({parts, parts * messagePartUnits});
    std::string part(messagePartUnits, 'a');
    for (std::size_t i = 0; i < parts; ++i) {
        // Marks each part by its first letter, so a part lost, repeated or moved by a wrong offset
        // shows; the letters start over after 26.
        part.front() = char('A' + i % 26);
        ASSERT_TRUE(joiner.add(part));
    }
    const JoinedText text = joiner.release();
    ASSERT_EQ(text.size, parts * messagePartUnits);
    for (std::size_t i = 0; i < parts; ++i) EXPECT_EQ(text.data[i * messagePartUnits], char('A' + i % 26));
    // The terminating zero lies beyond the size, so the text also works as a C string.
    EXPECT_EQ(text.data[text.size], '\0');
    std::free(text.data);
}
