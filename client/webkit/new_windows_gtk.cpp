#include "client/webkit/new_windows_gtk.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "client/webkit/downloads_gtk.h"
#include "client/webkit/view_behaviours_gtk.h"

namespace {

// Window features smaller or larger than this are clamped, as browsers do.
const int smallestSide = 100;
const int defaultWidth = 1024;
const int defaultHeight = 768;

struct Popup {
    GtkWindow* window = nullptr;
    GtkWindow* openerWindow = nullptr;  // weak: null once that window is gone
    bool committed = false;             // a page has been shown
    bool closing = false;
};

const char popupKey[] = "korvane-popup";
const char openingGestureKey[] = "korvane-opening-gesture";

Popup* popupOf(WebKitWebView* view) { return static_cast<Popup*>(g_object_get_data(G_OBJECT(view), popupKey)); }

void onTitle(WebKitWebView* view, GParamSpec*, gpointer data) {
    const char* title = webkit_web_view_get_title(view);
    if (title == nullptr || *title == '\0') title = webkit_web_view_get_uri(view);
    gtk_window_set_title(static_cast<Popup*>(data)->window, title != nullptr ? title : "");
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Popup*>(data)->committed = true;
}

int clamped(int value, int most) { return std::clamp(value, smallestSide, std::max(smallestSide, most)); }

// Sized and placed from the page's window features when it gave them; shown only now, as WebKit asks.
void onReadyToShow(WebKitWebView* view, gpointer data) {
    GtkWindow* window = static_cast<Popup*>(data)->window;
    GdkRectangle features = {0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &features);
    GdkRectangle screen = {0, 0, 1920, 1080};
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (monitor == nullptr) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &screen);
    const int width = features.width > 0 ? clamped(features.width, screen.width) : defaultWidth;
    const int height = features.height > 0 ? clamped(features.height, screen.height) : defaultHeight;
    gtk_window_set_default_size(window, width, height);
    if (features.x != 0 || features.y != 0) {
        gtk_window_move(window, std::clamp(features.x, screen.x, screen.x + std::max(0, screen.width - width)),
                        std::clamp(features.y, screen.y, screen.y + std::max(0, screen.height - height)));
    } else {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    gtk_widget_show_all(GTK_WIDGET(window));
    gtk_widget_grab_focus(GTK_WIDGET(view));
}

// The page's own window.close(): a window a script opened may close itself.
void onClose(WebKitWebView*, gpointer data) { gtk_widget_destroy(GTK_WIDGET(static_cast<Popup*>(data)->window)); }

void deletePopup(gpointer data) {
    auto* popup = static_cast<Popup*>(data);
    if (popup->openerWindow != nullptr) {
        g_object_remove_weak_pointer(G_OBJECT(popup->openerWindow), reinterpret_cast<gpointer*>(&popup->openerWindow));
    }
    delete popup;
}

// No browser menu, as in the main view, unless the developer settings are on.
gboolean onContextMenu(WebKitWebView* view, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)) ? FALSE : TRUE;
}

// A view of the opener's web context and settings in a window of its own,
// hidden until it has something to show. Its user content manager is its own:
// the page bridge belongs to the main view alone.
WebKitWebView* newWindowView(WebKitWebView* opener, bool related, WebKitNavigationAction* action) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(
        related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
                               webkit_web_view_get_settings(opener), "user-content-manager", content, nullptr)
                : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_view_get_context(opener), "settings",
                               webkit_web_view_get_settings(opener), "user-content-manager", content, nullptr));
    g_object_unref(content);

    auto* popup = new Popup;
    popup->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    g_object_set_data_full(G_OBJECT(view), popupKey, popup, deletePopup);
    gtk_container_add(GTK_CONTAINER(popup->window), GTK_WIDGET(view));
    GtkWindow* openerWindow = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(opener)));
    if (gtk_widget_is_toplevel(GTK_WIDGET(openerWindow))) {
        popup->openerWindow = openerWindow;
        g_object_add_weak_pointer(G_OBJECT(openerWindow), reinterpret_cast<gpointer*>(&popup->openerWindow));
        GList* icons = gtk_window_get_icon_list(openerWindow);
        gtk_window_set_icon_list(popup->window, icons);
        g_list_free(icons);
    }
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    gtk_window_set_title(popup->window, address != nullptr ? address : "");

    g_signal_connect(view, "notify::title", G_CALLBACK(onTitle), popup);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), popup);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(onReadyToShow), popup);
    g_signal_connect(view, "close", G_CALLBACK(onClose), popup);
    g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
    noteUserGesture(view, webkit_navigation_action_is_user_gesture(action));
    attachViewBehaviours(view, popup->window);
    return view;
}

