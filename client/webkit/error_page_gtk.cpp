#include "client/webkit/error_page_gtk.h"

#include <gio/gio.h>

#include "client/webkit/error_page.h"

namespace {

const char stateKey[] = "korvane-error-page";

struct ErrorPageState {
    std::string uri;  // the page that failed
    FailureKind kind = FailureKind::None;
    bool loading = false;   // the error page is on its way into the view
    bool showing = false;   // the error page is the view's document
    bool retrying = false;  // a retry of `uri` is under way
};

ErrorPageState& stateOf(WebKitWebView* view) {
    return *static_cast<ErrorPageState*>(g_object_get_data(G_OBJECT(view), stateKey));
}

void retry(WebKitWebView* view) {
    ErrorPageState& state = stateOf(view);
    state.retrying = true;
    webkit_web_view_load_uri(view, state.uri.c_str());
}

// Only a document of ours counts as the error page: anything else that
// commits (the retry, Back, a link) ends it.
void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    ErrorPageState& state = stateOf(view);
    state.showing = state.loading;
    state.loading = false;
    state.retrying = false;
}

gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* failingUri, GError* error, gpointer) {
    const bool network = g_network_monitor_get_network_available(g_network_monitor_get_default());
    const FailureKind kind = classifyLoadFailure({g_quark_to_string(error->domain), error->code}, network);
    stateOf(view).retrying = false;
    if (kind == FailureKind::None) return FALSE;  // WebKit shows nothing for these either
    showErrorPage(view, kind, failingUri != nullptr ? failingUri : "");
    return TRUE;
}

// There is no way past an untrusted certificate: the page says so and offers only to try again.
gboolean onTlsErrors(WebKitWebView* view, gchar* failingUri, GTlsCertificate*, GTlsCertificateFlags, gpointer) {
    stateOf(view).retrying = false;
    showErrorPage(view, FailureKind::UntrustedCertificate, failingUri != nullptr ? failingUri : "");
    return TRUE;
}

void onNetworkChanged(GNetworkMonitor*, gboolean available, gpointer data) {
    auto* view = WEBKIT_WEB_VIEW(data);
    const ErrorPageState& state = stateOf(view);
    if (available && state.showing && !state.retrying && retriesWhenNetworkReturns(state.kind)) retry(view);
}

}  // namespace

void attachErrorPage(WebKitWebView* view) {
    g_object_set_data_full(G_OBJECT(view), stateKey, new ErrorPageState,
                           [](gpointer state) { delete static_cast<ErrorPageState*>(state); });
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), nullptr);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(onTlsErrors), nullptr);
    // Disconnected by GLib when the view goes.
    g_signal_connect_object(g_network_monitor_get_default(), "network-changed", G_CALLBACK(onNetworkChanged), view,
                            GConnectFlags(0));
}

void showErrorPage(WebKitWebView* view, FailureKind kind, const std::string& uri) {
    ErrorPageState& state = stateOf(view);
    state.uri = uri;
    state.kind = kind;
    state.loading = true;
    const std::string html = errorPageHTML(kind, uri);
    webkit_web_view_load_alternate_html(view, html.c_str(), uri.c_str(), nullptr);
}

void reloadPage(WebKitWebView* view, bool bypassCache) {
    if (stateOf(view).showing) {
        retry(view);
    } else if (bypassCache) {
        webkit_web_view_reload_bypass_cache(view);
    } else {
        webkit_web_view_reload(view);
    }
}
