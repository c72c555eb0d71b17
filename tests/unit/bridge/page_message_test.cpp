/*
 * Checks how a posted JSON text is read: exactly one well-formed string yields its decoded text,
 * and the other inputs yield isString false with an empty text, even if a string had begun.
 */
#include <gtest/gtest.h>

#include "client/bridge/page_message.h"

TEST(PostedText, StringsAndTheRest) {
    const struct {
        std::string posted;
        bool isString;
        const char* text;
    } cases[] = {
        {R"("{\"id\":7}")", true, R"({"id":7})"},
        {R"("")", true, ""},
        {" \"ab\"\n", true, "ab"},
        // A lone surrogate is U+FFFD for decoding.
        {R"("a\ud800b")", true, "a\xEF\xBF\xBD" "b"},
        {"\"\xC3\xA7\\n\"", true, "\xC3\xA7\n"},
        // Anything else counts as no text.
        {"plain", false, ""},
        {R"("a" "b")", false, ""},
        {R"("a)", false, ""},
        {"\"a\"b\"", false, ""},
        {"\"tab\there\"", false, ""},
        {"\"\xC3\"", false, ""},
        {"7", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        // Has to outlive text: a result with its escapes resolved is no run of bytes in posted, so
        // its view needs storage elsewhere.
        std::string decoded;
        const PostedText text = readPostedText(c.posted, decoded);
        EXPECT_EQ(text.isString, c.isString) << c.posted;
        EXPECT_EQ(text.text, c.text) << c.posted;
    }
}

TEST(PostedText, ATextWithoutEscapesIsNotCopied) {
    const std::string posted = "\"" + std::string(1 << 20, 'a') + "\"";
    std::string decoded;
    const PostedText text = readPostedText(posted, decoded);
    EXPECT_EQ(text.text.data(), posted.data() + 1);
    EXPECT_EQ(text.text.size(), posted.size() - 2);
    // A fresh string's capacity need not be zero, so the comparison is with that, showing that
    // decoded never grew.
    EXPECT_EQ(decoded.capacity(), std::string().capacity());
}
