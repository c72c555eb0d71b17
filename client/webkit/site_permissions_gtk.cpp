/*
 * Answers sites' permission requests from remembered answers or by asking the user in a dialog.
 * Scripts in every frame report when a call that may need a permission starts and ends; the
 * reports collect in one process-wide state, where a later request from WebKit can be matched to
 * the frame that made it. A stored answer settles a request at once; otherwise it waits for the
 * dialog, and an answer meant to last also goes to the file. The stored answers must be loaded
 * before the first view asks.
 */
#include "client/webkit/site_permissions_gtk.h"

#include <glib/gstdio.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "client/text/diagnostic.h"
#include "client/webkit/permission_answers.h"
#include "client/webkit/permission_prompt_gtk.h"
#include "client/webkit/user_scripts_gtk.h"
#include "client/webkit/requesting_frames.h"
#include "client/webkit/site_origin.h"

namespace {

const char framesWorld[] = "korvane-permissions";
// The same name stands in the reporting script and in the signal detail in addFrameScripts, so all
// three change together; it is also the key that marks a content manager as set up.
const char framesHandler[] = "korvaneAsking";

// In the page's own world of every frame, before its scripts: the calls that
// may ask for a permission say when they start and when they are over, as
// events on the frame's document. A page can fake these only for its own frame.
const char askingScript[] =
    "(()=>{"
    "const dispatch=EventTarget.prototype.dispatchEvent,E=Event,doc=document;"
    "const say=(phase,channel)=>{try{dispatch.call(doc,new E('korvane-permission-'+phase+':'+channel))}catch(e){}};"
    "const wrap=(owner,name,channel,callbacks)=>{"
    "const d=owner&&Object.getOwnPropertyDescriptor(owner,name);"
    "if(!d||typeof d.value!=='function')return;"
    "const f=d.value;"
    "d.value={[name](...args){"
    "say('ask',channel);"
    "let over=false;const done=()=>{if(!over){over=true;say('done',channel)}};"
    "if(callbacks){const ok=args[0],fail=args[1];"
    "args[0]=function(...r){done();if(typeof ok==='function')return ok.apply(this,r)};"
    "args[1]=function(...r){done();if(typeof fail==='function')return fail.apply(this,r)};}"
    "let result;try{result=f.apply(this,args)}catch(e){done();throw e}"
    "if(result&&typeof result.then==='function')result.then(done,done);else if(!callbacks)done();"
    "return result}}[name];"
    "Object.defineProperty(owner,name,d)};"
    "wrap(window.Notification,'requestPermission','notifications');"
    "const g=window.Geolocation&&Geolocation.prototype;"
    "wrap(g,'getCurrentPosition','geolocation',true);wrap(g,'watchPosition','geolocation',true);"
    "const m=window.MediaDevices&&MediaDevices.prototype;"
    "wrap(m,'getUserMedia','media');wrap(m,'getDisplayMedia','display');wrap(m,'enumerateDevices','devices');"
    "const c=window.Clipboard&&Clipboard.prototype;"
    "wrap(c,'read','clipboard');wrap(c,'readText','clipboard');"
    "wrap(window.Navigator&&Navigator.prototype,'requestMediaKeySystemAccess','mediakeys');"
    "})();";

// In the client's own world of every frame: the events above go to the host
// with the frame's real origin and its top page's, which the page cannot change.
const char reportingScript[] =
    "(()=>{"
    "const host=window.webkit.messageHandlers.korvaneAsking;"
    "const token=Math.random().toString(36).slice(2,12);let count=0;"
    "const a=location.ancestorOrigins;"
    "const top=a&&a.length?a[a.length-1]:location.origin;"
    "for(const channel of ['notifications','geolocation','media','display','devices','clipboard','mediakeys']){"
    "const open=[];"
    "document.addEventListener('korvane-permission-ask:'+channel,()=>{"
    "const id=token+'-'+(++count);open.push(id);"
    "host.postMessage(['ask',channel,id,location.origin,top].join(' '))},true);"
    "document.addEventListener('korvane-permission-done:'+channel,()=>{"
    "const id=open.shift();if(id)host.postMessage('done '+id)},true);"
    "}})();";

using AnswerKey = std::pair<std::string, SitePermission>;

// An entry in `waiting` exists just while its question is open, and each request in it holds one
// reference.
struct Permissions {
    std::string file;
    PermissionAnswers answers;
    // One list for all views: a request finds its asking by channel and top origin, not by view.
    OpenAskings askings;
    // Requests waiting for the dialog of the same site and kind: one answer serves them all.
    std::map<AnswerKey, std::vector<WebKitPermissionRequest*>> waiting;
};

Permissions& permissions() {
    static Permissions kept;
    return kept;
}

void save() {
    const Permissions& kept = permissions();
    // Empty until startSitePermissions has named the file; nothing is written before that.
    if (kept.file.empty()) return;
    const std::string text = answersFileText(kept.answers);
    GError* error = nullptr;
    // A new file renamed over the old one: a crash leaves one or the other, whole.
    if (!g_file_set_contents(kept.file.c_str(), text.c_str(), static_cast<gssize>(text.size()), &error)) {
        // A failed write costs only the lasting copy: the answer stays in memory, and the next
        // save() writes the full list again.
        writeDiagnostic(std::string("cannot keep the permission answers: ") + error->message);
        g_error_free(error);
    }
}

PermissionAnswers readAnswers(const std::string& file) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return {};  // none yet
    AnswersReading reading = readAnswersFile(std::string_view(contents, length));
    g_free(contents);
    if (reading.damaged) {
        // The damaged text moves out of the way because the next save() replaces the whole file; a
        // ".damaged" file from an earlier time is overwritten.
        const std::string aside = file + ".damaged";
        const bool moved = g_rename(file.c_str(), aside.c_str()) == 0;
        writeDiagnostic("permission answers damaged (" + reading.problem + "): " +
                        (moved ? "set aside as " + aside : std::string("left as it is")) + "; starting with none");
    }
    return reading.answers;
}

