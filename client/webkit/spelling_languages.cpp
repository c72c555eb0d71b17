/*
 * Cuts a colon-separated locale list into pieces and turns each into a dictionary name through
 * languageOf, whose empty result means the piece is skipped.
 */
#include "client/webkit/spelling_languages.h"

#include <algorithm>

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; empty for the C locale and what is not a language.
std::string languageOf(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    for (char c : locale) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && c != '_' && c != '-') return {};
    }
    std::string language(locale);
    // Done before the caller looks for duplicates, so "de-DE" and "de_DE" count as one language.
    std::replace(language.begin(), language.end(), '-', '_');
    return language;
}

}  // namespace

std::vector<std::string> spellingLanguages(std::string_view languageVariable, std::string_view langVariable) {
    std::vector<std::string> languages;
    // LANG counts only when LANGUAGE is empty: with LANGUAGE "C" and LANG "de_DE" the result is
    // en_US.
    std::string_view list = !languageVariable.empty() ? languageVariable : langVariable;
    while (true) {
        const std::size_t colon = list.find(':');
        const std::string language = languageOf(list.substr(0, colon));
        if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end()) {
            languages.push_back(language);
        }
        // Tested after the piece is handled, so the last one is not lost.
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    if (languages.empty()) languages.push_back("en_US");
    return languages;
}
