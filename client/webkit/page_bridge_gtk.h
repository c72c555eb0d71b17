#pragma once
// The page bridge on WebKitGTK: what pages see of window.chrome.webview, and
// the host's answers to the top-level document's messages.

#include <webkit2/webkit2.h>

#include <functional>

#include "client/window/task_queue.h"

// Adds the document script (every document), the window.chrome.webview stand-in
// and its relay (the top-level document only) to the view's content manager,
// and answers the messages that come through the relay; replies are run
// through `postTask`. Call before the view's first load; lives as long as the process.
void connectPageBridge(WebKitWebView* view, std::function<void(Task)> postTask);
