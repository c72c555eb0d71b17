/*
 * Installs the view's browser behaviours one after another, ending with the keys, whose handlers
 * call into the find bar and zoom.
 */
#include "client/webkit/browser_behaviours_gtk.h"

#include "client/webkit/browser_keys_gtk.h"
#include "client/webkit/engine_failure_gtk.h"
#include "client/webkit/error_page_gtk.h"
#include "client/webkit/find_bar_gtk.h"
#include "client/webkit/zoom_gtk.h"

void attachBrowserBehaviours(WebKitWebView* view, GtkWindow* window) {
    attachFindBar(view);
    attachZoom(view);
    attachErrorPage(view);
    attachEngineFailure(view);
    attachBrowserKeys(view, window);
}
