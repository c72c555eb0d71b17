// Stands in for WebView2Loader.dll in the disk search. Built twice: with the
// export, and (FAKE_LOADER_WITHOUT_EXPORT) without it.

#include "client/webview2/webview2_win32.h"

#ifndef FAKE_LOADER_WITHOUT_EXPORT
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) {
    return E_NOTIMPL;
}
#else
extern "C" __declspec(dllexport) int fakeLoaderUnrelatedExport() {
    return 0;
}
#endif
