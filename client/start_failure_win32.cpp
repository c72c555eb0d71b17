#include <windows.h>

#include "client/start_failure.h"
#include "client/text/wide_win32.h"

void showStartFailure(const std::string& caption) {
    MessageBoxW(nullptr, widen(startFailureText()).c_str(), widen(caption).c_str(), MB_OK | MB_ICONERROR);
}
