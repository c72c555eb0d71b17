#pragma once
// The WebKitGTK browser view that fills the main window.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "client/window/task_queue.h"

struct BrowserViewSettings {
    std::string profileFolder;  // website data, cookies among them
    std::string cacheFolder;
    bool developerSwitch = false;              // context menu and developer tools
    std::function<void(Task)> postTask;        // the page bridge answers through it
};

// A view on a web context of its own: the profile folders, the web process
// sandbox, cookies kept in SQLite, the document script in every document and
// the page bridge. Lives until the process ends.
WebKitWebView* createBrowserView(const BrowserViewSettings& settings);

// The intro page's background colour, which the window and the view show until its first frame.
GdkRGBA introBackgroundRGBA();

// Starts loading `html` as the view's document and returns at once.
void showPageText(WebKitWebView* view, const std::string& html);
