// The floor of the Linux start-up figures: the least a WebKitGTK program does
// to show the client's intro page. One window of the client's size, centred,
// holding a web view with WebKit's defaults that loads the same filled page as
// an HTML string; nothing else (no profile, no bridge, no voice). Closing the
// window ends it.
//
// Each option adds one step the client takes, so that bench/linux.py can tell
// which of them the client's extra time goes to:
//   --sandbox     the web process sandbox
//   --profile DIR website data and cache under DIR, cookies in SQLite there
//   --background  the view painted in the intro's colour until its first frame
//   --voice       the intro voice through GStreamer, after the page is handed over
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "client/assets.h"
#include "client/intro.h"
#include "client/voice.h"

namespace {

struct Steps {
    bool sandbox = false;
    const char* profile = nullptr;
    bool background = false;
    bool voice = false;
};

bool readSteps(int argc, char** argv, Steps& steps) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sandbox") == 0) steps.sandbox = true;
        else if (std::strcmp(argv[i], "--background") == 0) steps.background = true;
        else if (std::strcmp(argv[i], "--voice") == 0) steps.voice = true;
        else if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) steps.profile = argv[++i];
        else return false;
    }
    return true;
}

WebKitWebView* newView(const Steps& steps) {
    if (!steps.sandbox && steps.profile == nullptr) return WEBKIT_WEB_VIEW(webkit_web_view_new());
    WebKitWebContext* context = nullptr;
    if (steps.profile != nullptr) {
        const std::string data = std::string(steps.profile) + "/data";
        const std::string cache = std::string(steps.profile) + "/cache";
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        const std::string cookies = data + "/cookies.sqlite";
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                     cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        context = webkit_web_context_new_with_website_data_manager(manager);
    } else {
        context = webkit_web_context_new();
    }
    if (steps.sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
    return WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) return 1;
    Steps steps;
    if (!readSteps(argc, argv, steps)) return 2;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 850);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitWebView* view = newView(steps);
    if (steps.background) {
        const GdkRGBA colour = {introBackground.red / 255.0, introBackground.green / 255.0,
                                introBackground.blue / 255.0, 1.0};
        webkit_web_view_set_background_color(view, &colour);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    const std::string page = introHTML(logoPNG);
    webkit_web_view_load_html(view, page.c_str(), nullptr);

    gtk_widget_show_all(window);
    if (steps.voice) playVoiceClip(introVoiceWAV);
    gtk_main();
    if (steps.voice) stopIntroVoice();
    return 0;
}
