#pragma once
// The built-in WebView2 loader: needs no WebView2Loader.dll. It finds an
// installed WebView2 Runtime itself (registry and install folders, see
// runtime_search.h), loads the runtime's EmbeddedBrowserWebView.dll and asks
// it for the environment.

#include "client/webview2/webview2_win32.h"

// Same contract as WebView2Loader.dll's CreateCoreWebView2EnvironmentWithOptions.
// With no usable runtime it returns 0x80070002 at once and never calls the
// handler; otherwise it returns the runtime's HRESULT unchanged.
HRESULT STDAPICALLTYPE builtinCreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
