#pragma once
// UTF-8 to and from the wchar_t strings of Win32 (16-bit on Windows).

#include <string>
#include <string_view>

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
