#include "client/webview2/browser_view_win32.h"

#include <utility>

#include "client/guarded.h"
#include "client/text/diagnostic.h"
#include "client/text/system_message_win32.h"
#include "client/text/utf.h"
#include "client/text/wide_win32.h"
#include "client/bridge/bridge.h"
#include "client/webview2/loader_win32.h"
#include "client/webview2/webview2_win32.h"

namespace {

// Added before the first navigation; WebView2 runs it in every document.
const wchar_t documentScript[] = L"window.external={invoke:s=>window.chrome.webview.postMessage(s)}";

std::string hresultText(HRESULT result) { return hex32(static_cast<std::uint32_t>(result)); }

[[noreturn]] void fail(const std::string& text) {
    writeDiagnostic(text);
    ExitProcess(1);
}

// The COM side of the view's callbacks. The objects live inside the view, which
// lives as long as the process, so reference counts never free anything.
template <class Interface, const GUID& interfaceId>
class Handler : public Interface {
public:
    explicit Handler(BrowserView& view) : view_(view) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (isSameIid(riid, IID_IUnknownValue) || isSameIid(riid, interfaceId)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return references_ > 1 ? --references_ : 1; }

protected:
    BrowserView& view_;

private:
    ULONG references_ = 1;
};

class EnvironmentCompleted
    : public Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                     IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
public:
    using Handler::Handler;
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) override {
        // Without its environment the view cannot be made: a failure here ends the process.
        if (!guarded("environment completion failed", [&] { view_.environmentCreated(result, environment); }))
            ExitProcess(1);
        return S_OK;
    }
};

class ControllerCompleted
    : public Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                     IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
public:
    using Handler::Handler;
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* controller) override {
        if (!guarded("controller completion failed", [&] { view_.controllerCreated(result, controller); }))
            ExitProcess(1);
        return S_OK;
    }
};

class MessageReceived : public Handler<ICoreWebView2WebMessageReceivedEventHandler,
                                       IID_ICoreWebView2WebMessageReceivedEventHandler> {
public:
    using Handler::Handler;
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) override {
        // A message that is not a string leaves the text absent; one that
        // cannot be taken at all counts as invalid.
        LPWSTR text = nullptr;
        if (guarded("invalid RPC message", [&] {
                if (args != nullptr) args->TryGetWebMessageAsString(&text);
            }))
            view_.pageMessage(text);
        if (text != nullptr) CoTaskMemFree(text);
        return S_OK;
    }
};

class PermissionRequested : public Handler<ICoreWebView2PermissionRequestedEventHandler,
                                           IID_ICoreWebView2PermissionRequestedEventHandler> {
public:
    using Handler::Handler;
    // Whatever the kind, WebView2's own handling (normally a prompt) stands.
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) override {
        guarded("permission request failed", [&] {
            if (args != nullptr) args->put_State(COREWEBVIEW2_PERMISSION_STATE_DEFAULT);
        });
        return S_OK;
    }
};

}  // namespace

struct BrowserView::Handlers {
    explicit Handlers(BrowserView& view)
        : environmentCompleted(view), controllerCompleted(view), messageReceived(view), permissionRequested(view) {}
    EnvironmentCompleted environmentCompleted;
    ControllerCompleted controllerCompleted;
    MessageReceived messageReceived;
    PermissionRequested permissionRequested;
};

BrowserView::BrowserView(std::string profileFolder, std::function<void(Task)> postTask)
    : profileFolder_(std::move(profileFolder)),
      postTask_(std::move(postTask)),
      // Never freed: the runtime may hold on to the handlers until the process ends.
      handlers_(new Handlers(*this)) {}

AttachResult BrowserView::attach(HWND parent) {
    parent_ = parent;

    const WebView2Loader& loader = findWebView2Loader();
    if (loader.create == nullptr) {
        writeDiagnostic("Error calling Webview2Loader: " + loader.error);
        return AttachResult::Failed;
    }

    // The completion may come from inside this call, or only later through the
    // messages pumped below. One from inside is held until the call's own
    // result says whether creation is going ahead at all.
    const std::wstring userDataFolder = widen(profileFolder_);
    insideCreatingCall_ = true;
    const HRESULT created = loader.create(nullptr, userDataFolder.c_str(), nullptr, &handlers_->environmentCompleted);
    insideCreatingCall_ = false;
    EarlyCompletion early = std::exchange(early_, {});
    if (created != S_OK) {
        // Final: a completion that came or still comes is ignored.
        if (early.environment != nullptr) early.environment->Release();
        writeDiagnostic("Result: " + hresultText(created));
        return AttachResult::Failed;
    }

    waiting_ = true;
    if (early.arrived) {
        useEnvironment(early.result, early.environment);
        if (early.environment != nullptr) early.environment->Release();
    }
    while (waiting_ && !ready_) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) == 0) {
            waiting_ = false;  // WM_QUIT: the window was closed before the view existed
            return AttachResult::WindowGone;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    waiting_ = false;
    if (waitResult_ != AttachResult::Ready) return waitResult_;

    webView_->AddScriptToExecuteOnDocumentCreated(documentScript, nullptr);
    return AttachResult::Ready;
}

