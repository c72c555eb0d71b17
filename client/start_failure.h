#pragma once

#include <string>

// The one start-up failure the user is told about: no browser view, which
// means the WebView2 Runtime is missing.
std::string startFailureText();
