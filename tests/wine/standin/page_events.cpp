// Page events: a web message or a permission request, delivered to the
// program's handler with an args object, the handler's entry and exit logged
// so a reply made inside the event shows.

#include "tests/wine/standin/com_object.h"
#include "tests/wine/standin/fake_runtime.h"
#include "tests/wine/standin/script.h"

#include <optional>

namespace {

// Page events are played to the program by building an args object, invoking the registered
// handler synchronously and logging its entry and exit. The handler reads the event through the
// args object's getters, which log each call. While it runs, the shared inEvent flag is set, so
// log lines written elsewhere can tell a reply made inside the event from a later one. Without a
// registered handler the event is logged as dropped and not queued. Strings go out as
// CoTaskMemAlloc copies, which the receiver must free.
LPWSTR taskMemoryCopy(const std::wstring& text) {
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy) {
        text.copy(copy, text.size());
        copy[text.size()] = L'\0';
    }
    return copy;
}

// The static iid and name are what the ComObject base uses to answer QueryInterface and to log a
// refused interface. The class adds no virtual functions of its own, which keeps the vtable the
// interface's.
class MessageArgs final : public ComObject<MessageArgs, ICoreWebView2WebMessageReceivedEventArgs> {
public:
    static constexpr const GUID& iid = IID_ICoreWebView2WebMessageReceivedEventArgs;
    static constexpr const char* name = "WebMessageReceivedEventArgs";

    explicit MessageArgs(std::optional<std::wstring> text) : text_(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
        logLine("get_Source");
        if (!value) return E_POINTER;
        *value = taskMemoryCopy(L"about:blank");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return unexpected("get_WebMessageAsJson"); }
    // An empty optional means the message is not a string: the caller gets a null pointer and
    // E_INVALIDARG. An empty string is still a string and gives S_OK with a copy holding just the
    // terminator.
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
        logCallOrThrow("TryGetWebMessageAsString", text_ ? "string" : "not-a-string");
        if (!value) return E_POINTER;
        // The real runtime answers a message that is not a string like this.
        *value = text_ ? taskMemoryCopy(*text_) : nullptr;
        return text_ ? S_OK : E_INVALIDARG;
    }

private:
    std::optional<std::wstring> text_;
};

// Carries the kind it was built with and a state that starts as DEFAULT, which the handler may
// overwrite through put_State.
class PermissionArgs final : public ComObject<PermissionArgs, ICoreWebView2PermissionRequestedEventArgs> {
public:
    static constexpr const GUID& iid = IID_ICoreWebView2PermissionRequestedEventArgs;
    static constexpr const char* name = "PermissionRequestedEventArgs";

    explicit PermissionArgs(int kind) : kind_(kind) {}

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        logLine("get_Uri");
        if (!uri) return E_POINTER;
        *uri = taskMemoryCopy(L"https://example.test/");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override {
        logLine("get_PermissionKind");
        if (!kind) return E_POINTER;
        *kind = COREWEBVIEW2_PERMISSION_KIND(kind_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* initiated) override {
        logLine("get_IsUserInitiated");
        if (!initiated) return E_POINTER;
        *initiated = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override {
        logLine("get_State");
        if (!state) return E_POINTER;
        *state = state_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override {
        // The flag shows when the answer came: inEvent=1 from within the handler, inEvent=0 if the
        // program kept the args and answered after Invoke returned.
        logCallOrThrow("put_State", std::to_string(int(state)) + " " + inEventText());
        // The stored value only feeds get_State; deliverPermission does not read it back, so the
        // program's decision shows in the log line above.
        state_ = state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return unexpected("GetDeferral"); }

private:
    int kind_;
    COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

}  // namespace

void deliverMessage(const std::wstring* text) {
    FakeRuntime& runtime = fakeRuntime();
    if (!runtime.messageHandler) {
        logLine("message-dropped", "no WebMessageReceived handler");
        return;
    }
    // The text is copied into the args, so they stay valid beyond the caller's string if the
    // handler keeps a reference.
    auto* args = new MessageArgs(text ? std::optional<std::wstring>(*text) : std::nullopt);
    logLine("WebMessageReceived", "enter");
    // Set only around Invoke, so work the handler posts to the message loop for after its return
    // logs inEvent=0.
    runtime.inEvent = true;
    HRESULT result = runtime.messageHandler->Invoke(runtime.webView, args);
    runtime.inEvent = false;
    logLine("WebMessageReceived", "leave " + hresultText(result));
    // Gives up the creating reference, as the count starts at 1. The args are deleted here unless
    // the handler took a reference of its own.
    args->Release();
}

// Follows the same steps as deliverMessage, with the handler's answer arriving through put_State
// on the args. The kind is passed on as a plain number, cast to the enum only when the handler
// asks for it.
void deliverPermission(int kind) {
    FakeRuntime& runtime = fakeRuntime();
    if (!runtime.permissionHandler) {
        logLine("permission-dropped", "no PermissionRequested handler");
        return;
    }
    auto* args = new PermissionArgs(kind);
    logLine("PermissionRequested", "enter kind=" + std::to_string(kind));
    runtime.inEvent = true;
    HRESULT result = runtime.permissionHandler->Invoke(runtime.webView, args);
    runtime.inEvent = false;
    logLine("PermissionRequested", "leave " + hresultText(result));
    args->Release();
}
