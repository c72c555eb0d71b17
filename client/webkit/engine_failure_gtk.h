#pragma once
// A WebKitGTK view whose web process ends unexpectedly: one diagnostic line,
// then the page again, or the error page when it keeps ending.

#include <webkit2/webkit2.h>

void attachEngineFailure(WebKitWebView* view);
