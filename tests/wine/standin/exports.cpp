// The two entry points: WebView2Loader.dll's public export and the runtime
// DLL's internal one that a loader calls. The same DLL serves as both files.

#include "tests/wine/standin/fake_runtime.h"
#include "tests/wine/standin/script.h"
#include "tests/wine/standin/standin_log.h"

namespace {

// Both exports log the DLL's own path and their arguments, then pass the handler to one shared
// routine that follows the script. That routine returns the scripted result of the creating call.
// Separately, it has the handler invoked inside the call, later through the message loop, or not
// at all. A failing call can therefore still be followed by a completion.
HMODULE thisModule() {
    HMODULE module = nullptr;
    // Looking the module up by an address inside it finds this DLL, not the executable, under
    // whatever file name it was loaded. The reference count stays unchanged, so no FreeLibrary is
    // owed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

void logModule() {
    wchar_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(thisModule(), path, DWORD(std::size(path)));
    logLine("module", escaped(path));
}

// A failing scripted result reaches the handler with a null environment, and makeEnvironment is
// not called. The log lines on either side of Invoke bracket whatever the program logs from inside
// its handler.
void completeEnvironment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    HRESULT result = script().environmentResult;
    logLine("invoke EnvironmentCompleted", hresultText(result));
    handler->Invoke(result, SUCCEEDED(result) ? makeEnvironment() : nullptr);
    logLine("returned EnvironmentCompleted");
}

// Shared by both exports: the creating call's result now, the completion later.
HRESULT createEnvironment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    const Script& plan = script();
    if (!handler) return E_POINTER;
    // With a failing createResult, the handler is invoked only if environmentAfterFailure is set;
    // otherwise the returned result is all the caller gets.
    bool deliver = SUCCEEDED(plan.createResult) || plan.environmentAfterFailure;
    if (deliver && plan.environmentInside) {
        completeEnvironment(handler);
    } else if (deliver) {
        // The timer's closure holds a bare pointer, so this reference keeps the handler alive if
        // the caller releases its own once the export returns. The closure gives it back after the
        // completion.
        handler->AddRef();
        later(plan.environmentDelayMs, [handler] {
            completeEnvironment(handler);
            handler->Release();
        });
    }
    // A completion made inside the call has already finished here, while a delayed one is still
    // pending.
    startAnchor("start");
    logLine("creating call returns", hresultText(plan.createResult));
    return plan.createResult;
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    logModule();
    logLine("CreateCoreWebView2EnvironmentWithOptions",
            "browserFolder=" + escaped(browserExecutableFolder) + " options=" + pointerText(options) +
                " handler=" + pointerText(handler) + " userDataFolder=" + escaped(userDataFolder));
    return createEnvironment(handler);
}

extern "C" HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeType, PCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    logModule();
    logLine("CreateWebViewEnvironmentWithOptionsInternal",
            "checkRunningInstance=" + std::to_string(checkRunningInstance ? 1 : 0) +
                " runtimeType=" + std::to_string(runtimeType) + " options=" + pointerText(options) +
                " handler=" + pointerText(handler) + " userDataFolder=" + escaped(userDataFolder));
    return createEnvironment(handler);
}
