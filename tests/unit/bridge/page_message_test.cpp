#include <gtest/gtest.h>

#include "client/bridge/page_message.h"

TEST(PostedMessage, StringsAndTheRest) {
    const struct {
        std::optional<std::string> posted;
        const char* text;
        const char* echo;
    } cases[] = {
        {R"("{\"id\":7}")", R"({"id":7})", R"("{\"id\":7}")"},
        {R"("")", "", R"("")"},
        // A lone surrogate is U+FFFD for decoding; the echo keeps its escape.
        {R"("a\ud800b")", "a\xEF\xBF\xBD" "b", R"("a\ud800b")"},
        {"\"\xC3\xA7\\n\"", "\xC3\xA7\n", "\"\xC3\xA7\\n\""},
        // Anything else counts as no text.
        {std::nullopt, "", R"("")"},
        {"plain", "", R"("")"},
        {R"("a" "b")", "", R"("")"},
        {R"("a)", "", R"("")"},
        {"7", "", R"("")"},
    };
    for (const auto& c : cases) {
        const PostedMessage message = readPostedMessage(c.posted);
        EXPECT_EQ(message.text, c.text) << c.posted.value_or("(none)");
        EXPECT_EQ(message.echo, c.echo) << c.posted.value_or("(none)");
    }
}
