#include "client/webkit/desktop_notifications_gtk.h"

#include <map>
#include <string>

#include "client/webkit/notification_signals.h"
#include "client/webkit/user_scripts_gtk.h"

namespace {

const char serviceName[] = "org.freedesktop.Notifications";
const char servicePath[] = "/org/freedesktop/Notifications";
const char appName[] = "Korvane Client";
const char appIcon[] = "korvane-client";  // the installed icon's name, as in the desktop entry

// WebKit lets a page's Notification be collected, and its listeners with it,
// once the page holds no reference to it: `new Notification(...).onclick = ...`
// then misses the click whenever a garbage collection came first. So each
// notification that has a listener for its events is held in the page's own
// world until it closes, as a browser holds it while it is on the desktop.
const char keepNotificationsScript[] =
    "(()=>{"
    "if(typeof Notification!=='function')return;"
    "const proto=Notification.prototype;"
    "const listen=EventTarget.prototype.addEventListener;"
    "const events=['click','show','close','error'];"
    "const held=new Set();"
    "const hold=n=>{if(held.has(n))return;held.add(n);"
    "const release=()=>held.delete(n);listen.call(n,'close',release);listen.call(n,'error',release);};"
    "for(const type of events){"
    "const handler=Object.getOwnPropertyDescriptor(proto,'on'+type);"
    "if(!handler||!handler.get||!handler.set)continue;"
    "Object.defineProperty(proto,'on'+type,{configurable:true,enumerable:handler.enumerable,get:handler.get,"
    "set(value){handler.set.call(this,value);if(value)hold(this);}});"
    "}"
    "Object.defineProperty(proto,'addEventListener',{configurable:true,writable:true,"
    "value:function addEventListener(type,listener,options){listen.call(this,type,listener,options);"
    "if(events.includes(String(type)))hold(this);}});"
    "})();";
const char keepNotificationsAdded[] = "korvane-keep-notifications";

struct Shown {
    WebKitNotification* notification = nullptr;  // a reference of ours
    GtkWindow* window = nullptr;                 // cleared by GObject when the window goes
    guint32 id = 0;                              // the service's, once it answered
    std::string answeredBy;                      // the unique bus name that answered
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

// Frees the record and everything tied to it. The handler must be disconnected and the weak
// pointer removed first, or GObject could later call or write into freed memory.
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

// Signals from any peer on the bus, so that none waits for GDBus to learn who
// owns the service's name (it drops a signal that comes before it knows);
// only the peer that answered Notify for a notification can click or close it.
void onServiceSignal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
                     GVariant* parameters, gpointer) {
    if (sender == nullptr) return;
    guint32 id = 0;
    NotificationEvent event = NotificationEvent::Clicked;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        const gchar* action = "";
        g_variant_get(parameters, "(u&s)", &id, &action);
        if (g_strcmp0(action, "default") != 0) return;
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
        if (found->second->answeredBy == sender) deliver(found->second, event);
    } else if (kept.unanswered > 0) {
        kept.early.keep(id, event, sender);  // perhaps about the notification whose number is on its way
    }
}

GDBusConnection* bus() {
    Service& kept = service();
    if (kept.tried) return kept.bus;
    kept.tried = true;
    kept.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (kept.bus == nullptr) return nullptr;
    g_dbus_connection_signal_subscribe(kept.bus, nullptr, serviceName, nullptr, servicePath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, onServiceSignal, nullptr, nullptr);
    return kept.bus;
}

// The service's number for the notification, and who gave it; 0 for no answer.
guint32 answeredNumber(GDBusMessage* reply, std::string& answeredBy) {
    if (reply == nullptr || g_dbus_message_get_message_type(reply) != G_DBUS_MESSAGE_TYPE_METHOD_RETURN) return 0;
    GVariant* body = g_dbus_message_get_body(reply);
    const char* sender = g_dbus_message_get_sender(reply);
    if (body == nullptr || sender == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) return 0;
    guint32 id = 0;
    g_variant_get(body, "(u)", &id);
    answeredBy = sender;
    return id;
}

void onNotified(GObject* source, GAsyncResult* result, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    Service& kept = service();
    --kept.unanswered;
    GDBusMessage* reply = g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(source), result, nullptr);
    std::string answeredBy;
    const guint32 id = answeredNumber(reply, answeredBy);
    if (reply != nullptr) g_object_unref(reply);
    const std::vector<NotificationEvent> early = kept.early.take(id, answeredBy);
    if (kept.unanswered == 0) kept.early.clear();
    if (id == 0) {  // no service: nothing shows
        forget(shown);
        return;
    }
    if (shown->closedByPage) {
        closeOnDesktop(id);
        forget(shown);
        return;
    }
    shown->id = id;
    shown->answeredBy = answeredBy;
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
        // The record can't be freed yet, because onNotified will still receive it; the flag leaves
        // the closing to that reply.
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
    // A message of its own rather than a call, so the answer says who gave it.
    GDBusMessage* notify = g_dbus_message_new_method_call(serviceName, servicePath, serviceName, "Notify");
    g_dbus_message_set_body(notify, g_variant_new("(susss^asa{sv}i)", appName, 0u, appIcon, title != nullptr ? title : "",
                                                  body != nullptr ? body : "", actions, &hints, -1));
    g_dbus_connection_send_message_with_reply(connection, notify, G_DBUS_SEND_MESSAGE_FLAGS_NONE, -1, nullptr, nullptr,
                                              onNotified, shown);
    g_object_unref(notify);
    ++service().unanswered;
    return TRUE;
}

}  // namespace

void showDesktopNotifications(WebKitWebView* view, GtkWindow* window) {
    // Views that share a content manager (a popup and its opener) share its scripts.
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    if (g_object_get_data(G_OBJECT(content), keepNotificationsAdded) == nullptr) {
        g_object_set_data(G_OBJECT(content), keepNotificationsAdded, GINT_TO_POINTER(1));
        addUserScript(content, keepNotificationsScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
    }
    g_signal_connect(view, "show-notification", G_CALLBACK(onShowNotification), window);
}
