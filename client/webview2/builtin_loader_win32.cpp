/*
 * Creates a WebView2 environment by calling the installed runtime's own DLL. searchRuntime puts
 * its questions about registry, files, environment and paths to Win32RuntimeSystem and returns
 * candidate folders in order. The first candidate whose DLL loads and has the needed export gets
 * the call, and its result is final, good or bad. The search's failure code is returned only when
 * no candidate gets that far. DefaultEnvironmentOptions fills in when the caller passes no
 * options, and is reference counted like any COM object.
 */
#include "client/webview2/builtin_loader_win32.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <string>

#include "client/dll_search_win32.h"
#include "client/webview2/runtime_search.h"

namespace {

// --- The search's view of this machine -------------------------------------

// A REG_SZ or REG_EXPAND_SZ value exactly as stored: RRF_NOEXPAND, so no
// environment reference in it is ever filled in.
std::optional<std::wstring> registryText(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                                         REGSAM view) {
    HKEY key = nullptr;
    // The view flag matters at opening: the reads below go through this key and so stay in the
    // same registry view.
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return std::nullopt;
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    std::optional<std::wstring> value;
    DWORD bytes = 0;
    if (RegGetValueW(key, nullptr, valueName.c_str(), flags, nullptr, nullptr, &bytes) == ERROR_SUCCESS) {
        // The first call gave only the size. "abc" with its terminator is 8 bytes, so the buffer
        // gets 5 characters and is cut back to 3 at the first zero. RegGetValueW terminates what
        // it returns, so the find below has a zero to stop at.
        std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        // A value that outgrew the buffer since the first call fails here and is reported as
        // absent.
        if (RegGetValueW(key, nullptr, valueName.c_str(), flags, nullptr, text.data(), &bytes) == ERROR_SUCCESS) {
            text.resize(text.find(L'\0'));
            value = text;
        }
    }
    RegCloseKey(key);
    return value;
}

// A Win32 call that fills a buffer and returns the length it wrote, or the
// size it needs (terminator included) when the buffer is too small.
template <typename Fill>
std::optional<std::wstring> filledText(Fill fill) {
    std::wstring text(MAX_PATH, L'\0');
    // A result of 300 characters does not fit the first 260: the call returns 301, the buffer
    // grows to that, and the second call returns 300, which is below 301 and therefore the length
    // written. The limit ends the loop if the result keeps growing between calls.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0) return std::nullopt;
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(length);
    }
    return std::nullopt;
}

// Holds no state and caches nothing: each question is put to Windows again.
class Win32RuntimeSystem final : public RuntimeSystem {
public:
    std::optional<std::wstring> registryString(InstallScope scope, const std::wstring& subKey,
                                               const std::wstring& valueName) const override {
        // Edge Update registers the runtime in the 32-bit view of HKLM (WOW6432Node).
        if (scope == InstallScope::machine) return registryText(HKEY_LOCAL_MACHINE, subKey, valueName, KEY_WOW64_32KEY);
        return registryText(HKEY_CURRENT_USER, subKey, valueName, 0);
    }

    bool fileExists(const std::wstring& path) const override {
        // A folder of the same name does not count as a file.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    std::optional<std::wstring> environment(const std::wstring& name) const override {
        // Cleared first, so that an ERROR_ENVVAR_NOT_FOUND left by an earlier call is not taken
        // for this one's.
        SetLastError(ERROR_SUCCESS);
        const DWORD needed = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        if (needed == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        std::wstring text(needed, L'\0');
        const DWORD length = GetEnvironmentVariableW(name.c_str(), text.data(), needed);
        // A variable that grew between the two calls no longer fits; it is reported as absent, not
        // cut short.
        if (length == 0 || length >= needed) return std::nullopt;
        text.resize(length);
        return text;
    }

    std::optional<std::wstring> programFilesX86() const override {
        // The 64-bit view is named explicitly, so a 32-bit process reads the same key as a 64-bit
        // one.
        return registryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                            L"ProgramFilesDir (x86)", KEY_WOW64_64KEY);
    }

    std::optional<std::wstring> fullPath(const std::wstring& folder) const override {
        // GetFullPathNameW works on the text alone, resolving a relative folder against the
        // current directory; the folder need not exist.
        std::optional<std::wstring> full = filledText([&](wchar_t* buffer, DWORD size) {
            return GetFullPathNameW(folder.c_str(), size, buffer, nullptr);
        });
        if (!full) return std::nullopt;
        // Short (8.3) names spelled out, where the folder exists.
        std::optional<std::wstring> longForm = filledText([&](wchar_t* buffer, DWORD size) {
            return GetLongPathNameW(full->c_str(), buffer, size);
        });
        // GetLongPathNameW fails for a path that does not exist, and the full path from the first
        // step is then the answer.
        return longForm ? longForm : full;
    }
};

