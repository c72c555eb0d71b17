#include "client/webkit/page_bridge_gtk.h"

#include <optional>
#include <string>
#include <utility>

#include "client/bridge/bridge.h"
#include "client/bridge/page_message.h"
#include "client/guarded.h"
#include "client/text/diagnostic.h"
#include "client/webkit/message_parts.h"
#include "client/webkit/new_windows_gtk.h"
#include "client/webkit/user_scripts_gtk.h"

namespace {

// The same text as on Windows, in every document before its own scripts.
const char documentScript[] = "window.external={invoke:s=>window.chrome.webview.postMessage(s)}";

// The message handler lives in a script world of the client's own, which no
// page script can enter, and only the relay below runs there, in the top-level
// document alone: no frame, of any origin, can reach the host.
const char bridgeWorld[] = "korvane";
const char messageHandlerName[] = "korvane";

// Pages see window.chrome.webview as on Windows: postMessage(value) goes to the
// host, and the host's echo comes back as a "message" event whose data is the
// text. Strings travel as JSON.stringify of the text, so a lone surrogate
// survives; any other value travels as null and counts as no text. Only the
// top-level document gets it, as only the top-level document has it on Windows.
// The text goes to the relay as an event on this document, which the relay
// takes before any of the page's listeners; a frame of another origin cannot
// dispatch events here. Taken now, before the page can replace them.
const char standInScript[] =
    "(()=>{"
    "const dispatch=EventTarget.prototype.dispatchEvent;"
    "const PostEvent=CustomEvent;"
    "const page=document;"
    "const webview=new EventTarget();"
    "webview.postMessage=value=>{dispatch.call(page,new PostEvent('korvane-post',"
    "{detail:typeof value==='string'?JSON.stringify(value):null}));};"
    "window.chrome=window.chrome||{};"
    "Object.defineProperty(window.chrome,'webview',{value:webview,enumerable:true});"
    "})();";

// The relay, in the client's world of the top-level document: holds what the
// page posts until the host opens it (only the main view's relay is opened),
// then hands the text
// to the host, a long one in parts of at most 1 MiB of code units (none
// splitting a surrogate pair) after a header, so WebKit never copies one
// string of the whole size between the processes. Anything but a JSON string
// literal (an event the page made itself) goes as null, so no page text is
// ever taken for a header.
const char relayScript[] =
    "(()=>{"
    "const host=window.webkit.messageHandlers.korvane;"
    "const partUnits=1048576;"
    "const send=text=>{"
    "if(typeof text!=='string'||text[0]!=='\"'){host.postMessage(null);return;}"
    "if(text.length<=partUnits){host.postMessage(text);return;}"
    "const ends=[];"
    "for(let at=0;at<text.length;){"
    "let end=Math.min(at+partUnits,text.length);"
    "const unit=text.charCodeAt(end-1);"
    "if(end<text.length&&unit>=0xd800&&unit<=0xdbff)end--;"
    "ends.push(end);at=end;"
    "}"
    "host.postMessage('parts '+ends.length+' '+text.length);"
    "let at=0;"
    "for(const end of ends){host.postMessage(text.slice(at,end));at=end;}"
    "};"
    "const held=[];let open=false;"
    "Object.defineProperty(window,'korvaneHostOpen',{value:()=>{if(open)return;open=true;"
    "for(const text of held.splice(0))send(text);}});"
    "window.addEventListener('korvane-post',event=>{event.stopImmediatePropagation();"
    "if(open)send(event.detail);else held.push(event.detail);},true);"
    "})();";

// Sent to the client's world of the main view's document: WebKit gives a
// window.open() popup the main view's scripts and message handler too, so the
// relay holds what its page posts until the host opens it, and the host opens
// only the main view's. Each document's relay is opened when it commits, and
// again when it has loaded should the first come before the relay was there.
const char openRelayScript[] = "if(window.korvaneHostOpen)window.korvaneHostOpen()";

// Run with the echo's JSON string literal as the argument `message`, never spliced into the source.
const char echoScript[] =
    "window.chrome.webview.dispatchEvent(new MessageEvent('message',{data:JSON.parse(message)}));";

struct PageBridge {
    WebKitWebView* view = nullptr;
    std::function<void(Task)> postTask;
    std::optional<PartJoiner> parts;  // while a message's parts arrive
};

// The echo takes the posted text itself (g_free'd by the GVariant), or null for the empty echo.
void echo(WebKitWebView* view, char* literal) {
    GVariant* text = literal != nullptr ? g_variant_new_take_string(literal) : g_variant_new_string(emptyEcho);
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "message", text);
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
void answer(PageBridge& bridge, std::string_view text) {
    const CallDecoding call = decodeCallMessage(text);
    if (!call.valid) {
        writeDiagnostic("invalid RPC message: " + call.error);
        return;
    }
    WebKitWebView* view = bridge.view;
    bridge.postTask([view, script = replyScript(call.message.id, "null")] { runScript(view, script); });
}

// One whole message: `posted` (from g_malloc, or null for a value that is not
// a string) is taken over. As on Windows, a message whose handling fails
// counts as invalid (the failure is its line, no reply), and the echo is still sent.
void onMessage(PageBridge& bridge, char* posted, std::size_t size) {
    bool isString = false;
    guarded("invalid RPC message", [&] {
        std::string decoded;  // only for a text with escapes, and only until answered
        const PostedText text =
            posted != nullptr ? readPostedText(std::string_view(posted, size), decoded) : PostedText{};
        isString = text.isString;
        answer(bridge, text.text);
    });
    if (!isString) {
        g_free(posted);
        posted = nullptr;
    }
    // The echo goes to the web process now, so it runs in the page before the reply.
    guarded("page message echo failed", [&] { echo(bridge.view, posted); });
}

// A message whose parts stopped coming (its web process ended, or the document
// went) is dropped, so the next document's first message is not taken for a part.
void dropParts(PageBridge& bridge) { bridge.parts.reset(); }

// Takes a part, a header or a whole message from the relay.
void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    PageBridge& bridge = *static_cast<PageBridge*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    const bool isString = value != nullptr && jsc_value_is_string(value);
    char* posted = isString ? jsc_value_to_string(value) : nullptr;
    const std::string_view text = posted != nullptr ? std::string_view(posted) : std::string_view();