// The caller owns the list and the origins in it, and frees both. No matching origin gives a null
// list, which GLib takes as an empty one.
GList* originList(SitePermission kind, PermissionAnswer answer) {
    GList* origins = nullptr;
    for (const std::string& origin : originsAnswered(permissions().answers, kind, answer)) {
        origins = g_list_append(origins, webkit_security_origin_new_for_uri(origin.c_str()));
    }
    return origins;
}

// So Notification.permission is right from a page's first script.
void onInitializeNotificationPermissions(WebKitWebContext* context, gpointer) {
    // Read from memory when WebKit asks, so answers given since the start count too, not only
    // those from the file.
    GList* allowed = originList(SitePermission::Notifications, PermissionAnswer::Allow);
    GList* blocked = originList(SitePermission::Notifications, PermissionAnswer::Block);
    webkit_web_context_initialize_notification_permissions(context, allowed, blocked);
    g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
    g_list_free_full(blocked, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

struct RequestKind {
    SitePermission kind;
    // Must be one of the names the scripts use, or no asking will match and the origin falls back
    // to the top page's. Empty for website data access, which never looks up an asking.
    const char* channel;  // as the frames' scripts name it
};

// The kinds a user can judge; the others (pointer lock, missing media
// plug-ins) keep WebKit's own default.
std::optional<RequestKind> kindOf(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // Tested first, since the code after it knows only camera and microphone.
        if (webkit_user_media_permission_is_for_display_device(media)) {
            return RequestKind{SitePermission::DisplayCapture, "display"};
        }
        const bool audio = webkit_user_media_permission_is_for_audio_device(media);
        const bool video = webkit_user_media_permission_is_for_video_device(media);
        if (audio && video) return RequestKind{SitePermission::MicrophoneAndCamera, "media"};
        // At most one of the two is set here: video alone gives Camera, and whatever has no video
        // counts as Microphone.
        return RequestKind{video ? SitePermission::Camera : SitePermission::Microphone, "media"};
    }
    const struct {
        GType type;
        RequestKind kind;
    } others[] = {
        {WEBKIT_TYPE_NOTIFICATION_PERMISSION_REQUEST, {SitePermission::Notifications, "notifications"}},
        {WEBKIT_TYPE_GEOLOCATION_PERMISSION_REQUEST, {SitePermission::Geolocation, "geolocation"}},
        {WEBKIT_TYPE_DEVICE_INFO_PERMISSION_REQUEST, {SitePermission::DeviceInfo, "devices"}},
        {WEBKIT_TYPE_CLIPBOARD_PERMISSION_REQUEST, {SitePermission::ClipboardRead, "clipboard"}},
        {WEBKIT_TYPE_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST, {SitePermission::MediaKeys, "mediakeys"}},
        {WEBKIT_TYPE_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST, {SitePermission::WebsiteDataAccess, ""}},
    };
    for (const auto& other : others) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(request, other.type)) return other.kind;
    }
    // onPermissionRequest turns this into FALSE, which leaves the request to WebKit's default
    // handling.
    return std::nullopt;
}

void give(WebKitPermissionRequest* request, bool allow) {
    if (allow) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
}

