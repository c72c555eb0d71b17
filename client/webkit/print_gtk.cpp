#include "client/webkit/print_gtk.h"

namespace {

struct PrintRequest {
    WebKitWebView* view;
    GtkWindow* window;
};

gboolean runDialog(gpointer data) {
    auto* request = static_cast<PrintRequest*>(data);
    WebKitPrintOperation* operation = webkit_print_operation_new(request->view);
    // Runs the dialog's own loop until the user prints or cancels; printing then goes on by itself.
    webkit_print_operation_run_dialog(operation, request->window);
    g_object_unref(operation);
    return G_SOURCE_REMOVE;
}

void release(gpointer data) {
    auto* request = static_cast<PrintRequest*>(data);
    g_object_unref(request->view);
    g_object_unref(request->window);
    delete request;
}

}  // namespace

void printPage(WebKitWebView* view, GtkWindow* window) {
    auto* request = new PrintRequest{WEBKIT_WEB_VIEW(g_object_ref(view)), GTK_WINDOW(g_object_ref(window))};
    g_idle_add_full(G_PRIORITY_DEFAULT, runDialog, request, release);
}
