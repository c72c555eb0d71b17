/*
 * Reacts to the end of a view's web process by loading the page again or showing the error page.
 * attachEngineFailure stores a WebProcessEnds on the view, and onTerminated passes it with the
 * current time to respondToWebProcessEnd. The view also needs attachErrorPage before that happens,
 * because showErrorPage and reloadPage use the state it stores.
 */
#include "client/webkit/engine_failure_gtk.h"

#include <string>

#include "build_config.h"
#include "client/text/diagnostic.h"
#include "client/webkit/engine_failure.h"
#include "client/webkit/error_page_gtk.h"

namespace {

const char endsKey[] = "korvane-web-process-ends";

const char* reasonText(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "it crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "it used more memory than allowed";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
    default:
        return "it was ended";
    }
}

void onTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    // Only the client ends a web process on purpose, and it never does so behind a page.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    // Dereferenced without a check, which holds because attachEngineFailure stores the record
    // before connecting this handler.
    auto& ends = *static_cast<WebProcessEnds*>(g_object_get_data(G_OBJECT(view), endsKey));
    const char* current = webkit_web_view_get_uri(view);
    const std::string page = pageToLoadAgain(current != nullptr ? current : "", siteHomeURL);
    // Microseconds to seconds, from a clock that does not jump when the system time is set, so the
    // gap between two ends stays true.
    const double now = static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC;
    if (respondToWebProcessEnd(ends, now) == EndResponse::ShowStoppedPage) {
        writeDiagnostic(std::string("the page's web process ended again (") + reasonText(reason) +
                        "); showing the error page for " + page);
        showErrorPage(view, FailureKind::StoppedWorking, page);
        return;
    }
    writeDiagnostic(std::string("the page's web process ended (") + reasonText(reason) + "); loading " + page +
                    " again");
    // A web page is reloaded in place, keeping its history; the intro, which
    // cannot be reloaded, gives way to the site.
    if (current != nullptr && page == current)
        reloadPage(view, false);
    else
        webkit_web_view_load_uri(view, page.c_str());
}

}  // namespace

void attachEngineFailure(WebKitWebView* view) {
    // The view owns the record and deletes it when the view is finalized or the key is set again.
    // Each view has its own, so ends in one do not count against another.
    g_object_set_data_full(G_OBJECT(view), endsKey, new WebProcessEnds,
                           [](gpointer ends) { delete static_cast<WebProcessEnds*>(ends); });
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onTerminated), nullptr);
}
