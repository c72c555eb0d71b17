#include "client/webview2/loader_win32.h"

#include <string_view>

#include "client/dll_search_win32.h"
#include "client/text/system_message_win32.h"
#include "client/text/wide_win32.h"
#include "client/webview2/builtin_loader_win32.h"

namespace {

constexpr std::wstring_view loaderFileName = L"WebView2Loader.dll";
constexpr char entryPoint[] = "CreateCoreWebView2EnvironmentWithOptions";

// The system's text, without the closing full stop: it sits inside a longer sentence.
std::string failureText(DWORD code) {
    std::string text = systemMessage(code);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

bool isNotFound(DWORD code) {
    return code == ERROR_MOD_NOT_FOUND || code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

std::wstring executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : path.substr(0, slash);
}

std::wstring systemFolder(UINT (WINAPI* query)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH];
    const UINT length = query(buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? L"" : std::wstring(buffer, length);
}

// The executable's own folder, then System32, then the Windows folder, each by
// full path, so neither the current folder nor PATH is ever searched, for the
// loader or for the DLLs it imports.
WebView2Loader loaderFromDisk() {
    const std::wstring folders[] = {executableFolder(), systemFolder(GetSystemDirectoryW),
                                    systemFolder(GetWindowsDirectoryW)};
    std::string error;
    bool errorIsNotFound = true;
    const auto note = [&](std::string text, bool notFound) {
        // A file that is there but unusable says more than one that is absent.
        if (error.empty() || (errorIsNotFound && !notFound)) {
            error = std::move(text);
            errorIsNotFound = notFound;
        }
    };

    for (const std::wstring& folder : folders) {
        if (folder.empty()) continue;
        const std::wstring path = folder + L"\\" + std::wstring(loaderFileName);
        HMODULE module = loadDllFromItsFolder(path);
        if (module == nullptr) {
            const DWORD code = GetLastError();
            note(failureText(code), isNotFound(code));
            continue;
        }
        FARPROC proc = GetProcAddress(module, entryPoint);
        if (proc == nullptr) {
            note(narrow(path) + " has no entry point " + entryPoint, false);
            FreeLibrary(module);
            continue;
        }
        // Kept loaded for the life of the process.
        return {reinterpret_cast<CreateCoreWebView2EnvironmentWithOptionsFunction>(reinterpret_cast<void (*)()>(proc)),
                ""};
    }
    return {nullptr, error.empty() ? failureText(ERROR_MOD_NOT_FOUND) : error};
}

// Compiled into the executable, so there is nothing that could fail to load.
WebView2Loader builtinLoader() {
    return {&builtinCreateCoreWebView2EnvironmentWithOptions, ""};
}

WebView2Loader chooseLoader() {
    WebView2Loader disk = loaderFromDisk();
    if (disk.create != nullptr) return disk;
    WebView2Loader builtin = builtinLoader();
    if (builtin.create != nullptr) return builtin;
    return {nullptr,
            "Unable to load WebView2Loader.dll from disk: " + disk.error + " -- or from memory: " + builtin.error};
}

}  // namespace

const WebView2Loader& findWebView2Loader() {
    static const WebView2Loader loader = chooseLoader();
    return loader;
}
