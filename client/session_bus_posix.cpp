#include "client/session_bus_posix.h"

#include <gio/gio.h>

#include "client/session_bus.h"

namespace {

// Where GLib and libdbus look for dbus-launch: the search path, and libdbus
// also at its own installed place.
bool autolaunchProgramFound() {
    gchar* found = g_find_program_in_path("dbus-launch");
    const bool onPath = found != nullptr;
    g_free(found);
    return onPath || g_file_test("/usr/bin/dbus-launch", G_FILE_TEST_IS_EXECUTABLE);
}

}  // namespace

bool nameSessionBusPlaceForGtkStart() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = g_get_user_runtime_dir();
    gchar* socket = g_build_filename(runtime, "bus", nullptr);
    const SessionBusSearch search{address != nullptr && *address != '\0', g_file_test(socket, G_FILE_TEST_EXISTS) == TRUE,
                                  autolaunchProgramFound()};
    g_free(socket);
    const std::string chosen = sessionBusAddressToSet(search, runtime);
    if (chosen.empty()) return false;
    g_setenv("DBUS_SESSION_BUS_ADDRESS", chosen.c_str(), TRUE);
    return true;
}

void takeBackSessionBusPlace() { g_unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