    if (bridge.parts && isString) {
        bridge.parts->add(text);
        g_free(posted);
        if (!bridge.parts->complete()) return;
        const JoinedText joined = bridge.parts->release();
        bridge.parts.reset();
        if (joined.data != nullptr) {
            onMessage(bridge, joined.data, joined.size);
        } else {
            writeDiagnostic("invalid RPC message: no memory for a message of that size");
            guarded("page message echo failed", [&] { echo(bridge.view, nullptr); });
        }
        return;
    }
    dropParts(bridge);  // the relay never interrupts a message; should it, the parts are dropped
    if (const auto header = readPartsHeader(text)) {
        g_free(posted);
        bridge.parts.emplace(*header);
        return;
    }
    onMessage(bridge, posted, text.size());
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    dropParts(*static_cast<PageBridge*>(data));
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) dropParts(*static_cast<PageBridge*>(data));
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED)
        webkit_web_view_evaluate_javascript(view, openRelayScript, -1, bridgeWorld, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void connectPageBridge(WebKitWebView* view, std::function<void(Task)> postTask) {
    auto* bridge = new PageBridge{view, std::move(postTask), std::nullopt};  // lives as long as the process
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    // WebKit hands a window.open() popup these scripts too: there they do nothing.
    addUserScript(content, mainWindowOnly(relayScript).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, bridgeWorld);
    addUserScript(content, mainWindowOnly(standInScript).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, nullptr);
    addUserScript(content, mainWindowOnly(documentScript).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
    g_signal_connect(content, "script-message-received::korvane", G_CALLBACK(onScriptMessage), bridge);
    webkit_user_content_manager_register_script_message_handler_in_world(content, messageHandlerName, bridgeWorld);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), bridge);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), bridge);
}
