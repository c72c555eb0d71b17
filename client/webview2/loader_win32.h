#pragma once
// Finding the WebView2 loader: WebView2Loader.dll on disk when there is one,
// otherwise the built-in loader that needs no file.

#include <string>

#include "client/webview2/webview2_win32.h"

struct WebView2Loader {
    CreateCoreWebView2EnvironmentWithOptionsFunction create = nullptr;  // null when no loader could be had
    std::string error;  // why not, when create is null
};

// Looked up once per process; later calls return the same record.
const WebView2Loader& findWebView2Loader();
