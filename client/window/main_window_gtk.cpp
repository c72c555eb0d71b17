// The main window on Linux: a GTK 3 top-level window holding the WebKitGTK view.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <utility>

#include "client/assets.h"
#include "client/intro.h"
#include "client/guarded.h"
#include "client/session_bus_posix.h"
#include "client/single_instance_gtk.h"
#include "client/webkit/browser_view_gtk.h"
#include "client/webkit/downloads_gtk.h"
#include "client/webkit/view_behaviours_gtk.h"
#include "client/window/main_window.h"

struct MainWindow::Native {
    WindowSettings settings;
    GtkWindow* window = nullptr;  // made once the view has its first page
    WebKitWebView* view = nullptr;
    bool closed = false;
    bool shown = false;
    GdkGeometry geometry = {};
    int geometryHints = 0;  // GdkWindowHints
    bool resizable = true;
    int width = 0;  // a size asked for before the window was made; 0: none
    int height = 0;
};

namespace {

GList* iconList() {
    GList* icons = nullptr;
    for (std::span<const std::uint8_t> png : {icon16PNG, icon32PNG, icon48PNG, icon64PNG, icon128PNG, icon256PNG}) {
        GInputStream* stream = g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr);
        GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
        g_object_unref(stream);
        if (icon != nullptr) icons = g_list_append(icons, icon);
    }
    return icons;
}

// What setSize asked for, on the window: its minimum and maximum, then its size.
void applySizeHints(MainWindow::Native& self) {
    if (self.geometryHints == 0) return;
    gtk_window_set_geometry_hints(self.window, nullptr, &self.geometry, static_cast<GdkWindowHints>(self.geometryHints));
}

void applySize(MainWindow::Native& self) {
    gtk_window_set_resizable(self.window, self.resizable ? TRUE : FALSE);
    if (self.width > 0 && self.height > 0) gtk_window_resize(self.window, self.width, self.height);
}

// The window's own background, behind the view, in the intro's colour rather than the theme's grey.
void paintIntroBackground(GtkWidget* window) {
    char css[64];
    std::snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", introBackground.red,
                  introBackground.green, introBackground.blue);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// The X server fills the window with the intro's colour as soon as it is
