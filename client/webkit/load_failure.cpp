/*
 * Turns the domain and code of a failed load into the kind of failure to show, and says which
 * kinds merit another try once the network returns. classifyLoadFailure checks in a fixed order:
 * deliberate endings, certificates, failures that are not the connection's, then the connection
 * failures from the widest cause to the narrowest. It keeps no state, so the answer depends on its
 * arguments alone.
 */
#include "client/webkit/load_failure.h"

namespace {

// Domains and codes as GLib, libsoup and WebKitGTK define them.
constexpr std::string_view ioDomain = "g-io-error-quark";
constexpr std::string_view resolverDomain = "g-resolver-error-quark";
constexpr std::string_view tlsDomain = "g-tls-error-quark";
constexpr std::string_view networkDomain = "WebKitNetworkError";
constexpr std::string_view policyDomain = "WebKitPolicyError";
constexpr std::string_view pluginDomain = "WebKitPluginError";
constexpr std::string_view downloadDomain = "WebKitDownloadError";

// GIOErrorEnum
constexpr int ioTimedOut = 24;
constexpr int ioHostNotFound = 28;
constexpr int ioConnectionRefused = 39;
constexpr int ioNetworkUnreachable = 38;
constexpr int ioHostUnreachable = 37;
constexpr int ioPartialInput = 34;
constexpr int ioConnectionClosed = 44;  // G_IO_ERROR_CONNECTION_CLOSED is G_IO_ERROR_BROKEN_PIPE
constexpr int ioNotConnected = 45;
constexpr int ioProxyFailed = 40;

// WebKitNetworkError, WebKitPolicyError, WebKitPluginError
constexpr int networkCancelled = 302;
constexpr int networkTransport = 300;
constexpr int policyFrameLoadInterrupted = 102;
constexpr int policyCannotShowMimeType = 100;
constexpr int pluginWillHandleLoad = 204;

// Codes count only within their domain. Any resolver error qualifies, but of WebKit's network
// errors only the transport one does, and of GIO's only those listed; the rest end as Other.
bool isConnectionFailure(const LoadError& error) {
    if (error.domain == resolverDomain) return true;
    if (error.domain == networkDomain) return error.code == networkTransport;
    if (error.domain != ioDomain) return false;
    switch (error.code) {
    case ioTimedOut:
    case ioHostNotFound:
    case ioConnectionRefused:
    case ioNetworkUnreachable:
    case ioHostUnreachable:
    case ioPartialInput:
    case ioConnectionClosed:
    case ioNotConnected:
    case ioProxyFailed:
        return true;
    default:
        return false;
    }
}

}  // namespace

FailureKind classifyLoadFailure(const LoadError& error, bool networkAvailable) {
    // Loads that end on purpose: the user went elsewhere, the response became
    // a download or another program's address, or a plug-in took it over.
    if (error.domain == networkDomain && error.code == networkCancelled) return FailureKind::None;
    if (error.domain == policyDomain &&
        (error.code == policyFrameLoadInterrupted || error.code == policyCannotShowMimeType))
        return FailureKind::None;
    if (error.domain == pluginDomain && error.code == pluginWillHandleLoad) return FailureKind::None;
    if (error.domain == downloadDomain) return FailureKind::None;

    // Tested before the network state, so a certificate error keeps its kind even when the network
    // is reported as down.
    if (error.domain == tlsDomain) return FailureKind::UntrustedCertificate;
    if (!isConnectionFailure(error)) return FailureKind::Other;
    // Must precede the name check: a resolver error without a network is NoNetwork, and with one
    // NameNotFound. GIO code 38 gives NoNetwork even when networkAvailable is true, while 39 with
    // a network falls through to NoAnswer.
    if (!networkAvailable || (error.domain == ioDomain && error.code == ioNetworkUnreachable))
        return FailureKind::NoNetwork;
    if (error.domain == resolverDomain || (error.domain == ioDomain && error.code == ioHostNotFound))
        return FailureKind::NameNotFound;
    return FailureKind::NoAnswer;
}

bool retriesWhenNetworkReturns(FailureKind kind) {
    return kind == FailureKind::NoNetwork || kind == FailureKind::NameNotFound || kind == FailureKind::NoAnswer;
}
