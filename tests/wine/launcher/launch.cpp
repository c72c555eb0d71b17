// launch.exe: starts a program with an environment block of its own, waits for
// it and returns its exit status. Wine fills "LocalAppData" from its registry
// for every program started from the Linux side, so tests that need another
// value start the client through this program instead.
//
//   launch.exe [--unset NAME] [--set NAME=VALUE] [--set-from NAME=FILE] [--timeout MS]
//              [--windows FILE] [--press-ok] [--ok-delay MS] -- PROGRAM [ARGS...]
//   launch.exe --message HRESULT
//
// --set-from takes the value from a UTF-8 file, for values longer than a
// command line may be. --windows logs the child's top-level windows (and a message box's text) to
// FILE as they appear; --press-ok then answers a message box with OK, after
// --ok-delay. A child still running after --timeout is terminated; the status
// is then 124. --message prints the system's message text for an HRESULT.

#include "tests/wine/launcher/window_watch.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Options {
    std::vector<std::wstring> unset;
    std::vector<std::wstring> set;  // NAME=VALUE
    DWORD timeoutMs = INFINITE;
    std::wstring windowsLog;
    bool pressOk = false;
    DWORD okDelayMs = 0;
    std::vector<std::wstring> command;
};

bool sameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring nameOf(const std::wstring& entry) {
    // "=C:=C:\x" style entries keep their leading "=" in the name.
    size_t eq = entry.find(L'=', 1);
    return eq == std::wstring::npos ? entry : entry.substr(0, eq);
}

// The current environment with the options applied, as a CREATE_UNICODE_ENVIRONMENT block.
std::vector<wchar_t> environmentBlock(const Options& options) {
    std::vector<std::wstring> entries;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* p = strings; *p; p += wcslen(p) + 1) entries.emplace_back(p);
    FreeEnvironmentStringsW(strings);

    auto removeName = [&](const std::wstring& name) {
        std::vector<std::wstring> kept;
        for (auto& entry : entries)
            if (!sameName(nameOf(entry), name)) kept.push_back(entry);
        entries.swap(kept);
    };
    for (auto& name : options.unset) removeName(name);
    for (auto& entry : options.set) {
        removeName(nameOf(entry));
        entries.push_back(entry);
    }

    std::vector<wchar_t> block;
    for (auto& entry : entries) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    if (entries.empty()) block.push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// Quotes one argument the way CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

// "NAME=" and the UTF-8 text of FILE, from "NAME=FILE"; empty when FILE cannot be read.
std::wstring entryFromFile(const std::wstring& nameAndFile) {
    const size_t eq = nameAndFile.find(L'=');
    if (eq == std::wstring::npos) return {};
    FILE* file = _wfopen(nameAndFile.c_str() + eq + 1, L"rb");
    if (file == nullptr) return {};
    std::string bytes;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
    fclose(file);
    std::wstring value(bytes.size(), L'\0');
    value.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), value.data(), int(value.size()))));
    return nameAndFile.substr(0, eq + 1) + value;
}

bool parse(int argc, wchar_t** argv, Options& options) {
    int i = 1;
    for (; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"--") {
            ++i;
            break;
        }
        bool hasValue = i + 1 < argc;
        if (arg == L"--unset" && hasValue) options.unset.push_back(argv[++i]);
        else if (arg == L"--set" && hasValue) options.set.push_back(argv[++i]);
        else if (arg == L"--set-from" && hasValue) {
            const std::wstring entry = entryFromFile(argv[++i]);
            if (entry.empty()) return false;
            options.set.push_back(entry);
        }
        else if (arg == L"--timeout" && hasValue) options.timeoutMs = DWORD(_wtoi(argv[++i]));
        else if (arg == L"--windows" && hasValue) options.windowsLog = argv[++i];
        else if (arg == L"--press-ok") options.pressOk = true;
        else if (arg == L"--ok-delay" && hasValue) options.okDelayMs = DWORD(_wtoi(argv[++i]));
        else return false;
    }
    for (; i < argc; ++i) options.command.push_back(argv[i]);
    return !options.command.empty();
}

}  // namespace

// The text FormatMessageW gives, UTF-8, without its line break.
int printMessage(const wchar_t* code) {
    DWORD value = DWORD(wcstoul(code, nullptr, 0));
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, value, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message = text ? text : L"";
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
    int size = WideCharToMultiByte(CP_UTF8, 0, message.c_str(), int(message.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, message.c_str(), int(message.size()), utf8.data(), size, nullptr, nullptr);
    printf("%s\n", utf8.c_str());
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--message") return printMessage(argv[2]);
    Options options;
    if (!parse(argc, argv, options)) {
        fwprintf(stderr, L"usage: launch.exe [--unset NAME] [--set NAME=VALUE] [--set-from NAME=FILE] [--timeout MS] "
                         L"[--windows FILE] [--press-ok] -- PROGRAM [ARGS...]\n");
        return 2;
    }

    std::wstring commandLine;
    for (auto& arg : options.command) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += quoted(arg);
    }
    std::vector<wchar_t> environment = environmentBlock(options);

    // The child writes its diagnostic lines to our standard error.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(options.command[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &process)) {
        fwprintf(stderr, L"launch.exe: cannot start %ls: error %lu\n", options.command[0].c_str(), GetLastError());
        return 3;
    }

    WindowWatch watch(process.dwProcessId, options.windowsLog, options.pressOk, options.okDelayMs);
    DWORD started = GetTickCount();
    DWORD status = 0;
    for (;;) {
        DWORD waited = GetTickCount() - started;
        if (options.timeoutMs != INFINITE && waited >= options.timeoutMs) {
            TerminateProcess(process.hProcess, 124);
            WaitForSingleObject(process.hProcess, 5000);
            printf("timeout after %lu ms\n", static_cast<unsigned long>(options.timeoutMs));
            fflush(stdout);
            return 124;
        }
        if (WaitForSingleObject(process.hProcess, watch.active() ? 25 : 100) == WAIT_OBJECT_0) break;
        watch.poll();
    }
    GetExitCodeProcess(process.hProcess, &status);
    printf("exit status %lu\n", static_cast<unsigned long>(status));
    // How long the child lived, on the clock its own process times use.
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user)) {
        auto ticks = [](FILETIME t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        printf("lifetime %.1f ms\n", double(ticks(exited) - ticks(created)) / 10000.0);
    }
    fflush(stdout);
    return int(status);
}
