#include "client/webkit/desktop_notifications_gtk.h"

#include <map>

#include "client/webkit/notification_signals.h"

namespace {

const char serviceName[] = "org.freedesktop.Notifications";
const char servicePath[] = "/org/freedesktop/Notifications";
const char appName[] = "Korvane Client";
const char appIcon[] = "korvane-client";  // the installed icon's name, as in the desktop entry

struct Shown {
    WebKitNotification* notification = nullptr;  // a reference of ours
    GtkWindow* window = nullptr;                 // cleared by GObject when the window goes
    guint32 id = 0;                              // the service's, once it answered
    bool closedByPage = false;
};

struct Service {
    bool tried = false;
    GDBusConnection* bus = nullptr;
    std::map<guint32, Shown*> byId;
    int unanswered = 0;              // Notify calls whose answer has not been handled
    EarlyNotificationSignals early;  // signals that came meanwhile
};

Service& service() {
    static Service kept;
    return kept;
}

void forget(Shown* shown) {
    if (shown->id != 0) service().byId.erase(shown->id);
    g_signal_handlers_disconnect_by_data(shown->notification, shown);
    g_object_unref(shown->notification);
    if (shown->window != nullptr) {
        g_object_remove_weak_pointer(G_OBJECT(shown->window), reinterpret_cast<gpointer*>(&shown->window));
    }
    delete shown;
}

void closeOnDesktop(guint32 id) {
    g_dbus_connection_call(service().bus, serviceName, servicePath, serviceName, "CloseNotification",
                           g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void clickedOnDesktop(Shown* shown) {
    if (shown->window != nullptr) gtk_window_present(shown->window);
    webkit_notification_clicked(shown->notification);
}

// Gone from the desktop: the page hears its close event.
void closedOnDesktop(Shown* shown) {
    WebKitNotification* notification = WEBKIT_NOTIFICATION(g_object_ref(shown->notification));
    forget(shown);
    webkit_notification_close(notification);
    g_object_unref(notification);
}

void deliver(Shown* shown, NotificationEvent event) {
    if (event == NotificationEvent::Clicked) {
        clickedOnDesktop(shown);
    } else {
        closedOnDesktop(shown);
    }
}

void onServiceSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                     GVariant* parameters, gpointer) {
    guint32 id = 0;
    NotificationEvent event = NotificationEvent::Clicked;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        const gchar* action = "";
        g_variant_get(parameters, "(u&s)", &id, &action);
        if (g_strcmp0(action, "default") != 0) return;
        event = NotificationEvent::Clicked;
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        g_variant_get(parameters, "(uu)", &id, nullptr);
        event = NotificationEvent::Closed;
    } else {
        return;
    }
    Service& kept = service();
    const auto found = kept.byId.find(id);
    if (found != kept.byId.end()) {
        deliver(found->second, event);
    } else if (kept.unanswered > 0) {
        kept.early.keep(id, event);  // perhaps about the notification whose number is on its way
    }
}

GDBusConnection* bus() {
    Service& kept = service();
    if (kept.tried) return kept.bus;
    kept.tried = true;
    kept.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (kept.bus == nullptr) return nullptr;
    g_dbus_connection_signal_subscribe(kept.bus, serviceName, serviceName, nullptr, servicePath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, onServiceSignal, nullptr, nullptr);
    return kept.bus;
}

void onNotified(GObject* source, GAsyncResult* result, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    Service& kept = service();
    --kept.unanswered;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    guint32 id = 0;
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
    }
    const std::vector<NotificationEvent> early = kept.early.take(id);
    if (kept.unanswered == 0) kept.early.clear();
    if (reply == nullptr) {  // no service: nothing shows
        forget(shown);
        return;
    }
    if (shown->closedByPage) {
        closeOnDesktop(id);
        forget(shown);
        return;
    }
    shown->id = id;
    kept.byId[id] = shown;
    for (NotificationEvent event : early) {
        const auto found = kept.byId.find(id);
        if (found == kept.byId.end()) break;  // closed meanwhile
        deliver(found->second, event);
    }
}

void onClosedByPage(WebKitNotification*, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    if (shown->id == 0) {  // the service has not answered yet
        shown->closedByPage = true;
        return;
    }
    closeOnDesktop(shown->id);
    forget(shown);
}

gboolean onShowNotification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
    GDBusConnection* connection = bus();
    if (connection == nullptr) return TRUE;  // WebKit's own way would fail the same

    auto* shown = new Shown;
    shown->notification = WEBKIT_NOTIFICATION(g_object_ref(notification));
    shown->window = static_cast<GtkWindow*>(data);
    g_object_add_weak_pointer(G_OBJECT(shown->window), reinterpret_cast<gpointer*>(&shown->window));
    g_signal_connect(notification, "closed", G_CALLBACK(onClosedByPage), shown);

    const char* actions[] = {"default", "Open", nullptr};
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(appIcon));
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    g_dbus_connection_call(connection, serviceName, servicePath, serviceName, "Notify",
                           g_variant_new("(susss^asa{sv}i)", appName, 0u, appIcon, title != nullptr ? title : "",
                                         body != nullptr ? body : "", actions, &hints, -1),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, onNotified, shown);
    ++service().unanswered;
    return TRUE;
}

}  // namespace

void showDesktopNotifications(WebKitWebView* view, GtkWindow* window) {
    g_signal_connect(view, "show-notification", G_CALLBACK(onShowNotification), window);
}
