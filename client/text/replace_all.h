#pragma once

#include <string>
#include <string_view>

// Replaces every occurrence of `placeholder`, left to right without overlaps;
// inserted text is not searched again. An empty placeholder changes nothing.
std::string replaceAll(std::string_view text, std::string_view placeholder, std::string_view replacement);
