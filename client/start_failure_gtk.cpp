#include <cstdio>

#include "client/start_failure.h"

int reportOpenFailure(OpenFailure failure, const std::string&) {
    switch (failure) {
    case OpenFailure::NoDisplay:
        std::fputs("korvane-client: cannot open display\n", stderr);
        return 1;
    case OpenFailure::NoBrowserView:  // WebKitGTK always gives a view; should it not, the line says so
        std::fputs("korvane-client: cannot create the browser view\n", stderr);
        return 0;
    default:
        return 0;
    }
}
