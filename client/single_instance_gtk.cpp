#include "client/single_instance_gtk.h"

#include <gio/gio.h>

#include <cstdio>
#include <string>
#include <utility>

#include "client/profile.h"
#include "client/single_instance.h"

namespace {

// What the running client knows of the start that asked it to come forward,
// and the window it brings forward.
struct Forward {
    GtkWindow* window = nullptr;  // cleared by GObject when the window goes
    std::string startupId;
};

Forward forward;

// A GApplication whose only addition is reading the asking start's startup id
// from the platform data, which the "activate" signal does not carry.
struct ClientApplication {
    GApplication parent;
};

struct ClientApplicationClass {
    GApplicationClass parent;
};

G_DEFINE_TYPE(ClientApplication, client_application, G_TYPE_APPLICATION)

void keepStartupId(GApplication* application, GVariant* platformData) {
    G_APPLICATION_CLASS(client_application_parent_class)->before_emit(application, platformData);
    const char* id = nullptr;
    if (!g_variant_lookup(platformData, "desktop-startup-id", "&s", &id))
        g_variant_lookup(platformData, "activation-token", "&s", &id);
    forward.startupId = id != nullptr ? id : "";
}

void client_application_init(ClientApplication*) {}

void client_application_class_init(ClientApplicationClass* type) {
    G_APPLICATION_CLASS(type)->before_emit = keepStartupId;
}

// Handing the id over lets the desktop end the launch's busy cursor; its time
// lets a window manager give the focus to a window the user asked for.
void onActivate(GApplication*, gpointer) {
    const std::string startupId = std::move(forward.startupId);
    forward.startupId.clear();
    if (forward.window == nullptr) return;
    if (!startupId.empty()) gtk_window_set_startup_id(forward.window, startupId.c_str());
    gtk_window_present_with_time(forward.window, startupTimestamp(startupId));
}

// The folder the XDG defaults give this user, which the package's own id stands for.
std::string defaultProfileFolder() {
    const char* home = g_getenv("HOME");
    return xdgProfileFolders(home != nullptr ? home : "", "", "").data;
}

// A bus that GLib would find without starting one: without an address and
// without $XDG_RUNTIME_DIR/bus, GLib falls back to X11 autolaunching
// (dbus-launch), which would leave a bus running behind the user's back.
bool sessionBusKnown() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    const bool exists = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    return exists;
}

void addStartupId(GVariantBuilder& data, const char* key, const char* variable) {
    const char* value = g_getenv(variable);
    if (value != nullptr && *value != '\0' && g_utf8_validate(value, -1, nullptr))
        g_variant_builder_add(&data, "{sv}", key, g_variant_new_string(value));
}

// org.freedesktop.Application.Activate, waiting for the answer: a client that
// ends before answering leaves the profile to this start.
bool askToComeForward(GDBusConnection* bus, const std::string& id) {
    GVariantBuilder data;
    g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
    addStartupId(data, "desktop-startup-id", "DESKTOP_STARTUP_ID");
    addStartupId(data, "activation-token", "XDG_ACTIVATION_TOKEN");
    GVariant* reply = g_dbus_connection_call_sync(
        bus, id.c_str(), applicationObjectPath(id).c_str(), "org.freedesktop.Application", "Activate",
        g_variant_new("(a{sv})", &data), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace

ProfileClaim claimProfile() {
    const std::string profile = profileFolders().data;
    if (profile.empty() || !sessionBusKnown()) return ProfileClaim::Run;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return ProfileClaim::Run;

    const std::string id = applicationIdForProfile(profile, defaultProfileFolder());
    // Another try after a failure: the running client may have ended while asked
    // (its name is free now), or it was busy past the bus's time limit.
    for (int attempt = 0; attempt < 3; ++attempt) {
        GApplication* application =
            G_APPLICATION(g_object_new(client_application_get_type(), "application-id", id.c_str(), "flags",
                                       G_APPLICATION_DEFAULT_FLAGS, nullptr));
        if (g_application_register(application, nullptr, nullptr)) {
            if (!g_application_get_is_remote(application)) {
                // Kept for the life of the process, which holds the name until it ends:
                // the engine's last writes to the profile come after the window has gone.
                g_signal_connect(application, "activate", G_CALLBACK(onActivate), nullptr);
                return ProfileClaim::Run;
            }
            if (askToComeForward(bus, id)) {
                g_object_unref(application);
                g_object_unref(bus);
                return ProfileClaim::HandedOver;
            }
        }
        g_object_unref(application);
    }
    g_object_unref(bus);
    std::fputs("korvane-client: the client running on this profile does not answer\n", stderr);
    return ProfileClaim::NoAnswer;
}

void bringForwardOnLaterStarts(GtkWindow* window) {
    forward.window = window;
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&forward.window));
}
