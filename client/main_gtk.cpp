// The Linux program's entry.

#include <glib.h>

#include "client/single_instance_gtk.h"
#include "client/start_up.h"
#include "client/webkit/engine_preload_gtk.h"

int main() {
    // While this is the only thread: the environment WebKit's processes inherit.
    preloadForEngineProcesses();
    // Before GTK starts (MainWindow::open), so every GTK and WebKit part knows
    // the program by the name of its desktop entry.
    g_set_prgname("korvane-client");
    // Before the window and the engine: a second client on the profile would keep
    // its own copy of the site's storage, and the last to write its copy wins.
    switch (claimProfile()) {
    case ProfileClaim::HandedOver:
        return 0;
    case ProfileClaim::NoAnswer:
        return 1;
    case ProfileClaim::Run:
        break;
    }
    try {
        return runClient();
    } catch (...) {
        // As on Windows: runClient's guards have run; the failure still ends the process as one.
        throw;
    }
}