// TRUE tells WebKit the request is taken on here, even when its answer comes only later, from a
// dialog.
gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    const std::optional<RequestKind> kind = kindOf(request);
    if (!kind) return FALSE;

    std::string origin;
    std::string question;
    // While true, the request may use a stored answer, join a question already open and have its
    // outcome stored; when false it gets a dialog of its own and nothing is kept.
    bool remembered = true;
    if (kind->kind == SitePermission::WebsiteDataAccess) {
        // This request names its domains itself; WebKit keeps what is granted.
        auto* access = WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request);
        question = std::string(webkit_website_data_access_permission_request_get_requesting_domain(access)) +
                   " wants to use its cookies and data while embedded in " +
                   webkit_website_data_access_permission_request_get_current_domain(access);
        remembered = false;
    } else {
        const char* uri = webkit_web_view_get_uri(view);
        // Takes the matching asking off the list, so it runs once for each request, even one that
        // a stored answer then settles. When a map frame inside a news page calls
        // getCurrentPosition, its open "geolocation" asking carries the news page as top, so the
        // question and the stored answer name the map's origin, not that of the page around it.
        origin = requestingOrigin(permissions().askings, kind->channel, siteOrigin(uri != nullptr ? uri : ""));
        question = permissionQuestion(origin, kind->kind);
        // A frame without an origin of its own is asked about each time.
        remembered = !origin.empty();
    }
    if (remembered) {
        if (const std::optional<PermissionAnswer> answer =
                rememberedAnswer(permissions().answers, origin, kind->kind)) {
            give(request, *answer == PermissionAnswer::Allow);
            return TRUE;
        }
    }

    g_object_ref(request);  // the page waits for the answer
    // Both devices together are a kind of their own, so a camera request does not join an open
    // microphone-and-camera question.
    const AnswerKey key{origin, kind->kind};
    if (remembered) {
        // The first request opens the entry and asks; later ones for the same key only join the
        // list. With three requests in a row `added` is true, false, false: one dialog, whose
        // answer serves all three.
        auto [entry, added] = permissions().waiting.try_emplace(key);
        entry->second.push_back(request);
        if (!added) return TRUE;  // its question is already asked
    }
    askPermission(static_cast<GtkWindow*>(data), question, remembered, [request, key, remembered](PromptAnswer answer) {
        const bool allow = answer == PromptAnswer::Allow;
        if (!remembered) {
            give(request, allow);
            g_object_unref(request);
            return;
        }
        // The list leaves the map before any request is answered, so a request arriving from then
        // on opens a new entry instead of joining a list already being worked off.
        std::vector<WebKitPermissionRequest*> waiting = std::move(permissions().waiting[key]);
        permissions().waiting.erase(key);
        for (WebKitPermissionRequest* each : waiting) {
            give(each, allow);
            g_object_unref(each);
        }
        // The waiting requests were denied above, but nothing is stored, so the site's next
        // request asks again.
        if (answer == PromptAnswer::BlockOnce) return;
        rememberAnswer(permissions().answers, key.first, key.second,
                       allow ? PermissionAnswer::Allow : PermissionAnswer::Block);
        // Written after each lasting answer, so keeping it does not depend on an orderly exit.
        save();
    });
    return TRUE;
}

void onFrameMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (value == nullptr || !jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    // FrameAsking keeps strings of its own, so the text can be freed right after.
    readFrameMessage(permissions().askings, text != nullptr ? text : "");
    g_free(text);
}

// Views that share a content manager (a popup and its opener) share its scripts.
void addFrameScripts(WebKitUserContentManager* content) {
    // Scripts added twice would wrap the page's functions twice and report one call as several
    // askings, leaving open ones that belong to no request.
    if (g_object_get_data(G_OBJECT(content), framesHandler) != nullptr) return;
    g_object_set_data(G_OBJECT(content), framesHandler, GINT_TO_POINTER(1));
    // This script runs in the page's world, where the functions it wraps are; the handler exists
    // only in the other world. Events on the shared document link the two: getUserMedia fires
    // "korvane-permission-ask:media", the reporting script posts "ask media" with an id and both
    // origins, and once the promise settles it posts "done" with the id of the oldest open media
    // asking.
    addUserScript(content, askingScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
    addUserScript(content, reportingScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, framesWorld);
    // Connected before the handler is registered, so no message can arrive without a listener.
    g_signal_connect(content, "script-message-received::korvaneAsking", G_CALLBACK(onFrameMessage), nullptr);
    webkit_user_content_manager_register_script_message_handler_in_world(content, framesHandler, framesWorld);
}

}  // namespace

// Has to run before the first view: until then requests find no stored answer and save() writes
// nothing.
void startSitePermissions(WebKitWebContext* context, const std::string& profileFolder) {
    Permissions& kept = permissions();
    kept.file = profileFolder + "/permissions.txt";
    kept.answers = readAnswers(kept.file);
    g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(onInitializeNotificationPermissions),
                     nullptr);
}

void askSitePermissions(WebKitWebView* view, GtkWindow* window) {
    addFrameScripts(webkit_web_view_get_user_content_manager(view));
    // `window` goes along without a reference, so it must live as long as the view can ask.
    g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), window);
}
