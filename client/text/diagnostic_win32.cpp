#include <windows.h>

#include "client/text/diagnostic.h"

void writeDiagnostic(std::string_view text) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string line =
        diagnosticLine({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, text);

    // A program started from the desktop has no standard error; the line is then lost.
    HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(standardError, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
