// The Windows program's entry. COM is set up before main runs (com_setup_win32.cpp).

#include "client/start_up.h"

int main() {
    try {
        return runClient();
    } catch (...) {
        // Reached only after runClient's guards have run (the voice stopped,
        // then the window closed); the failure still ends the process as one.
        throw;
    }
}
