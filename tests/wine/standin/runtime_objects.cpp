// The fake environment, controller, web view and settings. Every call is
// logged; the calls the program makes do what the real runtime would, as far
// as the program can tell; any other call is logged as unexpected.

#include "tests/wine/standin/com_object.h"
#include "tests/wine/standin/fake_runtime.h"
#include "tests/wine/standin/script.h"

#include <cstdio>
#include <string>

namespace {

// The text gives the four edges, not a width and height. LONG is 32 bits on Windows, so four
// numbers of at most 11 characters, three spaces and the terminator need 48 bytes and fit in the
// buffer.
std::string rectText(const RECT& r) {
    char text[64];
    snprintf(text, sizeof text, "%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
    return text;
}

// A configured failure for `call`, logged with the call itself.
HRESULT logged(const char* call, const std::string& arguments) {
    // The lookup goes by call name alone and keeps no count, so a scripted failure applies to
    // every call of that name. A name the script does not list gives S_OK.
    HRESULT result = script().resultOf(call);
    // Success leaves the arguments as they are. A put_AreDevToolsEnabled(FALSE) scripted to fail
    // with 0x80004005 is logged as "0 -> 0x80004005".
    logLine(call, result == S_OK ? arguments : arguments + " -> " + hresultText(result));
    return result;
}

// Accepts two setters, the ones for developer tools and for default context menus, and reports
// every other member through unexpected(). No value is stored: a setter's whole effect is its log
// line and the result the script chose for it.
class Settings final : public ComObject<Settings, ICoreWebView2Settings> {
public:
    static constexpr const GUID& iid = IID_ICoreWebView2Settings;
    static constexpr const char* name = "Settings";

    // Only the call's name is passed on, so a getter treated this way leaves the caller's output
    // variable untouched. The same holds for the other unexpected getters below.
    HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL*) override { return unexpected("get_IsScriptEnabled"); }
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) override { return unexpected("put_IsScriptEnabled"); }
    HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL*) override { return unexpected("get_IsWebMessageEnabled"); }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) override { return unexpected("put_IsWebMessageEnabled"); }
    HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL*) override {
        return unexpected("get_AreDefaultScriptDialogsEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL) override {
        return unexpected("put_AreDefaultScriptDialogsEnabled");
    }
    HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL*) override { return unexpected("get_IsStatusBarEnabled"); }
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) override { return unexpected("put_IsStatusBarEnabled"); }
    HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL*) override { return unexpected("get_AreDevToolsEnabled"); }
    // BOOL is an int, so the log shows the number that was passed: 1 for TRUE, 0 for FALSE.
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) override {
        return logged("put_AreDevToolsEnabled", std::to_string(enabled));
    }
    HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL*) override {
        return unexpected("get_AreDefaultContextMenusEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) override {
        return logged("put_AreDefaultContextMenusEnabled", std::to_string(enabled));
    }
    HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL*) override { return unexpected("get_AreHostObjectsAllowed"); }
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) override { return unexpected("put_AreHostObjectsAllowed"); }
    HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL*) override { return unexpected("get_IsZoomControlEnabled"); }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL) override { return unexpected("put_IsZoomControlEnabled"); }
    HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL*) override {
        return unexpected("get_IsBuiltInErrorPageEnabled");
    }
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL) override {
        return unexpected("put_IsBuiltInErrorPageEnabled");
    }
};

// The page text goes to a file beside the log, for the tests to read whole.
void keepPageText(const wchar_t* html) {
    // The path is empty when no log is configured; then no page is kept either. A null page
    // returns here too, before the view below would read through the pointer, and leaves a file
    // from an earlier page as it was.
    std::wstring path = logSibling(L".page.html");
    if (path.empty() || !html) return;
    std::wstring_view text(html);
    // The first conversion only measures. Because the length is passed explicitly, no terminator
    // is counted and none ends up in the file. An empty page measures 0 and gives an empty file.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), size, nullptr, nullptr);
    // Mode "wb" truncates, so the file holds the latest page only, and it writes line ends
    // unchanged. If the file cannot be opened, the page is dropped without a log line.
    if (FILE* file = _wfopen(path.c_str(), L"wb")) {
        fwrite(utf8.data(), 1, utf8.size(), file);
        fclose(file);
    }
}

