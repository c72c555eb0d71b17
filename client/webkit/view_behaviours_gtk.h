#pragma once
// The browser behaviours every view of the client has: the main window's and each popup's.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Attaches them to `view`, shown in `window`: pages opening new windows, addresses
// for other programs, and the record of the user's clicks and keys that decides
// whether a download is asked about first.
void attachViewBehaviours(WebKitWebView* view, GtkWindow* window);
