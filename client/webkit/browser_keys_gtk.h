#pragma once
// The browser's keys and mouse buttons on a WebKitGTK view in its window.

#include <webkit2/webkit2.h>

// F5 and Ctrl+R reload (with Shift, past the cache), Ctrl+plus, Ctrl+minus
// and Ctrl+0 zoom, Ctrl+F finds, Ctrl+P prints: each only when the page
// leaves the key alone. Alt+Left and Alt+Right, the Back and Forward keys and
// the mouse's buttons 8 and 9 go back and forward before the page sees them.
void attachBrowserKeys(WebKitWebView* view, GtkWindow* window);
