#pragma once
// The WebView2 browser view that fills the main window's client area.

#include <windows.h>

#include <functional>
#include <string>

#include "client/window/task_queue.h"

struct ICoreWebView2Environment;
struct ICoreWebView2Controller;
struct ICoreWebView2;

enum class AttachResult {
    Ready,       // the view exists, its script is added
    Failed,      // no loader, or the loader refused to create the environment
    WindowGone,  // the window was closed while the view was being created
};

class BrowserView {
public:
    // `postTask` queues work for the UI thread's loop; the page bridge answers through it.
    BrowserView(std::string profileFolder, std::function<void(Task)> postTask);
    BrowserView(const BrowserView&) = delete;
    BrowserView& operator=(const BrowserView&) = delete;

    // Creates the environment and the controller, pumping the thread's messages
    // until both exist (or the window is closed), then adds the document script.
    AttachResult attach(HWND parent);

    void fit();
    void parentMoved();
    void takeFocus();
    void parentDestroyed();
    // Ends the process with status 1 when the settings cannot be applied.
    void applySettings(bool developerSwitch);
    void showPageText(const std::string& html);
    void runScript(const std::string& script);

    // WebView2 callbacks; public for the small handler objects in browser_view_win32.cpp.
    HRESULT environmentCreated(HRESULT result, ICoreWebView2Environment* environment);
    HRESULT controllerCreated(HRESULT result, ICoreWebView2Controller* controller);
    // A page's message: decoded, answered and echoed. Nothing it does escapes as an exception.
    void pageMessage(const wchar_t* text) noexcept;

private:
    struct Handlers;
    // An environment completion that came from inside the creating call.
    struct EarlyCompletion {
        bool arrived = false;
        HRESULT result = S_OK;
        ICoreWebView2Environment* environment = nullptr;
    };

    void answer(const wchar_t* text);
    void useEnvironment(HRESULT result, ICoreWebView2Environment* environment);
    bool parentGone() const;
    void endWait(AttachResult result);

    std::string profileFolder_;
    std::function<void(Task)> postTask_;
    Handlers* handlers_;
    HWND parent_ = nullptr;
    ICoreWebView2Environment* environment_ = nullptr;
    ICoreWebView2Controller* controller_ = nullptr;
    ICoreWebView2* webView_ = nullptr;
    bool ready_ = false;
    bool focusPending_ = false;
    bool insideCreatingCall_ = false;
    EarlyCompletion early_;
    bool waiting_ = false;      // inside attach's wait; completions outside it are stale
    bool parentGone_ = false;
    AttachResult waitResult_ = AttachResult::Ready;
};
