#include <gtest/gtest.h>

#include "client/webkit/spelling_languages.h"

using Languages = std::vector<std::string>;

TEST(SpellingLanguages, FromTheLocale) {
    const struct {
        const char* language;
        const char* lang;
        Languages languages;
    } cases[] = {
        {"", "de_DE.UTF-8", {"de_DE"}},
        {"", "pt_BR.utf8@variant", {"pt_BR"}},
        {"fr_FR:de_DE:en", "de_DE.UTF-8", {"fr_FR", "de_DE", "en"}},  // LANGUAGE first, in its order
        {"de_DE:de_DE.UTF-8::C", "", {"de_DE"}},                      // each once; empty and C entries skipped
        {"en-GB", "", {"en_GB"}},
        {"", "C.UTF-8", {"en_US"}},  // no language named: English
        {"", "POSIX", {"en_US"}},
        {"", "", {"en_US"}},
        {"C", "", {"en_US"}},
        {"../../etc", "", {"en_US"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spellingLanguages(c.language, c.lang), c.languages) << c.language << " / " << c.lang;
    }
}
