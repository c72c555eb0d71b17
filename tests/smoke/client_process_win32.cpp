/*
 * Starts a program and examines its windows and child processes from outside. The window searches
 * pass the address of a local through LPARAM to a callback, which fills it in before the
 * enumeration call returns. The search for a browser looks through the windows inside the view
 * first, and turns to the list of running processes only when none of them belongs to another
 * process.
 */
#include "tests/smoke/client_process_win32.h"

#include <tlhelp32.h>

#include <cwchar>
#include <iterator>
#include <vector>

#include "client/text/wide_win32.h"

bool startProgram(const std::wstring& path, PROCESS_INFORMATION* started, std::wstring* error) {
    // CreateProcessW may write into the command line, so it needs a buffer of its own. The quotes
    // keep a path with spaces together as the program's first argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       started))
        return true;
    *error = L"CreateProcessW failed with error " + std::to_wstring(GetLastError());
    return false;
}

namespace {

struct TopWindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match, so the answer is read from found and
// not from the result of EnumWindows. Both the process and the exact class name, letter case
// included, must agree.
BOOL CALLBACK visitTopWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TopWindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (owner == search->processId && wcscmp(name, search->className) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collect(HWND window, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

// EnumChildWindows walks every depth.
std::vector<HWND> descendants(HWND window) {
    std::vector<HWND> found;
    EnumChildWindows(window, &collect, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Falls back to the process number when the process cannot be opened or its path cannot be read,
// so the log still identifies the owner.
std::string imageName(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return "process " + std::to_string(processId);
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = DWORD(std::size(path));
    std::string name = QueryFullProcessImageNameW(process, 0, path, &size) ? narrow(path)
                                                                           : "process " + std::to_string(processId);
    CloseHandle(process);
    return name;
}

}  // namespace

HWND findTopWindow(DWORD processId, const wchar_t* className) {
    TopWindowSearch search{processId, className, nullptr};
    EnumWindows(&visitTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND firstDescendant(HWND window) {
    std::vector<HWND> all = descendants(window);
    return all.empty() ? nullptr : all.front();
}

BrowserEvidence browserEvidence(HWND view, DWORD clientProcessId) {
    for (HWND window : descendants(view)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // The owner stays 0 when the window has gone since it was listed; that is no evidence of
        // another process.
        if (owner != 0 && owner != clientProcessId) {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            return {true, "a \"" + narrow(name) + "\" window of " + imageName(owner) + " in the view"};
        }
    }

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry{};
        // Process32FirstW fails unless the structure's size is set beforehand.
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            if (entry.th32ParentProcessID == clientProcessId && _wcsicmp(entry.szExeFile, L"msedgewebview2.exe") == 0) {
                CloseHandle(snapshot);
                return {true, "msedgewebview2.exe (process " + std::to_string(entry.th32ProcessID) +
                                  ") started by the client"};
            }
        }
        CloseHandle(snapshot);
    }
    return {false, "every window in the view belongs to the client, and it started no msedgewebview2.exe"};
}
