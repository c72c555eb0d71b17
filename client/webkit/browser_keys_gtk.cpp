#include "client/webkit/browser_keys_gtk.h"

#include <string_view>

#include "client/webkit/error_page_gtk.h"
#include "client/webkit/find_bar_gtk.h"
#include "client/webkit/print_gtk.h"
#include "client/webkit/zoom_gtk.h"

namespace {

const char keysKey[] = "korvane-browser-keys";

struct Keys {
    WebKitWebView* view;
    GtkWindow* window;
};

// The handlers are given the view, which owns its keys' record.
const Keys& keysOf(gpointer view) { return *static_cast<Keys*>(g_object_get_data(G_OBJECT(view), keysKey)); }

const guint modifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK;

bool isWebPage(const char* uri) {
    if (uri == nullptr) return false;
    const std::string_view address(uri);
    return address.starts_with("http://") || address.starts_with("https://");
}

// Only to pages of the site: the intro, shown from a string, is never gone back to.
void go(WebKitWebView* view, bool forward) {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
    WebKitBackForwardListItem* item =
        forward ? webkit_back_forward_list_get_forward_item(list) : webkit_back_forward_list_get_back_item(list);
    if (item == nullptr || !isWebPage(webkit_back_forward_list_item_get_uri(item))) return;
    if (forward)
        webkit_web_view_go_forward(view);
    else
        webkit_web_view_go_back(view);
}

// Before the page: WebKit takes Alt+Left and Alt+Right for itself (it reports
// every arrow key as handled), so the page never leaves them to the client.
gboolean onKeyBeforePage(GtkWidget*, GdkEventKey* event, gpointer data) {
    const Keys& keys = keysOf(data);
    const guint held = event->state & modifiers;
    switch (event->keyval) {
    case GDK_KEY_Back:
        go(keys.view, false);
        return TRUE;
    case GDK_KEY_Forward:
        go(keys.view, true);
        return TRUE;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        if (held != GDK_MOD1_MASK) return FALSE;
        go(keys.view, false);
        return TRUE;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        if (held != GDK_MOD1_MASK) return FALSE;
        go(keys.view, true);
        return TRUE;
    default:
        return FALSE;
    }
}

// After the page: WebKit hands a key back to the window only when the page
// did not take it (preventDefault), so a page's own Ctrl+F or Ctrl+P wins.
gboolean onKeyAfterPage(GtkWidget*, GdkEventKey* event, gpointer data) {
    const Keys& keys = keysOf(data);
    const guint held = event->state & modifiers;
    const bool control = held == GDK_CONTROL_MASK;
    const bool controlShift = held == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    // Letters by their keyval in either case, so Caps Lock does not change them.
    const guint key = gdk_keyval_to_lower(event->keyval);
    if (key == GDK_KEY_F5 && (held == 0 || held == GDK_SHIFT_MASK)) {
        reloadPage(keys.view, held == GDK_SHIFT_MASK);
    } else if (key == GDK_KEY_r && (control || controlShift)) {
        reloadPage(keys.view, controlShift);
    } else if ((key == GDK_KEY_plus || key == GDK_KEY_equal || key == GDK_KEY_KP_Add) && (control || controlShift)) {
        changeZoom(keys.view, 1);
    } else if ((key == GDK_KEY_minus || key == GDK_KEY_underscore || key == GDK_KEY_KP_Subtract) &&
               (control || controlShift)) {
        changeZoom(keys.view, -1);
    } else if ((key == GDK_KEY_0 || key == GDK_KEY_KP_0 || key == GDK_KEY_KP_Insert) && control) {
        changeZoom(keys.view, 0);
    } else if (key == GDK_KEY_f && control) {
        openFindBar(keys.view);
    } else if ((key == GDK_KEY_F3 && (held == 0 || held == GDK_SHIFT_MASK)) ||
               (key == GDK_KEY_g && (control || controlShift))) {
        findAgain(keys.view, (held & GDK_SHIFT_MASK) != 0);
    } else if (key == GDK_KEY_p && control) {
        printPage(keys.view, keys.window);
    } else {
        return FALSE;
    }
    return TRUE;
}

// The mouse's back and forward buttons, before the page.
gboolean onButton(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->type != GDK_BUTTON_PRESS || (event->button != 8 && event->button != 9)) return FALSE;
    go(keysOf(data).view, event->button == 9);
    return TRUE;
}

}  // namespace

void attachBrowserKeys(WebKitWebView* view, GtkWindow* window) {
    auto* keys = new Keys{view, window};
    g_object_set_data_full(G_OBJECT(view), keysKey, keys, [](gpointer keys) { delete static_cast<Keys*>(keys); });
    // On the window, which sees each key first and again when the page leaves it;
    // tied to the view, so the handlers go with it.
    g_signal_connect_object(window, "key-press-event", G_CALLBACK(onKeyBeforePage), view, GConnectFlags(0));
    g_signal_connect_object(window, "key-press-event", G_CALLBACK(onKeyAfterPage), view, G_CONNECT_AFTER);
    g_signal_connect(view, "button-press-event", G_CALLBACK(onButton), view);
}
