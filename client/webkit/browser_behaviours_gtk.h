#pragma once
// What makes a WebKitGTK view a browser for the user: the browser's keys and
// mouse buttons, page zoom kept per site, the find bar, printing, the
// client's own error page and recovery when the web process ends.

#include <webkit2/webkit2.h>

// Call once, when `view` is in `window` (directly or inside any container).
void attachBrowserBehaviours(WebKitWebView* view, GtkWindow* window);
