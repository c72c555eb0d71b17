/*
 * Both directions go through the UTF-8 and UTF-16 converters, so malformed text comes out with
 * U+FFFD instead of failing.
 */
#include "client/text/wide_win32.h"

#include "client/text/utf.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t is UTF-16");

std::wstring widen(std::string_view utf8) {
    std::u16string converted = utf8ToUtf16(utf8);
    return std::wstring(converted.begin(), converted.end());
}

std::string narrow(std::wstring_view utf16) {
    // A view over the same units, so nothing is copied before the conversion.
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}
