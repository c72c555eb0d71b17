#include <cstdio>

#include "client/start_failure.h"

// WebKitGTK always gives a view, so this is not reached today; should it be,
// the line names what is missing.
void showStartFailure(const std::string&) { std::fputs("korvane-client: cannot create the browser view\n", stderr); }
