/*
 * Sets up what sites may use, in two stages: once for the web context, then for each view, whose
 * policies are made first and whose settings, permission dialogs and notifications are attached
 * afterwards. Remembered permission answers are read at once, while spell checking waits for the
 * intro's first frame.
 */
#include "client/webkit/site_features_gtk.h"

#include <vector>

#include "client/webkit/desktop_notifications_gtk.h"
#include "client/webkit/intro_frame_gtk.h"
#include "client/webkit/site_permissions_gtk.h"
#include "client/webkit/spelling_languages.h"

namespace {

void startSpellChecking(WebKitWebContext* context) {
    // An unset variable reads as null and is passed on as empty text.
    const char* language = g_getenv("LANGUAGE");
    const char* lang = g_getenv("LANG");
    std::vector<std::string> languages =
        spellingLanguages(language != nullptr ? language : "", lang != nullptr ? lang : "");
    std::vector<const char*> names;
    // The pointers borrow from `languages`, which must stay unchanged until WebKit has read the
    // null-terminated list.
    for (const std::string& name : languages) names.push_back(name.c_str());
    names.push_back(nullptr);
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
    webkit_web_context_set_spell_checking_languages(context, names.data());
    // WebKit keeps only the languages it has a dictionary for.
    const gchar* const* loaded = webkit_web_context_get_spell_checking_languages(context);
    if (loaded == nullptr || loaded[0] == nullptr) {
        const char* english[] = {"en_US", nullptr};
        webkit_web_context_set_spell_checking_languages(context, english);
    }
}

}  // namespace

void startSiteFeatures(WebKitWebContext* context, const std::string& profileFolder) {
    startSitePermissions(context, profileFolder);
    // Loading the dictionaries takes the UI thread for some 17 ms, which the
    // intro's first frame waited for; the site's text fields come later.
    afterIntroFrame([context] { startSpellChecking(context); });
}

WebKitWebsitePolicies* siteWebsitePolicies() {
    // The caller owns the returned object; the null ends the list of name and value pairs.
    return webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
}

void attachSiteFeatures(WebKitWebView* view, GtkWindow* window) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_webrtc(settings, TRUE);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    askSitePermissions(view, window);
    showDesktopNotifications(view, window);
}
