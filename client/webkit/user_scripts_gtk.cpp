#include "client/webkit/user_scripts_gtk.h"

void addUserScript(WebKitUserContentManager* content, const char* source, WebKitUserContentInjectedFrames frames,
                   const char* world) {
    WebKitUserScript* script =
        world != nullptr
            ? webkit_user_script_new_for_world(source, frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source, frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);  // takes a reference of its own
    webkit_user_script_unref(script);
}