// --- Default options -------------------------------------------------------

// Handed to the runtime when the caller gives none: whether its internal
// export accepts null options is not documented.
class DefaultEnvironmentOptions final : public ICoreWebView2EnvironmentOptions {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (isSameIid(riid, IID_IUnknownValue) || isSameIid(riid, IID_ICoreWebView2EnvironmentOptions)) {
            *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
            // The pointer handed out carries its own reference, which the receiver must release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone once the object is deleted.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return copyOut(additionalBrowserArguments_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        return store(additionalBrowserArguments_, value);
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copyOut(language_, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return store(language_, value); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return copyOut(targetCompatibleBrowserVersion_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        return store(targetCompatibleBrowserVersion_, value);
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (allow == nullptr) return E_POINTER;
        *allow = allowSingleSignOn_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
        allowSingleSignOn_ = allow;
        return S_OK;
    }

private:
    // Private, so the object cannot live on the stack or be deleted from outside: Release is what
    // ends it.
    ~DefaultEnvironmentOptions() = default;

    static HRESULT copyOut(const std::wstring& text, LPWSTR* value) {
        if (value == nullptr) return E_POINTER;
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        if (*value == nullptr) return E_OUTOFMEMORY;
        std::memcpy(*value, text.c_str(), bytes);
        return S_OK;
    }
    static HRESULT store(std::wstring& text, LPCWSTR value) {
        // Null is stored as empty text, since a std::wstring cannot be built from a null pointer.
        text = value != nullptr ? value : L"";
        return S_OK;
    }

    // Starts at 1, the reference of whoever creates the object with new.
    std::atomic<ULONG> references_{1};
    std::wstring additionalBrowserArguments_;
    std::wstring language_;
    // The SDK generation whose loader this one stands in for.
    std::wstring targetCompatibleBrowserVersion_ = L"94.0.992.31";
    BOOL allowSingleSignOn_ = FALSE;
};

CreateWebViewEnvironmentWithOptionsInternalFunction runtimeExport(HMODULE dll) {
    // Null when the DLL lacks the export; the casts keep it null, and the caller tests for that.
    FARPROC proc = GetProcAddress(dll, "CreateWebViewEnvironmentWithOptionsInternal");
    return reinterpret_cast<CreateWebViewEnvironmentWithOptionsInternalFunction>(
        reinterpret_cast<void (*)()>(proc));
}

}  // namespace

HRESULT STDAPICALLTYPE builtinCreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
    if (environmentCreatedHandler == nullptr) return E_POINTER;

    const Win32RuntimeSystem system;
    // Null becomes "no folder given", while an empty string is still passed on as a given folder,
    // leaving the search to tell them apart.
    const RuntimeSearch search = searchRuntime(
        browserExecutableFolder != nullptr ? std::optional<std::wstring>(browserExecutableFolder) : std::nullopt,
        system);

    for (const RuntimeFolder& runtime : search.folders) {
        // By full path; the DLL's own dependencies resolve in its folder or the system folder.
        HMODULE dll = loadDllFromItsFolder(runtime.dll);
        // A candidate that does not load is no error yet: the next one is tried.
        if (dll == nullptr) continue;
        CreateWebViewEnvironmentWithOptionsInternalFunction create = runtimeExport(dll);
        if (create == nullptr) {
            // Unloading is possible only here, before anything in the DLL has been called.
            FreeLibrary(dll);
            continue;
        }
        // The DLL stays loaded for the life of the process: the WebView2 objects' code lives in it.
        ICoreWebView2EnvironmentOptions* options = environmentOptions;
        // Either way this function now holds one reference of its own: a new object starts with
        // one, the caller's gets one added. The single Release after the call fits both cases and
        // leaves the caller's count as it was.
        if (options == nullptr) options = new DefaultEnvironmentOptions();
        else options->AddRef();
        const HRESULT result = create(true, runtime.runtimeType, userDataFolder, options, environmentCreatedHandler);
        // The default object lives on past this point only if the runtime took a reference to it.
        options->Release();
        // Returned even when it is a failure: once a runtime has been asked, later candidates are
        // not tried, so the completion handler is given to one runtime at most.
        return result;
    }
    // Reached when the search found no folder, or when each one it found was passed over above.
    return static_cast<HRESULT>(search.failure);
}
