// The floor of the Linux start-up figures: the least a WebKitGTK program does
// to show the client's intro page. One window of the client's size, centred,
// holding a web view with WebKit's defaults that loads the same filled page as
// an HTML string; nothing else (no profile, no bridge, no voice). Closing the
// window ends it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "client/assets.h"
#include "client/intro.h"

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) return 1;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 850);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    const std::string page = introHTML(logoPNG);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), nullptr);

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
