#include "client/webkit/intro_frame_gtk.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

const char handlerName[] = "korvaneFrame";

// Once the page's first image has loaded, the next frame paints it; the
// second animation frame after that runs once that frame has gone out.
// (image.decode() would say the same, but it holds the image back from the
// first paint: about 10 ms later on screen.)
const char frameScript[] =
    "(()=>{"
    "const host=window.webkit.messageHandlers.korvaneFrame;"
    "const image=document.images[0];"
    "if(!host||!image)return;"
    "const report=()=>requestAnimationFrame(()=>requestAnimationFrame(()=>host.postMessage(null)));"
    "if(image.complete)report();"
    "else{image.addEventListener('load',report,{once:true});image.addEventListener('error',report,{once:true});}"
    "})();";

enum class Stage { Loading, Reported, Shown, Gone };

using Tasks = std::vector<std::function<void()>>;

struct Watch {
    WebKitUserContentManager* content = nullptr;
    WebKitUserScript* script = nullptr;
    Stage stage = Stage::Loading;
    int documentsCommitted = 0;
    gulong drawHandler = 0;
    Tasks waiting;     // run once the frame is shown
    Tasks afterwards;  // run once it is shown or the first document has gone
};

Watch watch;

// Only the first document reports; later documents never see the handler.
void stopListening(WebKitWebView* view) {
    if (watch.script == nullptr) return;
    webkit_user_content_manager_remove_script(watch.content, watch.script);
    webkit_user_script_unref(watch.script);
    watch.script = nullptr;
    webkit_user_content_manager_unregister_script_message_handler(watch.content, handlerName);
    if (watch.drawHandler != 0) g_signal_handler_disconnect(view, watch.drawHandler);
    watch.drawHandler = 0;
}

// `list` is watch.waiting or watch.afterwards.
gboolean runTasks(gpointer list) {
    Tasks& queued = *static_cast<Tasks*>(list);
    Tasks tasks = std::move(queued);
    queued.clear();
    for (const std::function<void()>& task : tasks) task();
    return G_SOURCE_REMOVE;
}

// The view's draw after the report puts the frame with the image into the
// window; what waits runs once the loop has finished that paint.
gboolean onDraw(GtkWidget* view, cairo_t*, gpointer) {
    if (watch.stage != Stage::Reported) return FALSE;
    watch.stage = Stage::Shown;
    stopListening(WEBKIT_WEB_VIEW(view));
    g_idle_add(runTasks, &watch.waiting);
    g_idle_add(runTasks, &watch.afterwards);
    return FALSE;
}

void onReport(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer view) {
    if (watch.stage != Stage::Loading || watch.documentsCommitted != 1) return;
    watch.stage = Stage::Reported;
    gtk_widget_queue_draw(GTK_WIDGET(view));
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED || ++watch.documentsCommitted < 2) return;
    if (watch.stage == Stage::Shown) return;
    watch.stage = Stage::Gone;
    watch.waiting.clear();
    stopListening(view);
    g_idle_add(runTasks, &watch.afterwards);
}

}  // namespace

void watchIntroFrame(WebKitWebView* view, WebKitUserContentManager* content) {
    watch.content = content;
    watch.script = webkit_user_script_new(frameScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, watch.script);
    g_signal_connect(content, "script-message-received::korvaneFrame", G_CALLBACK(onReport), view);
    webkit_user_content_manager_register_script_message_handler(content, handlerName);
    watch.drawHandler = g_signal_connect(view, "draw", G_CALLBACK(onDraw), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
}

void whenIntroFrameShown(void (*task)()) {
    if (watch.stage == Stage::Gone) return;
    watch.waiting.push_back(task);
    if (watch.stage == Stage::Shown) g_idle_add(runTasks, &watch.waiting);
}

void afterIntroFrame(std::function<void()> task) {
    watch.afterwards.push_back(std::move(task));
    if (watch.stage == Stage::Shown || watch.stage == Stage::Gone) g_idle_add(runTasks, &watch.afterwards);
}