// Serves the handler types whose Invoke takes an HRESULT and a string. The lambda captures the
// result pointer, not the characters, so the string must outlive the delay; both callers pass
// literals.
template <class Handler>
void completeLater(Handler* handler, const wchar_t* result) {
    // The handler is optional for these calls: without one the call still succeeds and no
    // completion is scheduled.
    if (!handler) return;
    // The caller may release its handler as soon as the call returns, so this reference keeps it
    // alive until the delayed Invoke. The Release after Invoke gives it back.
    handler->AddRef();
    later(10, [handler, result] {
        handler->Invoke(S_OK, result);
        handler->Release();
    });
}

// The object itself holds no state. Registered handlers go into the shared fakeRuntime(), where
// the code that raises page events can reach them, and NavigateToString starts the anchor for the
// script's timed page events. Scripts and messages passed in are logged, not run.
class WebView final : public ComObject<WebView, ICoreWebView2> {
public:
    static constexpr const GUID& iid = IID_ICoreWebView2;
    static constexpr const char* name = "WebView";

    // Each successful call hands out a new Settings object, which is not remembered here. Two
    // calls therefore give two different pointers, unlike get_CoreWebView2, which returns the same
    // view again.
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        // Logged before the pointer check, so the call shows in the log even when it is refused.
        // For a null pointer E_POINTER wins over a failure set in the script.
        HRESULT result = logged("get_Settings", "");
        if (!settings) return E_POINTER;
        *settings = nullptr;
        // The output was set to null first, so a caller that ignores a scripted failure finds a
        // null pointer and not an old value.
        if (FAILED(result)) return result;
        *settings = new Settings;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR*) override { return unexpected("get_Source"); }
    // Only logs the address. Unlike NavigateToString it writes no page file and does not start the
    // "navigate" anchor, so script actions timed from that anchor do not begin here.
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        logLine("Navigate", escaped(uri));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
        // A wstring_view cannot be built from a null pointer, hence the test. The length counts
        // UTF-16 units, so it can differ from the size of the UTF-8 page file: a single "é" is 1
        // here and 2 bytes there.
        size_t length = html ? std::wstring_view(html).size() : 0;
        logLine("NavigateToString", "length=" + std::to_string(length));
        // The page is written before the anchor starts, so a test reacting to an action timed from
        // "navigate" finds the file already complete.
        keepPageText(html);
        startAnchor("navigate");
        return S_OK;
    }
    // Neither handler nor token is used: the handler gets no reference and is stored nowhere, so
    // this event cannot reach the program. The other unexpected add_ methods work the same way;
    // supporting one means storing its handler as add_WebMessageReceived does.
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                     EventRegistrationToken*) override {
        return unexpected("add_NavigationStarting");
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override {
        return unexpected("remove_NavigationStarting");
    }
    HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*,
                                                 EventRegistrationToken*) override {
        return unexpected("add_ContentLoading");
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override {
        return unexpected("remove_ContentLoading");
    }
    HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler*,
                                                EventRegistrationToken*) override {
        return unexpected("add_SourceChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) override {
        return unexpected("remove_SourceChanged");
    }
    HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*,
                                                 EventRegistrationToken*) override {
        return unexpected("add_HistoryChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) override {
        return unexpected("remove_HistoryChanged");
    }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                      EventRegistrationToken*) override {
        return unexpected("add_NavigationCompleted");
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override {
        return unexpected("remove_NavigationCompleted");
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                          EventRegistrationToken*) override {
        return unexpected("add_FrameNavigationStarting");
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) override {
        return unexpected("remove_FrameNavigationStarting");
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                           EventRegistrationToken*) override {
        return unexpected("add_FrameNavigationCompleted");
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) override {
        return unexpected("remove_FrameNavigationCompleted");
    }
    HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler*,
                                                      EventRegistrationToken*) override {
        return unexpected("add_ScriptDialogOpening");
    }
    HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) override {
        return unexpected("remove_ScriptDialogOpening");
    }
    // The handler is kept for later permission events. There is one slot, so the latest
    // registration is the one in effect, and registering null empties it.
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                      EventRegistrationToken* token) override {
        logLine("add_PermissionRequested", pointerText(handler));
        // The stored pointer outlives this call, so COM rules require a reference of its own.
        if (handler) handler->AddRef();
        fakeRuntime().permissionHandler = handler;
        // The token differs from the 1 that add_WebMessageReceived gives, so the two registrations
        // can be told apart. Passing no token is accepted.
        if (token) token->value = 2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) override {
        return unexpected("remove_PermissionRequested");
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler*,
                                                EventRegistrationToken*) override {
        return unexpected("add_ProcessFailed");
    }
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override {
        return unexpected("remove_ProcessFailed");
    }
    // The script text is logged and goes nowhere else; no later page receives it. The log line
    // also shows whether a completion handler was passed, with "<null>" for none.
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
        logLine("AddScriptToExecuteOnDocumentCreated", "handler=" + pointerText(handler) + " " + escaped(javaScript));
        // Every call gets this same identifier, so the program cannot use it here to distinguish
        // two added scripts.
        completeLater(handler, L"{00000000-0000-0000-0000-000000000001}");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override {
        return unexpected("RemoveScriptToExecuteOnDocumentCreated");
    }
    // The script is logged, not run. Its completion arrives after the call has returned, so a
    // program that expects the result inside the call would fail here as well.
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                            ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
        // This may throw std::bad_alloc when the script asks for it. It stands before
        // completeLater so that a throwing call takes no reference to the handler and brings no
        // completion.
        logCallOrThrow("ExecuteScript", std::string(inEventText()) + " handler=" + pointerText(handler) + " " +
                                            escaped(javaScript));
        // The result of a script is JSON text, and "null" is what a script without a value yields.
        // It is reported with S_OK whatever the script says.
        completeLater(handler, L"null");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                             ICoreWebView2CapturePreviewCompletedHandler*) override {
        return unexpected("CapturePreview");
    }
    HRESULT STDMETHODCALLTYPE Reload() override { return unexpected("Reload"); }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override { return unexpected("PostWebMessageAsJson"); }
    // Takes the same route as ExecuteScript: the call is logged, or logged and made to throw on
    // the scripted occurrence. There is no completion, so the exception or S_OK is all the program
    // gets.
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override {
        logCallOrThrow("PostWebMessageAsString", std::string(inEventText()) + " " + escaped(text));
        return S_OK;
    }
    // Works like add_PermissionRequested but with its own slot, so the two kinds of event do not
    // disturb each other. The reference taken here keeps the handler alive for the messages the
    // script sends later.
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        logLine("add_WebMessageReceived", pointerText(handler));
        if (handler) handler->AddRef();
        fakeRuntime().messageHandler = handler;
        if (token) token->value = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override {
        return unexpected("remove_WebMessageReceived");
    }
    HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR,
                                                         ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
        return unexpected("CallDevToolsProtocolMethod");
    }
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override { return unexpected("get_BrowserProcessId"); }
    HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return unexpected("get_CanGoBack"); }
    HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override { return unexpected("get_CanGoForward"); }
    HRESULT STDMETHODCALLTYPE GoBack() override { return unexpected("GoBack"); }
    HRESULT STDMETHODCALLTYPE GoForward() override { return unexpected("GoForward"); }
    HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR,
                                                               ICoreWebView2DevToolsProtocolEventReceiver**) override {
        return unexpected("GetDevToolsProtocolEventReceiver");
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return unexpected("Stop"); }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler*,
                                                     EventRegistrationToken*) override {
        return unexpected("add_NewWindowRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) override {
        return unexpected("remove_NewWindowRequested");
    }
    HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
                                                       EventRegistrationToken*) override {
        return unexpected("add_DocumentTitleChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) override {
        return unexpected("remove_DocumentTitleChanged");
    }
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override { return unexpected("get_DocumentTitle"); }
    HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override {
        return unexpected("AddHostObjectToScript");
    }
    HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override {
        return unexpected("RemoveHostObjectFromScript");
    }
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return unexpected("OpenDevToolsWindow"); }
    HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
        ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*) override {
        return unexpected("add_ContainsFullScreenElementChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken) override {
        return unexpected("remove_ContainsFullScreenElementChanged");
    }
    HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override {
        return unexpected("get_ContainsFullScreenElement");
    }
    // The filter methods further down are unexpected too, so resource requests cannot be
    // intercepted through this view.
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler*,
                                                       EventRegistrationToken*) override {
        return unexpected("add_WebResourceRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) override {
        return unexpected("remove_WebResourceRequested");
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
        return unexpected("AddWebResourceRequestedFilter");
    }
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
        return unexpected("RemoveWebResourceRequestedFilter");
    }
    HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler*,
                                                       EventRegistrationToken*) override {
        return unexpected("add_WindowCloseRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken) override {
        return unexpected("remove_WindowCloseRequested");
    }
};

