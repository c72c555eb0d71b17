#pragma once
// What kind of failure a page load met, in the words the error page uses.

#include <string_view>

enum class FailureKind {
    None,                  // not a failure the user sees: a cancelled load, a download, a handed-over address
    NoNetwork,             // the machine has no network
    NameNotFound,          // the site's name cannot be resolved
    NoAnswer,              // the site refused, dropped or never answered the connection
    UntrustedCertificate,  // the site's certificate cannot be trusted; there is no way past it
    StoppedWorking,        // the page's web process ended again soon after the last time
    Other,                 // any other failure to show the page
};

// A failed load's error as the engine reports it: the error domain's name
// (GLib's quark string) and the code within it.
struct LoadError {
    std::string_view domain;
    int code = 0;
};

// The kind of a failed load. Without a network every failure of the
// connection counts as "no network", since that is what the user can mend.
FailureKind classifyLoadFailure(const LoadError& error, bool networkAvailable);

// Whether the page is worth loading again by itself when the network comes back.
bool retriesWhenNetworkReturns(FailureKind kind);
