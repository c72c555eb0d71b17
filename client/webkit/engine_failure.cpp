/*
 * Chooses what follows the end of a web process, from the time since the previous end, and which
 * address to load.
 */
#include "client/webkit/engine_failure.h"

EndResponse respondToWebProcessEnd(WebProcessEnds& ends, double nowSeconds) {
    // Ends at 100 and 125 seconds count as repeated; at 100 and 130 they do not.
    const bool repeated = ends.any && nowSeconds - ends.lastSeconds < repeatedEndSeconds;
    ends.any = true;
    ends.lastSeconds = nowSeconds;
    return repeated ? EndResponse::ShowStoppedPage : EndResponse::LoadAgain;
}

std::string pageToLoadAgain(std::string_view currentUri, std::string_view home) {
    if (currentUri.starts_with("http://") || currentUri.starts_with("https://")) return std::string(currentUri);
    return std::string(home);
}
