#pragma once
// The languages to check spelling in, from the user's locale.

#include <string>
#include <string_view>
#include <vector>

// From LANGUAGE (a list such as "de_DE:fr", read first) or else LANG (such as
// "de_DE.UTF-8"), as WebKit names dictionaries ("de_DE"): the encoding and
// modifier dropped, "C" and "POSIX" skipped, each language once, in order.
// English ("en_US") when the locale names none.
std::vector<std::string> spellingLanguages(std::string_view languageVariable, std::string_view langVariable);