// The view's first navigation is the link's, though loaded by the client: it
// counts as the user's when the click was (a link to a file saves it unasked).
// Runs after the view's own record of gestures, and once.
void keepOpeningGesture(WebKitWebView* view, bool userGesture) {
    auto* handler = new gulong(0);
    *handler = g_signal_connect_data(
        view, "decide-policy",
        G_CALLBACK(+[](WebKitWebView* view, WebKitPolicyDecision*, WebKitPolicyDecisionType type, gpointer data) {
            if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
            auto* handler = static_cast<gulong*>(data);
            noteUserGesture(view, g_object_get_data(G_OBJECT(view), openingGestureKey) != nullptr);
            g_signal_handler_disconnect(view, *handler);
            return FALSE;
        }),
        handler, [](gpointer data, GClosure*) { delete static_cast<gulong*>(data); }, G_CONNECT_DEFAULT);
    g_object_set_data(G_OBJECT(view), openingGestureKey, userGesture ? GINT_TO_POINTER(1) : nullptr);
}

// A link's window has no opener in any browser (target=_blank implies
// noopener), nor has a form's; a form sent with GET is its address alone, so
// the client can load it again itself. A form sent with POST keeps its body
// only in the view WebKit loads it into.
bool opensWithoutOpener(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return true;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: {
        const char* method = webkit_uri_request_get_http_method(webkit_navigation_action_get_request(action));
        return method == nullptr || g_ascii_strcasecmp(method, "GET") == 0;
    }
    default:
        return false;
    }
}

// window.open() and a form sent with POST get a view related to the opener:
// WebKit loads the request into it, and window.opener works (so a sign-in
// popup can post back). WebKit gives such a view the opener's page scripts
// whatever its own user content manager holds, so a link or a GET form opens
// in a view of its own instead, unrelated, that loads the address itself.
GtkWidget* onCreate(WebKitWebView* opener, WebKitNavigationAction* action, gpointer) {
    if (!opensWithoutOpener(action)) return GTK_WIDGET(newWindowView(opener, true, action));
    WebKitWebView* view = newWindowView(opener, false, action);
    keepOpeningGesture(view, webkit_navigation_action_is_user_gesture(action));
    webkit_web_view_load_request(view, webkit_navigation_action_get_request(action));
    onReadyToShow(view, popupOf(view));
    return nullptr;
}

}  // namespace

void openNewWindows(WebKitWebView* view) { g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr); }

// On a later turn of the loop: the view is still inside the signal that asked.
GtkWindow* closeBlankPopup(WebKitWebView* view) {
    Popup* popup = view != nullptr ? popupOf(view) : nullptr;
    if (popup == nullptr || popup->committed || popup->closing) return nullptr;
    popup->closing = true;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer window) {
            gtk_widget_destroy(GTK_WIDGET(window));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(popup->window), g_object_unref);
    return popup->openerWindow;
}

// window.top.opener may be read across origins, so a frame of a popup's page sees it too.
std::string mainWindowOnly(const char* script) { return std::string("if(window.top.opener===null){") + script + "}"; }
