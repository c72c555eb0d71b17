#pragma once
// Downloads: saved in the user's Downloads folder under a safe, unused name,
// and shown in a bar below the main view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// The main view with the downloads bar below it, for the window to hold. Every
// download of the view's web context (its popups' too) shows in this bar; one
// the user did not start is asked about first, in a dialog transient for `window`.
GtkWidget* viewWithDownloadsBar(WebKitWebView* view, GtkWindow* window);

// Keeps track of whether `view`'s latest navigation came from the user's click or key.
void recordUserGestures(WebKitWebView* view);

// Sets that record by hand, for a view whose first navigation was decided in
// another view (a popup: the request that opened it).
void noteUserGesture(WebKitWebView* view, bool started);
