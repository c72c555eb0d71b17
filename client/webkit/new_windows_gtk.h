#pragma once
// Links with a target, forms with a target and window.open(): each opens a
// top-level window of its own, related to the view that asked for it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

// New windows asked for by `view`'s pages get a window with the same web
// context and settings, but no page bridge: a user content manager of their own.
void openNewWindows(WebKitWebView* view);

// Closes the window of a popup that has shown nothing yet, as when its address
// turned into a download or belongs to another program, and returns its
// opener's window (null when that is gone); any other view is left alone, and null returned.
GtkWindow* closeBlankPopup(WebKitWebView* view);

// `script` made to do nothing in the documents of a window a script opened.
// WebKit gives a window.open() popup the opener's page scripts, whatever user
// content manager its view has; such a window has an opener, the main one never.
std::string mainWindowOnly(const char* script);
