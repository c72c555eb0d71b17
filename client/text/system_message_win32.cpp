/*
 * Asks Windows for a code's text, copies it, trims its end and returns it narrowed.
 */
#include "client/text/system_message_win32.h"

#include <windows.h>

#include "client/text/diagnostic.h"
#include "client/text/wide_win32.h"

std::string systemMessage(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) return "error " + hex32(code);

    std::wstring text(buffer, length);
    // FormatMessageW allocated this buffer, so it is freed here, once its characters are copied
    // into text.
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return narrow(text);
}
