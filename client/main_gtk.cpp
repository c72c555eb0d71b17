// The Linux program's entry: GTK first, then the shared start-up.

#include <gtk/gtk.h>

#include <cstdio>

#include "client/start_up.h"

int main() {
    g_set_prgname("korvane-client");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fputs("korvane-client: cannot open display\n", stderr);
        return 1;
    }
    // WM_CLASS ("korvane-client", "korvane-client"), matching the desktop entry.
    // Set after GTK's start, which would otherwise put the capitalised name in its place.
    gdk_set_program_class("korvane-client");
    try {
        return runClient();
    } catch (...) {
        // As on Windows: runClient's guards have run; the failure still ends the process as one.
        throw;
    }
}
