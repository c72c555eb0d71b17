#pragma once
// The stand-in's one fake browser: its objects, the program's event handlers,
// and how completions and page events reach the program later through the
// thread's message loop, as the real runtime's do.

#include "client/webview2/webview2_win32.h"

#include <functional>
#include <string>

struct FakeRuntime {
    HWND parent = nullptr;
    HWND page = nullptr;  // the view's child window, as the real runtime makes one
    ICoreWebView2Environment* environment = nullptr;
    ICoreWebView2Controller* controller = nullptr;
    ICoreWebView2* webView = nullptr;
    ICoreWebView2WebMessageReceivedEventHandler* messageHandler = nullptr;
    ICoreWebView2PermissionRequestedEventHandler* permissionHandler = nullptr;
    bool inEvent = false;  // a page event handler of the program is running
};

FakeRuntime& fakeRuntime();

// The environment handed to the program; creates the other objects with it.
ICoreWebView2Environment* makeEnvironment();

// Runs `work` after `delayMs` from whatever message loop the thread runs
// (a thread timer: any GetMessage/DispatchMessage loop delivers it).
void later(int delayMs, std::function<void()> work);

// Page events. A null text is a message that is not a string.
void deliverMessage(const std::wstring* text);
void deliverPermission(int kind);

// Delivers the messages listed in the file at `path` (burst.cpp), then starts the anchor "burst".
void startBurst(const std::string& path);

// The page's child window inside the parent, made with the controller.
HWND makePageWindow(HWND parent);

// Where the keyboard focus is: "page", "window" (the parent), "none" or "other".
const char* focusText();

// Schedules the script's actions tied to `anchor`.
void startAnchor(const char* anchor);

// "0" or "1" for the log.
inline const char* inEventText() { return fakeRuntime().inEvent ? "inEvent=1" : "inEvent=0"; }