// Acts on the page window that Environment creates together with this object. Window and web view
// are kept in fakeRuntime(), not in members, so the methods look them up at each call. Close is
// among the unexpected calls and leaves both in place.
class Controller final : public ComObject<Controller, ICoreWebView2Controller> {
public:
    static constexpr const GUID& iid = IID_ICoreWebView2Controller;
    static constexpr const char* name = "Controller";

    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL*) override { return unexpected("get_IsVisible"); }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL) override { return unexpected("put_IsVisible"); }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT*) override { return unexpected("get_Bounds"); }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        // The log keeps the edges as the program passed them, while MoveWindow below takes a size.
        // Bounds of 10 20 810 620 are logged so, and move the page to 10, 20 with width 800 and
        // height 600.
        logLine("put_Bounds", rectText(bounds));
        HWND page = fakeRuntime().page;
        // Without a page window the call still succeeds and only the log shows it. The final TRUE
        // asks for a repaint after the move.
        if (page) MoveWindow(page, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) override { return unexpected("get_ZoomFactor"); }
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override { return unexpected("put_ZoomFactor"); }
    HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
                                                    EventRegistrationToken*) override {
        return unexpected("add_ZoomFactorChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override {
        return unexpected("remove_ZoomFactorChanged");
    }
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override {
        return unexpected("SetBoundsAndZoomFactor");
    }
    // The reason is logged as its enum number and does not change what happens. S_OK is returned
    // whether or not there is a page to focus.
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
        logLine("MoveFocus", std::to_string(int(reason)));
        // The page takes the keyboard focus, as the real view's window does.
        if (HWND page = fakeRuntime().page) SetFocus(page);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                     EventRegistrationToken*) override {
        return unexpected("add_MoveFocusRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override {
        return unexpected("remove_MoveFocusRequested");
    }
    HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
        return unexpected("add_GotFocus");
    }
    HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override { return unexpected("remove_GotFocus"); }
    HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
        return unexpected("add_LostFocus");
    }
    HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override { return unexpected("remove_LostFocus"); }
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler*,
                                                        EventRegistrationToken*) override {
        return unexpected("add_AcceleratorKeyPressed");
    }
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override {
        return unexpected("remove_AcceleratorKeyPressed");
    }
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND*) override { return unexpected("get_ParentWindow"); }
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override { return unexpected("put_ParentWindow"); }
    // The page needs no adjustment when the parent moves, so logging is all there is to do.
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        logLine("NotifyParentWindowPositionChanged");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override { return unexpected("Close"); }
    // A null output pointer is refused before anything is created, so such a call leaves the
    // runtime as it was.
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override {
        logLine("get_CoreWebView2");
        if (!coreWebView2) return E_POINTER;
        FakeRuntime& runtime = fakeRuntime();
        // The view is created on the first request and then reused. Handlers registered through
        // one returned pointer therefore belong to the same view as any pointer fetched later.
        if (!runtime.webView) runtime.webView = new WebView;
        // By COM rules the caller owns the reference it receives and will release it. The cached
        // pointer must survive that, so each caller gets an additional one.
        runtime.webView->AddRef();
        *coreWebView2 = runtime.webView;
        return S_OK;
    }
};