void BrowserView::endWait(AttachResult result) {
    waitResult_ = result;
    waiting_ = false;
}

bool BrowserView::parentGone() const { return parentGone_ || !IsWindow(parent_); }

HRESULT BrowserView::environmentCreated(HRESULT result, ICoreWebView2Environment* environment) {
    if (insideCreatingCall_) {
        if (!early_.arrived) {
            if (environment != nullptr) environment->AddRef();  // borrowed only for this call
            early_ = {true, result, environment};
        }
        return S_OK;
    }
    useEnvironment(result, environment);
    return S_OK;
}

void BrowserView::useEnvironment(HRESULT result, ICoreWebView2Environment* environment) {
    if (!waiting_ || environment_ != nullptr) return;  // stale or repeated
    if (parentGone()) {
        // Closed while the environment was on its way: nothing to show it in.
        endWait(AttachResult::WindowGone);
        return;
    }
    if (FAILED(result)) fail("Creating environment failed with " + hresultText(result));
    if (environment == nullptr) fail("Creating environment failed with " + hresultText(E_POINTER));

    environment->AddRef();
    environment_ = environment;
    const HRESULT asked = environment_->CreateCoreWebView2Controller(parent_, &handlers_->controllerCompleted);
    // A refusal that brings no completion would leave the wait without an end.
    if (FAILED(asked) && waiting_ && !ready_) fail("Creating controller failed with " + hresultText(asked));
}

HRESULT BrowserView::controllerCreated(HRESULT result, ICoreWebView2Controller* controller) {
    if (!waiting_ || controller_ != nullptr) return S_OK;
    if (parentGone()) {
        // Destroying the parent aborts the creation; that is the user closing, not a failure.
        endWait(AttachResult::WindowGone);
        return S_OK;
    }
    if (FAILED(result)) fail("Creating controller failed with " + hresultText(result));
    if (controller == nullptr) fail("Creating controller failed with " + hresultText(E_POINTER));

    controller->AddRef();
    controller_ = controller;
    const HRESULT viewResult = controller_->get_CoreWebView2(&webView_);
    if (FAILED(viewResult) || webView_ == nullptr) {
        fail("Creating controller failed with " + hresultText(FAILED(viewResult) ? viewResult : E_POINTER));
    }

    EventRegistrationToken token;  // subscriptions are never removed
    webView_->add_WebMessageReceived(&handlers_->messageReceived, &token);
    webView_->add_PermissionRequested(&handlers_->permissionRequested, &token);
    ready_ = true;
    if (focusPending_) {
        focusPending_ = false;
        controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
    return S_OK;
}

void BrowserView::fit() {
    if (controller_ == nullptr) return;
    RECT bounds = {};
    if (GetClientRect(parent_, &bounds)) controller_->put_Bounds(bounds);
}

void BrowserView::parentMoved() {
    if (controller_ != nullptr) controller_->NotifyParentWindowPositionChanged();
}

void BrowserView::takeFocus() {
    if (controller_ != nullptr) {
        controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    } else {
        focusPending_ = true;
    }
}

void BrowserView::parentDestroyed() { parentGone_ = true; }

void BrowserView::applySettings(bool developerSwitch) {
    ICoreWebView2Settings* settings = nullptr;
    HRESULT result = webView_->get_Settings(&settings);
    if (FAILED(result)) fail(systemMessage(static_cast<std::uint32_t>(result)));
    if (settings == nullptr) fail(systemMessage(static_cast<std::uint32_t>(E_POINTER)));

    const BOOL enabled = developerSwitch ? TRUE : FALSE;
    result = settings->put_AreDefaultContextMenusEnabled(enabled);
    if (FAILED(result)) fail(systemMessage(static_cast<std::uint32_t>(result)));
    result = settings->put_AreDevToolsEnabled(enabled);
    if (FAILED(result)) fail(systemMessage(static_cast<std::uint32_t>(result)));
}

void BrowserView::showPageText(const std::string& html) { webView_->NavigateToString(widen(html).c_str()); }

void BrowserView::runScript(const std::string& script) { webView_->ExecuteScript(widen(script).c_str(), nullptr); }

void BrowserView::pageMessage(const wchar_t* text) noexcept {
    // A message whose handling fails (say, no memory for its text) counts as
    // invalid: the failure is its line, and it gets no reply.
    guarded("invalid RPC message", [&] { answer(text); });
    // The echo: the page gets back exactly what it sent (empty for a non-string).
    guarded("page message echo failed", [&] { webView_->PostWebMessageAsString(text != nullptr ? text : L""); });
}

void BrowserView::answer(const wchar_t* text) {
    const std::wstring_view wide = text != nullptr ? std::wstring_view(text) : std::wstring_view();
    const std::string json = utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
    const CallDecoding call = decodeCallMessage(json);
    if (!call.valid) {
        writeDiagnostic("invalid RPC message: " + call.error);
        return;
    }
    // The host offers no functions to pages: every call resolves to null, on a
    // later turn of the loop, never inside this event.
    std::string script = replyScript(call.message.id, "null");
    postTask_([this, script = std::move(script)] { runScript(script); });
}
