/*
 * Blocks on an ownerless message box for a missing browser view; other failures return 0 at once.
 */
#include <windows.h>

#include "client/start_failure.h"
#include "client/text/wide_win32.h"

int reportOpenFailure(OpenFailure failure, const std::string& caption) {
    if (failure == OpenFailure::NoBrowserView) {
        MessageBoxW(nullptr, widen(startFailureText()).c_str(), widen(caption).c_str(), MB_OK | MB_ICONERROR);
    }
    return 0;
}
