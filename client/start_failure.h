#pragma once

#include <string>

// The one start-up failure the user is told about: no browser view, which
// means the WebView2 Runtime is missing.
std::string startFailureText();

// Tells the user that the browser view cannot be created and returns once they
// have seen it (platform glue: a message box on Windows).
void showStartFailure(const std::string& caption);
