#pragma once
// Ctrl+P: the print dialog for the page, transient for its window.

#include <webkit2/webkit2.h>

// Opens the dialog on a later turn of the loop, outside the key's own event.
void printPage(WebKitWebView* view, GtkWindow* window);
