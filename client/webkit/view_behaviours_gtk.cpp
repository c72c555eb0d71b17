#include "client/webkit/view_behaviours_gtk.h"

#include "client/webkit/browser_behaviours_gtk.h"
#include "client/webkit/downloads_gtk.h"
#include "client/webkit/new_windows_gtk.h"
#include "client/webkit/other_programs_gtk.h"
#include "client/webkit/site_features_gtk.h"

void attachViewBehaviours(WebKitWebView* view, GtkWindow* window) {
    // First, so it sees every navigation, the ones handed to other programs too.
    recordUserGestures(view);
    openNewWindows(view);
    handOtherSchemesOn(view, window);
    attachSiteFeatures(view, window);
    attachBrowserBehaviours(view, window);
}
