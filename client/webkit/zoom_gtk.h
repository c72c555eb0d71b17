#pragma once
// Page zoom in a WebKitGTK view, kept per site in the profile across restarts.

#include <webkit2/webkit2.h>

// Gives each page of `view` its site's zoom when it commits.
void attachZoom(WebKitWebView* view);

// One step in (direction > 0) or out (< 0), or back to 100 % (0), kept for the page's site.
void changeZoom(WebKitWebView* view, int direction);