// Its one working method is the controller request. That records the parent, starts the "parent"
// anchor and returns; later the scheduled part creates controller and page, calls the handler and
// starts "ready".
class Environment final : public ComObject<Environment, ICoreWebView2Environment> {
public:
    static constexpr const GUID& iid = IID_ICoreWebView2Environment;
    static constexpr const char* name = "Environment";

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        // Logged before the checks, so a request without a handler or one refused by the script
        // still leaves its line. The refusal code itself is not added to it.
        logLine("CreateCoreWebView2Controller", "hwnd=" + pointerText(parent) + " handler=" + pointerText(handler));
        if (!handler) return E_POINTER;
        // A refused request brings no completion at all.
        const HRESULT refusal = script().resultOf("CreateCoreWebView2Controller");
        // Leaving here means the parent is not recorded, the handler gets no reference and the
        // "parent" anchor does not start, so script actions timed from it stay out as well.
        if (FAILED(refusal)) return refusal;
        fakeRuntime().parent = parent;
        // The handler must survive until the delayed part has called it; the Release after Invoke
        // ends this hold.
        handler->AddRef();
        // The anchor counts from the request, not from its completion. With the default controller
        // delay of 30 ms, an action "at parent+10" is due before the controller exists, and one
        // "at parent+50" after it.
        startAnchor("parent");
        later(script().controllerDelayMs, [parent, handler] {
            // This is the completion's result, separate from the refusal above: a "controller"
            // line lets the request succeed and its completion fail. A failure set there is kept
            // even when the window is gone, because E_ABORT only replaces a success.
            HRESULT result = script().controllerResult;
            // The real runtime aborts when the parent window has gone meanwhile.
            if (!IsWindow(parent) && SUCCEEDED(result)) result = E_ABORT;
            FakeRuntime& runtime = fakeRuntime();
            // Controller and page are made once. A later successful request passes the same
            // controller to its handler, and the page stays with the parent of the first.
            if (SUCCEEDED(result) && !runtime.controller) {
                runtime.controller = new Controller;
                // The page must exist before Invoke, since the handler may call put_Bounds or
                // MoveFocus at once, and both skip their window work when there is no page.
                runtime.page = makePageWindow(parent);
            }
            // This line and "returned" enclose the handler, so calls the program makes inside it
            // appear between them in the log. A missing second line shows that the handler did not
            // return normally.
            logLine("invoke ControllerCompleted", hresultText(result));
            // A failure comes with a null controller. On success the pointer is only lent for the
            // call: by COM rules a handler that keeps it must add its own reference.
            handler->Invoke(result, SUCCEEDED(result) ? runtime.controller : nullptr);
            logLine("returned ControllerCompleted");
            handler->Release();
            // Started after the handler has returned, so actions timed from "ready" find the
            // program's setup in that handler done. A failed completion does not start it.
            if (SUCCEEDED(result)) startAnchor("ready");
        });
        // S_OK only means that the request was accepted; the outcome comes through the handler.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
                                                        ICoreWebView2WebResourceResponse**) override {
        return unexpected("CreateWebResourceResponse");
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override {
        return unexpected("get_BrowserVersionString");
    }
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                             EventRegistrationToken*) override {
        return unexpected("add_NewBrowserVersionAvailable");
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
        return unexpected("remove_NewBrowserVersionAvailable");
    }
};

}  // namespace

// The environment is created on first use and shared from then on. No reference is added for the
// caller, unlike in get_CoreWebView2, so whoever hands the pointer on or keeps it must add one.
ICoreWebView2Environment* makeEnvironment() {
    FakeRuntime& runtime = fakeRuntime();
    if (!runtime.environment) runtime.environment = new Environment;
    return runtime.environment;
}
