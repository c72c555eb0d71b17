#pragma once
// What the client does when a page's web process ends unexpectedly.

#include <string>
#include <string_view>

// Two ends of the web process this close together mean the page keeps
// failing: the second shows the error page instead of loading it again.
inline constexpr double repeatedEndSeconds = 30.0;

struct WebProcessEnds {
    bool any = false;
    double lastSeconds = 0;  // on a monotonic clock
};

enum class EndResponse { LoadAgain, ShowStoppedPage };

// Records an end at `nowSeconds` and says what to do about it.
EndResponse respondToWebProcessEnd(WebProcessEnds& ends, double nowSeconds);

// The page to load again: the one the user was on when it is a web page,
// else (the intro, a blank page) the site's home.
std::string pageToLoadAgain(std::string_view currentUri, std::string_view home);
