/*
 * Appends tab-separated lines to the log file named in the environment, each stamped with the age
 * of the process in milliseconds, and converts text to and from the escaped form used there. The
 * clock starts when the module is loaded; the file is opened at the first line and stays open.
 * Without a usable file, lines are dropped silently.
 */
#include "tests/wine/standin/standin_log.h"

#include <cstdio>
#include <vector>

namespace {

struct Clock {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    double startMs = 0;  // process age when the clock started

    Clock() {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        FILETIME created{}, exited{}, kernel{}, user{}, now{};
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        GetSystemTimePreciseAsFileTime(&now);
        auto ticks = [](FILETIME t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        // FILETIME counts units of 100 ns, 10000 to the millisecond: a difference of 250000 is 25
        // ms. Later stamps add the performance counter's progress to this age, so changes to the
        // system time do not affect them.
        startMs = double(ticks(now) - ticks(created)) / 10000.0;
    }
};

Clock& clock() {
    static Clock instance;
    return instance;
}

// Started when the DLL loads, so the age is measured from the same moment.
const bool clockStarted = (clock(), true);

DWORD firstThread = 0;

std::wstring environmentValue(const wchar_t* name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    // The first call's size includes the terminator, the second's result does not, so this resize
    // trims it.
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

HANDLE logFile() {
    static HANDLE file = [] {
        std::wstring path = environmentValue(L"KORVANE_STANDIN_LOG");
        if (path.empty()) return INVALID_HANDLE_VALUE;
        // With append access each write goes to the end of the file, and the sharing flags let
        // others read or write it meanwhile.
        return CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }();
    return file;
}

}  // namespace

double msSinceProcessStart() {
    Clock& c = clock();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return c.startMs + double(now.QuadPart - c.start.QuadPart) * 1000.0 / double(c.frequency.QuadPart);
}

void logLine(const std::string& call, const std::string& arguments) {
    (void)clockStarted;
    // Every WebView2 call must come from the UI thread; say so when one does not.
    DWORD thread = GetCurrentThreadId();
    // The first thread that logs is taken as the UI thread.
    if (firstThread == 0) firstThread = thread;
    char stamp[32];
    snprintf(stamp, sizeof stamp, "%.1f\t", msSinceProcessStart());
    std::string line = stamp + call + "\t" + arguments + "\n";
    // Both lines go out in one write, so the off-thread notice directly precedes its call.
    if (thread != firstThread) line = stamp + std::string("off-thread\t") + call + "\n" + line;
    HANDLE file = logFile();
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
}

std::string escaped(const wchar_t* text) {
    if (!text) return "<null>";
    return escaped(std::wstring_view(text));
}

std::string escaped(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\\') out += "\\\\";
        else if (c == L'\n') out += "\\n";
        else if (c == L'\r') out += "\\r";
        else if (c == L'\t') out += "\\t";
        else if (c >= 0x20 && c < 0x7F) out += char(c);
        else {
            // A backslash, "u", four digits and the terminator take 7 bytes. A character outside
            // the basic plane comes as two surrogates and gives two escapes.
            char unit[8];
            snprintf(unit, sizeof unit, "\\u%04x", unsigned(c));
            out += unit;
        }
    }
    return out;
}

std::wstring unescaped(std::string_view text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    std::wstring out;
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] != L'\\' || i + 1 == wide.size()) {
            out += wide[i];
            continue;
        }
        wchar_t next = wide[++i];
        if (next == L'n') out += L'\n';
        else if (next == L'r') out += L'\r';
        else if (next == L't') out += L'\t';
        else if (next == L'u' && i + 4 < wide.size()) {
            out += wchar_t(std::wcstoul(std::wstring(wide, i + 1, 4).c_str(), nullptr, 16));
            i += 4;
        } else out += next;
    }
    return out;
}

std::string hresultText(HRESULT value) {
    char text[16];
    snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

std::string pointerText(const void* value) {
    if (!value) return "<null>";
    char text[32];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(value)));
    return text;
}

std::wstring logSibling(const wchar_t* suffix) {
    std::wstring path = environmentValue(L"KORVANE_STANDIN_LOG");
    return path.empty() ? path : path + suffix;
}
