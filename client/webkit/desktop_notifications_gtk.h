#pragma once
// Sites' notifications as desktop notifications of the client's own making,
// through the freedesktop notification service on the session bus, with the
// client's name and icon. Without a bus or a service nothing shows and nothing fails.

#include <webkit2/webkit2.h>

// The view's notifications; clicking one brings `window` to the front and
// fires the page's onclick; the page closing it closes it on the desktop. A
// notification with listeners lives until it closes, held or not by the page.
void showDesktopNotifications(WebKitWebView* view, GtkWindow* window);