// mapped, before GTK draws anything: while WebKit starts its sandboxed web
// process the UI thread can be held for most of a second.
void onRealize(GtkWidget* window, gpointer) {
    const GdkRGBA colour = introBackgroundRGBA();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_rgba(gtk_widget_get_window(window), &colour);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Closing (the window manager's close request) destroys the window at once; the loop then ends.
void onDestroy(GtkWidget*, gpointer data) {
    static_cast<MainWindow::Native*>(data)->closed = true;
    if (gtk_main_level() > 0) gtk_main_quit();
}

// Nothing may unwind into GLib; a task that fails leaves the others to run.
gboolean runTask(gpointer data) {
    guarded("task failed", *static_cast<Task*>(data));
    return G_SOURCE_REMOVE;
}

void deleteTask(gpointer data) { delete static_cast<Task*>(data); }

// GTK's start. Where no session bus can be found but by a dbus-launch that
// is not installed, the bus's standard place is named as the address
// meanwhile (client/session_bus.h): GTK's accessibility bridge, and GTK's
// check for a file-transfer portal, made once, the first time a list of URI
// targets is made (the view makes one), then fail at once instead of forking
// the process. Taken back before the engine starts its processes: given an
// address, the engine sets up a proxy to the bus for its web process, which
// then warns that the bus is not there.
bool startGtk(int& argc, char**& argv) {
    const bool busPlaceNamed = nameSessionBusPlaceForGtkStart();
    const bool started = gtk_init_check(&argc, &argv);
    if (started && busPlaceNamed) {
        GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
        gtk_target_list_add_uri_targets(targets, 0);
        gtk_target_list_unref(targets);
    }
    if (busPlaceNamed) takeBackSessionBusPlace();
    return started;
}

}  // namespace

OpenResult MainWindow::open(const WindowSettings& settings) {
    // GDK's own --class option: WM_CLASS ("korvane-client", "korvane-client"),
    // matching the desktop entry, on every window GDK makes, its hidden leader
    // window too. Without it GDK capitalises the program name for the class.
    std::string program = g_get_prgname();
    std::string programClass = "--class=" + program;
    char* arguments[] = {program.data(), programClass.data(), nullptr};
    char** argv = arguments;
    int argc = 2;
    if (!startGtk(argc, argv)) return {nullptr, OpenFailure::NoDisplay};

    // The view first, the window once the view has its first page (showOnce):
    // WebKit starts its web process when the page is handed over, and every
    // millisecond before that is one more before the first frame.
    auto* self = new Native;
    self->settings = settings;
    MainWindow* opened = new MainWindow(*self);
    BrowserViewSettings viewSettings;
    viewSettings.profileFolder = settings.profileFolder;
    viewSettings.cacheFolder = settings.cacheFolder;
    viewSettings.developerSwitch = settings.developerSwitch;
    viewSettings.postTask = [opened](Task task) { opened->postTask(std::move(task)); };
    self->view = createBrowserView(viewSettings);
    if (self->view == nullptr) return {nullptr, OpenFailure::NoBrowserView};
    g_object_ref_sink(self->view);  // floating until the window takes it
    return {opened, OpenFailure::None};
}

// The window around the view, with the behaviours that need a window. Made in
// the same turn of the loop as the page is handed over, so no event of the
// view's comes before its handlers are connected.
static bool makeWindow(MainWindow::Native& self) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window == nullptr) return false;
    self.window = GTK_WINDOW(window);
    bringForwardOnLaterStarts(self.window);

    const WindowSettings& settings = self.settings;
    gtk_window_set_title(self.window, settings.title.c_str());
    const WindowSize size = outerSize(settings.width, settings.height);
    gtk_window_set_default_size(self.window, size.width, size.height);
    if (settings.centred) gtk_window_set_position(self.window, GTK_WIN_POS_CENTER);
    if (settings.iconId != 0) {
        GList* icons = iconList();
        gtk_window_set_icon_list(self.window, icons);
        g_list_free_full(icons, g_object_unref);
    }
    paintIntroBackground(window);
    g_signal_connect_after(window, "realize", G_CALLBACK(onRealize), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), &self);
    applySizeHints(self);
    applySize(self);

    gtk_container_add(GTK_CONTAINER(window), viewWithDownloadsBar(self.view, self.window));
    g_object_unref(self.view);  // the window holds it now
    attachViewBehaviours(self.view, self.window);
    // The view is the window's focus widget, so the page has the keyboard
    // focus when the window shows and whenever the window is activated again.
    if (settings.focusOnActivation) gtk_widget_grab_focus(GTK_WIDGET(self.view));
    return true;
}

// The window maps once the view has its first page: shown first, the window
// and WebKit's web process starting in the same moments stalled the first
// frame by about half a second in one start out of three.
static void showOnce(MainWindow::Native& self) {
    if (self.shown || self.closed) return;
    self.shown = true;
    if (self.window == nullptr && !makeWindow(self)) {
        self.closed = true;
        return;
    }
    gtk_widget_show_all(GTK_WIDGET(self.window));
    // The map request goes to the X server now, not when the loop first runs.
    gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(self.window)));
}

void MainWindow::setSize(int width, int height, SizeHint hint) {
    Native& self = *native_;
    switch (hint) {
    case SizeHint::Minimum:
        self.geometry.min_width = width;
        self.geometry.min_height = height;
        self.geometryHints |= GDK_HINT_MIN_SIZE;
        break;
    case SizeHint::Maximum:
        self.geometry.max_width = width;
        self.geometry.max_height = height;
        self.geometryHints |= GDK_HINT_MAX_SIZE;
        break;
    case SizeHint::None:
    case SizeHint::Fixed:
    default:
        self.resizable = hint != SizeHint::Fixed;
        self.width = width;
        self.height = height;
        if (self.window != nullptr) applySize(self);
        return;
    }
    if (self.window != nullptr) applySizeHints(self);
}

void MainWindow::showHtml(const std::string& html) {
    showPageText(native_->view, html);
    showOnce(*native_);
}

void MainWindow::runLoop() {
    showOnce(*native_);
    if (!native_->closed) gtk_main();
}

void MainWindow::requestClose() {
    if (native_->closed) return;
    if (native_->window == nullptr) {
        native_->closed = true;  // never shown: nothing on the screen to close
        return;
    }
    gtk_window_close(native_->window);
}

// Idle sources of one priority run in the order they were added, on a later
// turn of the loop than the one adding them; g_idle_add_full is safe from any thread.
void MainWindow::postTask(Task task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, runTask, new Task(std::move(task)), deleteTask);
}
