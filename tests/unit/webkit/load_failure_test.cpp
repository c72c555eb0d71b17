/*
 * Checks how an engine error becomes the kind of failure shown to the user, and which kinds are
 * worth retrying. The classification takes the error's domain and code together with whether a
 * network is present. The kind then decides whether the page loads again by itself once the
 * network is back.
 */
#include <gtest/gtest.h>

#include "client/webkit/load_failure.h"

TEST(LoadFailure, ClassifiesTheEngineErrors) {
    struct Case {
        const char* domain;
        int code;
        bool network;
        FailureKind kind;
    };
    // Neither domain nor code is enough alone. In WebKitNetworkError, 302 shows nothing while 301
    // is a failure to report. The network flag matters only for connection errors:
    // g-io-error-quark 39 turns from NoAnswer into NoNetwork without one, but code 1 of the same
    // domain stays Other, and a certificate error keeps its kind.
    const Case cases[] = {
        // What WebKitGTK reports for a port closed, an unknown name, a server that answers nothing.
        {"g-io-error-quark", 39, true, FailureKind::NoAnswer},
        {"g-resolver-error-quark", 0, true, FailureKind::NameNotFound},
        {"g-resolver-error-quark", 1, true, FailureKind::NameNotFound},
        {"g-io-error-quark", 34, true, FailureKind::NoAnswer},
        {"g-io-error-quark", 24, true, FailureKind::NoAnswer},
        {"g-io-error-quark", 44, true, FailureKind::NoAnswer},
        {"g-io-error-quark", 37, true, FailureKind::NoAnswer},
        {"g-io-error-quark", 38, true, FailureKind::NoNetwork},
        // Without a network, every connection failure is that.
        {"g-io-error-quark", 39, false, FailureKind::NoNetwork},
        {"g-resolver-error-quark", 0, false, FailureKind::NoNetwork},
        {"WebKitNetworkError", 300, false, FailureKind::NoNetwork},
        {"g-tls-error-quark", 3, true, FailureKind::UntrustedCertificate},
        {"g-tls-error-quark", 3, false, FailureKind::UntrustedCertificate},
        // Loads ended on purpose show nothing, with or without a network.
        {"WebKitNetworkError", 302, true, FailureKind::None},
        {"WebKitNetworkError", 302, false, FailureKind::None},
        {"WebKitPolicyError", 102, true, FailureKind::None},
        {"WebKitPolicyError", 100, true, FailureKind::None},
        {"WebKitPluginError", 204, true, FailureKind::None},
        {"WebKitDownloadError", 400, true, FailureKind::None},
        // Anything else is a page that cannot be opened.
        {"WebKitNetworkError", 301, true, FailureKind::Other},
        {"WebKitPolicyError", 101, true, FailureKind::Other},
        {"g-io-error-quark", 1, false, FailureKind::Other},
        {"", 0, true, FailureKind::Other},
    };
    for (const Case& c : cases) {
        // The message names domain, code and network state, because several rows differ only in
        // the last.
        EXPECT_EQ(classifyLoadFailure({c.domain, c.code}, c.network), c.kind)
            << c.domain << " " << c.code << (c.network ? " with" : " without") << " a network";
    }
}

TEST(LoadFailure, OnlyConnectionFailuresRetryWhenTheNetworkReturns) {
    // NoAnswer and NameNotFound are included because a connection problem can appear as either
    // while a network still seems present.
    EXPECT_TRUE(retriesWhenNetworkReturns(FailureKind::NoNetwork));
    EXPECT_TRUE(retriesWhenNetworkReturns(FailureKind::NameNotFound));
    EXPECT_TRUE(retriesWhenNetworkReturns(FailureKind::NoAnswer));
    // A returning network does not change a certificate, a stopped engine or an unknown error, so
    // loading again would only repeat the failure.
    EXPECT_FALSE(retriesWhenNetworkReturns(FailureKind::UntrustedCertificate));
    EXPECT_FALSE(retriesWhenNetworkReturns(FailureKind::StoppedWorking));
    EXPECT_FALSE(retriesWhenNetworkReturns(FailureKind::Other));
}
