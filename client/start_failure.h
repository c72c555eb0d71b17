#pragma once

#include <string>

#include "client/window/main_window.h"

// The start-up failure the Windows user is told about: no browser view, which
// means the WebView2 Runtime is missing.
std::string startFailureText();

// Tells the user, where the platform does, why the window did not open, and
// returns the exit status: a message box for a missing browser view on
// Windows (status 0); a line on standard error for a missing display on
// Linux (status 1). Every other failure ends quietly with status 0.
int reportOpenFailure(OpenFailure failure, const std::string& caption);
