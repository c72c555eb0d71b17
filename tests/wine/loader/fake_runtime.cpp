// Stands in for a runtime's EmbeddedBrowserWebView.dll: records how the
// built-in loader calls it and reads the options the way a runtime would.

#include "tests/wine/loader/fake_runtime.h"

#include <cwchar>

namespace {

// Each loaded copy of this DLL has its own record, so copies in different folders count their
// calls separately.
FakeRuntimeCall record;

// The getter hands over a string that must be freed with CoTaskMemFree. At most 63 characters are
// copied, which leaves the last zero of the 64 in place; a failed getter or a null value leaves
// the buffer as it was.
void copyOption(HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*),
                ICoreWebView2EnvironmentOptions* options, wchar_t (&out)[64]) {
    LPWSTR value = nullptr;
    if (SUCCEEDED((options->*getter)(&value)) && value != nullptr) {
        std::wcsncpy(out, value, 63);
        CoTaskMemFree(value);
    }
}

}  // namespace

extern "C" __declspec(dllexport) FakeRuntimeCall* fakeRuntimeRecord() {
    return &record;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeType, PCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    ++record.calls;
    record.checkRunningInstance = checkRunningInstance;
    record.runtimeType = runtimeType;
    std::wcsncpy(record.userDataFolder, userDataFolder != nullptr ? userDataFolder : L"(null)", MAX_PATH - 1);
    // Options and handler are kept as bare pointers without AddRef, for comparing identity after
    // the call; the record does not keep the objects alive.
    record.options = options;
    record.handler = handler;
    if (options != nullptr) {
        IUnknown* unknown = nullptr;
        record.askedForUnknown = options->QueryInterface(IID_IUnknownValue, reinterpret_cast<void**>(&unknown));
        if (unknown != nullptr) unknown->Release();

        ICoreWebView2EnvironmentOptions* typed = nullptr;
        record.askedForOptions =
            options->QueryInterface(IID_ICoreWebView2EnvironmentOptions, reinterpret_cast<void**>(&typed));
        if (typed != nullptr) {
            copyOption(&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, typed,
                       record.targetCompatibleBrowserVersion);
            copyOption(&ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, typed,
                       record.additionalBrowserArguments);
            copyOption(&ICoreWebView2EnvironmentOptions::get_Language, typed, record.language);
            typed->get_AllowSingleSignOnUsingOSPrimaryAccount(&record.allowSingleSignOn);
            typed->Release();
        }

        // Starts non-null, so a refusal that leaves the pointer untouched shows up as
        // otherLeftNull being false.
        void* other = reinterpret_cast<void*>(1);
        record.askedForOther = options->QueryInterface(IID_ICoreWebView2, &other);
        record.otherLeftNull = other == nullptr;
    }
    // Set by the test through the pointer from fakeRuntimeRecord before the call; S_OK until then.
    return record.result;
}
