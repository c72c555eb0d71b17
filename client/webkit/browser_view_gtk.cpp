#include "client/webkit/browser_view_gtk.h"

#include "client/intro.h"
#include "client/webkit/page_bridge_gtk.h"
#include "client/webkit/site_features_gtk.h"
#include "client/webkit/intro_frame_gtk.h"
#include "client/webkit/renderer_gtk.h"

namespace {

struct Bridge {
    WebKitWebView* view = nullptr;
    bool developerSwitch = false;
    int documentsCommitted = 0;
};

// With the switch off a right-click opens nothing; the page's own contextmenu handling still runs.
gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer data) {
    return static_cast<Bridge*>(data)->developerSwitch ? FALSE : TRUE;
}

// The view paints the intro's colour until the intro's first frame; once the
// next document (the site) commits, WebKit's own white is back for pages
// without a background of their own.
void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    Bridge& bridge = *static_cast<Bridge*>(data);
    if (++bridge.documentsCommitted != 2) return;
    const GdkRGBA white = {1.0, 1.0, 1.0, 1.0};
    webkit_web_view_set_background_color(view, &white);
}

WebKitWebContext* webContext(const BrowserViewSettings& settings) {
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", settings.profileFolder.c_str(), "base-cache-directory",
                                        settings.cacheFolder.c_str(), nullptr);
    // Without this, cookies live only as long as the process.
    const std::string cookieFile = settings.profileFolder + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                                 cookieFile.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    webkit_web_context_set_sandbox_enabled(context, TRUE);  // before the first web process starts
    startSiteFeatures(context, settings.profileFolder);
    return context;
}

}  // namespace

WebKitWebView* createBrowserView(const BrowserViewSettings& settings) {
    auto* bridge = new Bridge{nullptr, settings.developerSwitch, 0};  // lives as long as the view

    const RendererChoice renderer = chooseRendererBeforeTheEngine();
    WebKitWebContext* context = webContext(settings);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitWebsitePolicies* policies = siteWebsitePolicies();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "website-policies", policies, nullptr));
    g_object_unref(policies);
    bridge->view = view;
    connectPageBridge(view, settings.postTask);
    watchIntroFrame(view, content);
    applyRendererChoice(renderer, webkit_web_view_get_settings(view));

    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), settings.developerSwitch);
    g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), bridge);

    const GdkRGBA background = introBackgroundRGBA();
    webkit_web_view_set_background_color(view, &background);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), bridge);
    return view;
}

GdkRGBA introBackgroundRGBA() {
    return {introBackground.red / 255.0, introBackground.green / 255.0, introBackground.blue / 255.0, 1.0};
}

void showPageText(WebKitWebView* view, const std::string& html) {
    webkit_web_view_load_html(view, html.c_str(), nullptr);
}
