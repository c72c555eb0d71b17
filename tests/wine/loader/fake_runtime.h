#pragma once
// What the fake EmbeddedBrowserWebView.dll saw of its last call.

#include "client/webview2/webview2_win32.h"

struct FakeRuntimeCall {
    int calls = 0;
    bool checkRunningInstance = false;
    int runtimeType = -1;
    wchar_t userDataFolder[MAX_PATH] = {};
    IUnknown* options = nullptr;
    void* handler = nullptr;
    // The options as the runtime would read them during the call.
    HRESULT askedForUnknown = E_FAIL;
    HRESULT askedForOptions = E_FAIL;
    HRESULT askedForOther = S_OK;
    bool otherLeftNull = false;
    wchar_t targetCompatibleBrowserVersion[64] = {};
    wchar_t additionalBrowserArguments[64] = {};
    wchar_t language[64] = {};
    BOOL allowSingleSignOn = -1;
    // What the export returns.
    HRESULT result = S_OK;
};

using FakeRuntimeRecordFunction = FakeRuntimeCall* (*)();
