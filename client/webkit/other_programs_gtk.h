#pragma once
// Addresses the view cannot show (mailto:, tel:, magnet:, ...) go to the
// desktop's program for their scheme, once the user agrees in a dialog.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Every navigation of `view` to such an address leaves the page as it is and
// asks, in a dialog transient for `window`; file: addresses are refused.
void handOtherSchemesOn(WebKitWebView* view, GtkWindow* window);
