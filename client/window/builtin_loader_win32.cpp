/*
 * Finds an installed WebView2 runtime, loads its DLL and calls that DLL's own environment-creating
 * export directly. The search reads the machine only through the RuntimeSystem interface,
 * implemented here on the registry, the file system and the process environment. It yields
 * candidate folders, which the entry point at the end tries in order until one has a DLL that
 * loads and carries the export. The caller's folder, handler and options go on to that export,
 * with a default options object standing in when the caller passes none.
 */
#include "client/window/builtin_loader_win32.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <string>

#include "client/window/runtime_search.h"

namespace {

// --- The search's view of this machine -------------------------------------

class Win32RuntimeSystem final : public RuntimeSystem {
public:
    // Reads in two steps, size first and then text. A missing key, a missing value, a value that
    // is not a string and a failed second read all come back as nullopt, so the search sees one
    // kind of "not there".
    std::optional<std::wstring> registryString(InstallScope scope, const std::wstring& subKey,
                                               const std::wstring& valueName) const override {
        // Edge Update registers the runtime in the 32-bit view of HKLM (WOW6432Node).
        const HKEY root = scope == InstallScope::machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        const REGSAM access = KEY_QUERY_VALUE | (scope == InstallScope::machine ? KEY_WOW64_32KEY : 0);
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, subKey.c_str(), 0, access, &key) != ERROR_SUCCESS) return std::nullopt;

        std::optional<std::wstring> value;
        DWORD bytes = 0;
        if (RegGetValueW(key, nullptr, valueName.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) ==
            ERROR_SUCCESS) {
            // One element more than the reported size, so a terminator is sure to be found below.
            // For "94.0" the size is 10 bytes with its terminator, giving 6 elements, and 12 bytes
            // are offered to the second read.
            std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
            bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
            if (RegGetValueW(key, nullptr, valueName.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &bytes) ==
                ERROR_SUCCESS) {
                // Cuts the terminator and the spare element off; otherwise they would count as
                // part of the string in comparisons and joined paths.
                text.resize(text.find(L'\0'));
                value = text;
            }
        }
        // Reached whether or not the value was read, as neither read returns early.
        RegCloseKey(key);
        return value;
    }

    bool fileExists(const std::wstring& path) const override {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // A folder of that name does not count as a file, and a path whose attributes cannot be
        // read counts as absent.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    std::optional<std::wstring> environment(const std::wstring& name) const override {
        SetLastError(ERROR_SUCCESS);
        const DWORD needed = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        if (needed == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        // The size asked for includes the terminator, while the length returned by the second call
        // does not: "abc" gives 4, then 3.
        std::wstring text(needed, L'\0');
        const DWORD length = GetEnvironmentVariableW(name.c_str(), text.data(), needed);
        if (length == 0 || length >= needed) return std::nullopt;
        text.resize(length);
        return text;
    }
};

// --- Default options -------------------------------------------------------

// Handed to the runtime when the caller gives none: whether its internal
// export accepts null options is not documented.
class DefaultEnvironmentOptions final : public ICoreWebView2EnvironmentOptions {
public:
    // The reference added here belongs to the caller. An unknown interface leaves the caller's
    // pointer null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (isSameIid(riid, IID_IUnknownValue) || isSameIid(riid, IID_ICoreWebView2EnvironmentOptions)) {
            *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local because the object, counter included, may be gone by the time the count
        // is returned.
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
    // Private, so the object can only live on the heap and end through Release.
    ~DefaultEnvironmentOptions() = default;

    // Each getter hands out a fresh copy from the COM task allocator, terminator included, which
    // the caller must free with CoTaskMemFree. Two characters take 6 bytes.
    static HRESULT copyOut(const std::wstring& text, LPWSTR* value) {
        if (value == nullptr) return E_POINTER;
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        if (*value == nullptr) return E_OUTOFMEMORY;
        std::memcpy(*value, text.c_str(), bytes);
        return S_OK;
    }
    // Null is stored as empty text, since a wstring cannot be assigned from a null pointer.
    static HRESULT store(std::wstring& text, LPCWSTR value) {
        text = value != nullptr ? value : L"";
        return S_OK;
    }

    // Starts at 1: the creator holds the first reference and must release it.
    std::atomic<ULONG> references_{1};
    std::wstring additionalBrowserArguments_;
    std::wstring language_;
    // The SDK generation whose loader this one stands in for.
    std::wstring targetCompatibleBrowserVersion_ = L"94.0.992.31";
    BOOL allowSingleSignOn_ = FALSE;
};

// Null when the DLL has no such export, which the caller takes as a reason to try the next folder.
CreateWebViewEnvironmentWithOptionsInternalFunction runtimeExport(HMODULE dll) {
    FARPROC proc = GetProcAddress(dll, "CreateWebViewEnvironmentWithOptionsInternal");
    return reinterpret_cast<CreateWebViewEnvironmentWithOptionsInternalFunction>(
        reinterpret_cast<void (*)()>(proc));
}

}  // namespace

// The first runtime that loads and has the export decides the outcome: its result is returned even
// if it is a failure, and later folders are not tried.
HRESULT STDAPICALLTYPE builtinCreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
    if (environmentCreatedHandler == nullptr) return E_POINTER;

    const Win32RuntimeSystem system;
    // A null folder becomes nullopt, whereas an empty string is still passed to the search as a
    // given folder.
    const RuntimeSearch search = searchRuntime(
        browserExecutableFolder != nullptr ? std::optional<std::wstring>(browserExecutableFolder) : std::nullopt,
        system);

    for (const RuntimeFolder& runtime : search.folders) {
        // By full path, so the DLL's own dependencies resolve in its folder.
        HMODULE dll = LoadLibraryExW(runtime.dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (dll == nullptr) continue;
        CreateWebViewEnvironmentWithOptionsInternalFunction create = runtimeExport(dll);
        if (create == nullptr) {
            FreeLibrary(dll);
            continue;
        }
        // The DLL stays loaded for the life of the process: the WebView2 objects' code lives in it.
        ICoreWebView2EnvironmentOptions* options = environmentOptions;
        // Either branch leaves this function holding one reference of its own, so the single
        // Release after the call is right for both. A default object the runtime has not
        // referenced is destroyed there, while a caller's object keeps the caller's count.
        if (options == nullptr) options = new DefaultEnvironmentOptions();
        else options->AddRef();
        const HRESULT result = create(true, runtime.runtimeType, userDataFolder, options, environmentCreatedHandler);
        options->Release();
        return result;
    }
    // Reached when the search gave no folders, or when each one was passed over.
    return static_cast<HRESULT>(search.failure);
}
