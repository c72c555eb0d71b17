// startwatch.exe: starts a program and reports when its first top-level window
// is shown, in milliseconds since the process was created, the clock the
// stand-in runtime's log uses. Then waits for the program, ending it after a
// time limit. Wine delivers no window events across processes, so the
// watcher polls the child's windows, yielding between looks, until one is
// visible.
//
//   startwatch.exe [--timeout MS] [--close] -- PROGRAM [ARGS...]
//
// Prints "shown MS" (or "shown none") and "exit STATUS". --close posts
// WM_CLOSE to the window once it is shown.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

DWORD childId = 0;
HWND shownWindow = nullptr;
double shownAtMs = -1;
ULONGLONG createdTicks = 0;  // FILETIME units of the child's creation

ULONGLONG ticksOf(FILETIME time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

BOOL CALLBACK lookAt(HWND window, LPARAM) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != childId || !IsWindowVisible(window)) return TRUE;
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    shownWindow = window;
    shownAtMs = double(ticksOf(now) - createdTicks) / 10000.0;
    return FALSE;
}

std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    return L"\"" + arg + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    DWORD timeoutMs = 30000;
    bool close = false;
    int i = 1;
    for (; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"--") {
            ++i;
            break;
        }
        if (arg == L"--timeout" && i + 1 < argc) timeoutMs = DWORD(_wtoi(argv[++i]));
        else if (arg == L"--close") close = true;
        else break;
    }
    if (i >= argc) {
        fwprintf(stderr, L"usage: startwatch.exe [--timeout MS] [--close] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    std::wstring commandLine;
    for (int k = i; k < argc; ++k) commandLine += (commandLine.empty() ? L"" : L" ") + quoted(argv[k]);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[i], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        fwprintf(stderr, L"startwatch.exe: cannot start %ls: error %lu\n", argv[i], GetLastError());
        return 3;
    }
    childId = process.dwProcessId;
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user);
    createdTicks = ticksOf(created);

    ULONGLONG started = GetTickCount64();
    DWORD status = 124;
    for (;;) {
        ULONGLONG waited = GetTickCount64() - started;
        if (waited >= timeoutMs) {
            TerminateProcess(process.hProcess, 124);
            WaitForSingleObject(process.hProcess, 5000);
            break;
        }
        if (WaitForSingleObject(process.hProcess, shownWindow ? 50 : 0) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &status);
            break;
        }
        if (!shownWindow) {
            EnumWindows(lookAt, 0);
            if (shownWindow && close) PostMessageW(shownWindow, WM_CLOSE, 0, 0);
            else if (!shownWindow) Sleep(0);
        }
    }
    if (shownAtMs >= 0) printf("shown %.2f\n", shownAtMs);
    else printf("shown none\n");
    printf("exit %lu\n", static_cast<unsigned long>(status));
    return 0;
}
