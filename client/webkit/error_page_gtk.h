#pragma once
// The client's error page in a WebKitGTK view: shown instead of WebKit's own
// for a load that fails, loaded again by "Try again", by the reload keys and
// by itself when the network comes back.

#include <webkit2/webkit2.h>

#include <string>

#include "client/webkit/load_failure.h"

// Shows the error page for failed loads in `view` from now on.
void attachErrorPage(WebKitWebView* view);

// Shows the page for `kind` as the document of `uri`, so the history keeps
// its place and Back leaves it as from the page itself.
void showErrorPage(WebKitWebView* view, FailureKind kind, const std::string& uri);

// The reload keys: the page again, or, on the error page, the page that failed.
void reloadPage(WebKitWebView* view, bool bypassCache);
