#pragma once
// The stand-in's record of every call it receives: one line per call,
// "<ms since process start> TAB <call> TAB <arguments>", written straight through to
// the file named by KORVANE_STANDIN_LOG so nothing is lost when the program
// ends itself with ExitProcess.

#include <windows.h>

#include <string>
#include <string_view>

// Milliseconds since the process was created, from a performance counter.
double msSinceProcessStart();

void logLine(const std::string& call, const std::string& arguments = {});

// Texts in the log (and in the script) are ASCII: "\\", "\n", "\r", "\t" and
// "\uXXXX" for every other control or non-ASCII UTF-16 unit, so an unpaired
// surrogate stays visible.
std::string escaped(const wchar_t* text);
std::string escaped(std::wstring_view text);
std::wstring unescaped(std::string_view text);  // input is UTF-8 with escapes

std::string hresultText(HRESULT value);          // "0x80070002"
std::string pointerText(const void* value);      // "<null>" or "0x..."

// The file beside the log with `suffix` appended to its name.
std::wstring logSibling(const wchar_t* suffix);
