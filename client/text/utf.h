#pragma once
// Conversions between the program's UTF-8 and the UTF-16 of Windows and WebView2.

#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Invalid UTF-8 sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
