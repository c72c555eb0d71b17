// The Linux program's entry.

#include <glib.h>

#include "client/start_up.h"

int main() {
    // Before GTK starts (MainWindow::open), so every GTK and WebKit part knows
    // the program by the name of its desktop entry.
    g_set_prgname("korvane-client");
    try {
        return runClient();
    } catch (...) {
        // As on Windows: runClient's guards have run; the failure still ends the process as one.
        throw;
    }
}
