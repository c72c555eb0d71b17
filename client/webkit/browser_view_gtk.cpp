#include "client/webkit/browser_view_gtk.h"

#include <optional>
#include <utility>

#include "client/guarded.h"
#include "client/intro.h"
#include "client/text/diagnostic.h"
#include "client/bridge/bridge.h"
#include "client/bridge/page_message.h"
#include "client/webkit/intro_frame_gtk.h"
#include "client/webkit/renderer_gtk.h"

namespace {

// The same text as on Windows, in every document before its own scripts.
const char documentScript[] = "window.external={invoke:s=>window.chrome.webview.postMessage(s)}";

// Pages see window.chrome.webview as on Windows: postMessage(value) goes to the
// host, and the host's echo comes back as a "message" event whose data is the
// text. Strings travel as JSON.stringify of the text, so a lone surrogate
// survives; any other value travels as null and counts as no text. Only the
// top-level document gets it, as only the top-level document has it on Windows.
const char standInScript[] =
    "(()=>{"
    "const host=window.webkit.messageHandlers.korvane;"
    "const webview=new EventTarget();"
    "webview.postMessage=value=>host.postMessage(typeof value==='string'?JSON.stringify(value):null);"
    "window.chrome=window.chrome||{};"
    "Object.defineProperty(window.chrome,'webview',{value:webview,enumerable:true});"
    "})();";

// Run with the echo's JSON string literal as the argument `message`, never spliced into the source.
const char echoScript[] =
    "window.chrome.webview.dispatchEvent(new MessageEvent('message',{data:JSON.parse(message)}));";

const char messageHandlerName[] = "korvane";

struct Bridge {
    WebKitWebView* view = nullptr;
    std::function<void(Task)> postTask;
    bool developerSwitch = false;
    int documentsCommitted = 0;
};

std::optional<std::string> postedText(WebKitJavascriptResult* result) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (value == nullptr || !jsc_value_is_string(value)) return std::nullopt;
    char* text = jsc_value_to_string(value);
    std::optional<std::string> posted(text != nullptr ? text : "");
    g_free(text);
    return posted;
}

void echo(WebKitWebView* view, const std::string& literal) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "message", "s", literal.c_str());
    webkit_web_view_call_async_javascript_function(view, echoScript, -1, g_variant_dict_end(&arguments), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

void runScript(WebKitWebView* view, const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// Decodes the message and queues its reply. The host offers no functions to
// pages: every call resolves to null, on a later turn of the loop, never
// inside the message's own event.
void answer(Bridge& bridge, const std::string& text) {
    const CallDecoding call = decodeCallMessage(text);
    if (!call.valid) {
        writeDiagnostic("invalid RPC message: " + call.error);
        return;
    }
    WebKitWebView* view = bridge.view;
    bridge.postTask([view, script = replyScript(call.message.id, "null")] { runScript(view, script); });
}

void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    Bridge& bridge = *static_cast<Bridge*>(data);
    PostedMessage message;
    // As on Windows: a message whose handling fails counts as invalid (the
    // failure is its line, no reply), and the echo is still sent.
    guarded("invalid RPC message", [&] {
        message = readPostedMessage(postedText(result));
        answer(bridge, message.text);
    });
    // The echo goes to the web process now, so it runs in the page before the reply.
    guarded("page message echo failed", [&] { echo(bridge.view, message.echo); });
}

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

WebKitUserContentManager* pageScripts(Bridge& bridge) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_add_script(
        content, webkit_user_script_new(standInScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(
        content, webkit_user_script_new(documentScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    g_signal_connect(content, "script-message-received::korvane", G_CALLBACK(onScriptMessage), &bridge);
    webkit_user_content_manager_register_script_message_handler(content, messageHandlerName);
    return content;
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
    return context;
}

}  // namespace

WebKitWebView* createBrowserView(const BrowserViewSettings& settings) {
    auto* bridge = new Bridge{nullptr, settings.postTask, settings.developerSwitch, 0};  // lives as long as the view

    const RendererChoice renderer = chooseRendererBeforeTheEngine();
    WebKitWebContext* context = webContext(settings);
    WebKitUserContentManager* content = pageScripts(*bridge);
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    bridge->view = view;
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
