#pragma once
// Conversions between the program's UTF-8 and the UTF-16 of Windows and WebView2.

#include <cstddef>
#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Invalid UTF-8 sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

// Writes `c` (at most U+10FFFF, not a surrogate) as UTF-8 at `to`; returns
// the position after it. At most four bytes.
char* writeUtf8(char* to, char32_t c);

// What a UTF-8 lead byte promises: the length of its sequence (1 for ASCII, 0
// for a byte that cannot start one) and the range its second byte must lie
// in, which rules out overlong forms, surrogates and values past U+10FFFF.
struct Utf8Lead {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
};

Utf8Lead utf8Lead(unsigned char lead);
