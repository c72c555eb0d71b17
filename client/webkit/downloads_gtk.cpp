/*
 * Carries each download of a web context from WebKit's signals to a file in the user's folder,
 * with a row of progress and buttons in a bar under the view. A download started by a user gesture
 * goes straight to begin; otherwise a dialog asks first. WebKit writes into a hidden part file,
 * which is moved to the final name on success and deleted on failure. Signal handlers share raw
 * Bar and Download pointers, which are never freed, and they read the failed flag and the row
 * pointer to learn what an earlier step already settled.
 */
#include "client/webkit/downloads_gtk.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "client/webkit/download_rules.h"
#include "client/webkit/engine_preload_gtk.h"
#include "client/webkit/new_windows_gtk.h"

namespace {

// The cast is needed because or-ing two enum values gives an int in C++.
const auto dialogFlags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// Key of the mark kept on a view's GObject data: non-null when its latest navigation came from a
// user gesture, absent otherwise.
const char gestureKey[] = "korvane-user-gesture";

struct Download;

struct Bar {
    GtkWindow* window = nullptr;
    std::vector<Download*> downloads;  // every one shown so far, in order
    GtkWidget* strip = nullptr;        // the bar, hidden until the first download
    GtkWidget* items = nullptr;        // a box of one row per download
};

// One download, from WebKit's "download-started" to the end of its row in the bar.
struct Download {
    Bar* bar = nullptr;
    WebKitDownload* download = nullptr;  // a reference of its own
    // Fixed when the download starts, so navigations that follow do not change whether the user is
    // asked.
    bool userStarted = false;
    std::string folder;
    std::string name;      // the final name in `folder`
    std::string partPath;  // where WebKit writes it until it is complete
    // Covers refusal, cancelling, an unwritable folder and a failed final move. It is set before
    // the code itself cancels, so that onFailed can tell the outcome was already dealt with.
    bool failed = false;
    // Set when WebKit reports the end, which it also does after a failure, so true does not mean
    // success.
    bool finished = false;
    // Null until begin adds the row, and null again once onCloseBar destroys it. The widgets below
    // live inside it, so their pointers may be used only while this one is not null.
    GtkWidget* row = nullptr;
    GtkWidget* nameLabel = nullptr;
    GtkWidget* progress = nullptr;
    GtkWidget* status = nullptr;
    GtkWidget* openFile = nullptr;
    GtkWidget* openFolder = nullptr;
    GtkWidget* cancel = nullptr;
};

std::string finalPath(const Download& item) { return item.folder + "/" + item.name; }

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) == TRUE; }

std::string environment(const char* name) {
    const char* value = g_getenv(name);
    return value != nullptr ? value : "";
}

// Read each time: the user may have moved the folder since the client started.
std::string userDownloadsFolder() {
    const std::string home = environment("HOME");
    const std::string file = userDirsFile(home, environment("XDG_CONFIG_HOME"));
    std::string text;
    char* contents = nullptr;
    // A missing or unreadable file leaves the text empty, and downloadsFolder then falls back to
    // its default.
    if (!file.empty() && g_file_get_contents(file.c_str(), &contents, nullptr, nullptr)) {
        text = contents;
        g_free(contents);
    }
    return downloadsFolder(text, home);
}

std::string siteOf(WebKitDownload* download) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    GUri* parsed = uri != nullptr ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (parsed == nullptr) return "this site";
    std::string site = g_uri_get_host(parsed) != nullptr ? g_uri_get_host(parsed) : "this site";
    // The port is -1 when the address names none, so a default port is not shown.
    if (g_uri_get_port(parsed) > 0) site.append(":").append(std::to_string(g_uri_get_port(parsed)));
    g_uri_unref(parsed);
    return site;
}

// The desktop's program for the file or folder, started as gtk_show_uri_on_window
// would, with the user's own environment.
void showUri(GtkWindow* window, const std::string& path) {
    char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    // The conversion fails for a path that is not absolute; the click then does nothing.
    if (uri == nullptr) return;
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(window)));
    keepEnginePreloadOut(G_APP_LAUNCH_CONTEXT(context));
    g_app_info_launch_default_for_uri(uri, G_APP_LAUNCH_CONTEXT(context), nullptr);
    g_object_unref(context);
    g_free(uri);
}

void onOpenFile(GtkButton*, gpointer data) {
    auto* item = static_cast<Download*>(data);
    // The path is built at the click, so it uses the name that moveToFinalName settled on, which
    // may differ from the first choice.
    showUri(item->bar->window, finalPath(*item));
}

void onOpenFolder(GtkButton*, gpointer data) {
    auto* item = static_cast<Download*>(data);
    showUri(item->bar->window, item->folder);
}

// Only asks WebKit to stop. The status text and the removal of the part file follow in onFailed,
// when the "failed" signal arrives.
void onCancel(GtkButton*, gpointer data) { webkit_download_cancel(static_cast<Download*>(data)->download); }

void setStatus(Download& item, const std::string& text) { gtk_label_set_text(GTK_LABEL(item.status), text.c_str()); }

// Builds the row and shows the bar. The buttons keep the address of `item`, so it must outlive the
// row and must not move in memory.
void addRow(Download& item) {
    item.row = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    item.nameLabel = gtk_label_new(item.name.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(item.nameLabel), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(item.nameLabel), 32);
    gtk_label_set_xalign(GTK_LABEL(item.nameLabel), 0);
    item.progress = gtk_progress_bar_new();
    item.status = gtk_label_new("Starting\xe2\x80\xa6");
    gtk_label_set_xalign(GTK_LABEL(item.status), 0);
    gtk_label_set_ellipsize(GTK_LABEL(item.status), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(item.status), 40);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    item.openFile = gtk_button_new_with_mnemonic("_Open");
    item.openFolder = gtk_button_new_with_label("Open folder");
    item.cancel = gtk_button_new_with_label("Cancel");
    // Both stay disabled until onFinished has put the file under its final name; before that there
    // is only a part file.
    gtk_widget_set_sensitive(item.openFile, FALSE);
    gtk_widget_set_sensitive(item.openFolder, FALSE);
    g_signal_connect(item.openFile, "clicked", G_CALLBACK(onOpenFile), &item);
    g_signal_connect(item.openFolder, "clicked", G_CALLBACK(onOpenFolder), &item);
    g_signal_connect(item.cancel, "clicked", G_CALLBACK(onCancel), &item);
    for (GtkWidget* button : {item.openFile, item.openFolder, item.cancel}) {
        gtk_box_pack_start(GTK_BOX(buttons), button, FALSE, FALSE, 0);
    }
    for (GtkWidget* part : {item.nameLabel, item.progress, item.status, buttons}) {
        gtk_box_pack_start(GTK_BOX(item.row), part, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(item.bar->items), item.row, FALSE, FALSE, 0);
    item.bar->downloads.push_back(&item);
    gtk_widget_show_all(item.row);
    // The strip is excluded from show_all and may have been hidden by its close button, so it is
    // shown explicitly for each new download.
    gtk_widget_show(item.bar->strip);
}

// The part file reserves a name of its own beside the final one; WebKit may write over it.
bool start(Download& item) {
    if (item.folder.empty() || g_mkdir_with_parents(item.folder.c_str(), 0755) != 0) {
        item.name = item.name.empty() ? "download" : item.name;
        return false;
    }
    // This looks for a free name but does not reserve it. Two running downloads of "report.pdf"
    // can both choose that name; the first to finish gets it, and moveToFinalName gives the other
    // "report (1).pdf".
    item.name = uniqueName(item.name, [&item](const std::string& name) { return exists(item.folder + "/" + name); });
    if (item.name.empty()) return false;
    // For "report.pdf" this makes ".report.pdf.XXXXXX.part", hidden by the leading dot. It sits in
    // the same folder as the final file because a hard link cannot cross file systems.
    std::string part = item.folder + "/." + item.name + ".XXXXXX.part";
    // Fills in the X's and creates the file in one step, so no two downloads share a part file.
    // The descriptor is closed at once, as WebKit opens the path itself.
    const int file = g_mkstemp_full(part.data(), O_WRONLY | O_CLOEXEC, 0644);
    if (file < 0) return false;
    close(file);
    item.partPath = part;
    char* uri = g_filename_to_uri(part.c_str(), nullptr, nullptr);
    // Needed because the part file already exists, and WebKit would otherwise refuse the
    // destination.
    webkit_download_set_allow_overwrite(item.download, TRUE);
    webkit_download_set_destination(item.download, uri);
    g_free(uri);
    return true;
}

void begin(Download& item) {
    // Runs before addRow because it settles the name that the row's label shows. The row is added
    // even on failure, to carry the message.
    const bool started = start(item);
    addRow(item);
    if (!started) {
        // Set before cancelling, so that onFailed leaves the message below in place instead of
        // writing "Cancelled" over it.
        item.failed = true;
        webkit_download_cancel(item.download);
        setStatus(item, "Failed: cannot write in " + item.folder);
    }
}

void onAnswer(GtkDialog* dialog, int response, gpointer data) {
    auto* item = static_cast<Download*>(data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // Any other response counts as a refusal, including closing the dialog by its window button.
    if (response == GTK_RESPONSE_ACCEPT) {
        begin(*item);
    } else {
        item->failed = true;  // refused: nothing was written, no row shown
        webkit_download_cancel(item->download);
    }
}

// Asked first: the page started it without the user's click or key.
void ask(Download& item) {
    const std::string site = siteOf(item.download);
    // The name and the site come from outside, so they are passed as arguments to "%s" and never
    // as the format: a name like "100%s.txt" appears as it is. The saved name may still gain a
    // number, since start looks for a free one after the answer.
    GtkWidget* dialog = gtk_message_dialog_new(item.bar->window, dialogFlags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                               "Save \xe2\x80\x9c%s\xe2\x80\x9d?", item.name.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s wants to save this file in %s.",
                                             site.c_str(), item.folder.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Don't Save", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Save", GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_title(GTK_WINDOW(dialog), "Save a file");
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    g_signal_connect(dialog, "response", G_CALLBACK(onAnswer), &item);
    // Returns at once instead of running a nested loop; the download waits without a destination
    // until onAnswer is called.
    gtk_widget_show(dialog);
}

gboolean onDecideDestination(WebKitDownload*, char* suggested, gpointer data) {
    auto* item = static_cast<Download*>(data);
    // A null suggestion is treated as an empty one, for which safeFileName supplies a name.
    item->name = safeFileName(suggested != nullptr ? suggested : "");
    item->folder = userDownloadsFolder();
    if (item->userStarted) {
        begin(*item);
    } else {
        ask(*item);
    }
    return TRUE;  // the destination is set now or once the user answers
}

void onReceivedData(WebKitDownload* download, guint64, gpointer data) {
    auto* item = static_cast<Download*>(data);
    if (item->row == nullptr) return;
    const guint64 received = webkit_download_get_received_data_length(download);
    WebKitURIResponse* response = webkit_download_get_response(download);
    // Zero stands for an unknown length, whether the response is missing or gives no size; the bar
    // then pulses instead of showing a fraction.
    const guint64 total = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
    if (total > 0) {
        // The cast avoids integer division, which would stay at 0 until the end. With 1,500,000 of
        // 3,000,000 bytes received the fraction is 0.5.
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(item->progress), static_cast<double>(received) / total);
        setStatus(*item, byteCountText(received) + " of " + byteCountText(total));
    } else {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(item->progress));
        setStatus(*item, byteCountText(received));
    }
}

void onFailed(WebKitDownload*, GError* error, gpointer data) {
    auto* item = static_cast<Download*>(data);
    // Keeps the earlier value before the flag is set: true means begin or onAnswer cancelled the
    // download itself and the user already knows why.
    const bool refused = item->failed;
    item->failed = true;
    if (!item->partPath.empty()) g_unlink(item->partPath.c_str());
    if (refused || item->row == nullptr) return;
    // A null error does not match, so it falls through to "unknown error" below.
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    setStatus(*item, cancelled ? std::string("Cancelled")
                               : std::string("Failed: ") + (error != nullptr ? error->message : "unknown error"));
    gtk_widget_hide(item->cancel);
}

// The complete file takes its final name without replacing anything: link()
// refuses a name that appeared meanwhile, and the next free one is tried.
bool moveToFinalName(Download& item) {
    // Each round that finds the name taken picks another and tries again; the limit keeps a folder
    // that changes all the time from holding up the interface.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // link() creates the final name and checks that it is free in a single step, which a
        // separate exists() test could not do. Unlinking the part name afterwards leaves the data
        // under the final name alone.
        if (link(item.partPath.c_str(), finalPath(item).c_str()) == 0) {
            g_unlink(item.partPath.c_str());
            return true;
        }
        if (errno != EEXIST) {
            // A file system without hard links: a rename, which could only replace a file appearing this instant.
            if (!exists(finalPath(item)) && g_rename(item.partPath.c_str(), finalPath(item).c_str()) == 0) return true;
            break;
        }
        item.name =
            uniqueName(item.name, [&item](const std::string& name) { return exists(item.folder + "/" + name); });
        if (item.name.empty()) break;
    }
    // Reached when no name could be taken: the part file is deleted and the downloaded data with
    // it.
    g_unlink(item.partPath.c_str());
    return false;
}

void onFinished(WebKitDownload* download, gpointer data) {
    auto* item = static_cast<Download*>(data);
    item->finished = true;
    // WebKit emits "finished" after "failed" too, so this check keeps a failed or refused download
    // from being moved into place.
    if (item->failed || item->row == nullptr) return;
    gtk_widget_hide(item->cancel);
    if (!moveToFinalName(*item)) {
        item->failed = true;
        setStatus(*item, "Failed: cannot save it in " + item->folder);
        return;
    }
    // The name may have changed in moveToFinalName, so the label is set again.
    gtk_label_set_text(GTK_LABEL(item->nameLabel), item->name.c_str());
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(item->progress), 1.0);
    setStatus(*item, "Done, " + byteCountText(webkit_download_get_received_data_length(download)));
    gtk_widget_set_sensitive(item->openFile, TRUE);
    gtk_widget_set_sensitive(item->openFolder, TRUE);
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* item = new Download;  // lives as long as the process: the bar keeps its rows
    item->bar = static_cast<Bar*>(data);
    // The reference keeps the object valid for the Cancel button for as long as the row exists.
    item->download = WEBKIT_DOWNLOAD(g_object_ref(download));
    WebKitWebView* view = webkit_download_get_web_view(download);
    // Read before closeBlankPopup, because the mark is stored on the view which that call may
    // close. A download without a view counts as not started by the user and is asked about.
    item->userStarted = view != nullptr && g_object_get_data(G_OBJECT(view), gestureKey) != nullptr;
    // A new window whose address turned out to be a file has nothing to show.
    closeBlankPopup(view);
    g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), item);
    g_signal_connect(download, "received-data", G_CALLBACK(onReceivedData), item);
    g_signal_connect(download, "failed", G_CALLBACK(onFailed), item);
    g_signal_connect(download, "finished", G_CALLBACK(onFinished), item);
}

// Closing the bar clears the downloads that have ended; running ones stay.
void onCloseBar(GtkButton*, gpointer data) {
    auto* bar = static_cast<Bar*>(data);
    for (Download* item : bar->downloads) {
        // Skips rows already cleared by an earlier close, since the list keeps every download, and
        // those still running.
        if (item->row == nullptr || !(item->finished || item->failed)) continue;
        gtk_widget_destroy(item->row);
        item->row = nullptr;
    }
    // Running downloads go on while the strip is hidden; their rows are seen again when the next
    // download shows it.
    gtk_widget_hide(bar->strip);
}

gboolean onNavigation(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // Other decisions, such as the one on a response, carry no navigation action. Ignoring them
    // also keeps the mark from the click in place until the download it leads to starts.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    noteUserGesture(view, webkit_navigation_action_is_user_gesture(action));
    // FALSE leaves the decision to other handlers or WebKit's default; this one only takes note.
    return FALSE;
}

}  // namespace

GtkWidget* viewWithDownloadsBar(WebKitWebView* view, GtkWindow* window) {
    auto* bar = new Bar;  // lives as long as the process
    bar->window = window;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);

    bar->strip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    // The theme's own background, not the window's, which is the intro's colour.
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, "box { background-color: @theme_bg_color; padding: 6px; }", -1, nullptr);
    // Added to the strip's own style context, so the rule does not reach the boxes inside it.
    gtk_style_context_add_provider(gtk_widget_get_style_context(bar->strip), GTK_STYLE_PROVIDER(style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // Rows stand side by side: many of them scroll sideways, while the height follows the tallest
    // row.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
    bar->items = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    gtk_container_add(GTK_CONTAINER(scroller), bar->items);
    gtk_box_pack_start(GTK_BOX(bar->strip), scroller, TRUE, TRUE, 0);
    GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(close, "Close the downloads bar");
    gtk_widget_set_valign(close, GTK_ALIGN_START);
    g_signal_connect(close, "clicked", G_CALLBACK(onCloseBar), bar);
    gtk_box_pack_end(GTK_BOX(bar->strip), close, FALSE, FALSE, 0);
    // The order matters. The children are shown first, so that showing the strip is enough later;
    // then the strip is hidden and shut out of show_all, so that showing the whole window does not
    // reveal an empty bar. With the flag set first, show_all would do nothing here.
    gtk_widget_show_all(bar->strip);
    gtk_widget_hide(bar->strip);
    gtk_widget_set_no_show_all(bar->strip, TRUE);

    GtkWidget* separator = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
    // The line appears and goes with the strip. SYNC_CREATE copies the hidden state at once rather
    // than at the first change.
    g_object_bind_property(bar->strip, "visible", separator, "visible", G_BINDING_SYNC_CREATE);
    gtk_widget_set_no_show_all(separator, TRUE);
    gtk_box_pack_start(GTK_BOX(box), separator, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), bar->strip, FALSE, FALSE, 0);

    // Connected to the context, not the view, so call this function once per context: a second
    // call would make a second Download and row for each download.
    g_signal_connect(webkit_web_view_get_context(view), "download-started", G_CALLBACK(onDownloadStarted), bar);
    return box;
}

void recordUserGestures(WebKitWebView* view) {
    // "decide-policy" stops at the first handler that returns TRUE, so this must be connected
    // before any handler that may do so, or the mark goes stale.
    g_signal_connect(view, "decide-policy", G_CALLBACK(onNavigation), nullptr);
}

void noteUserGesture(WebKitWebView* view, bool started) {
    // Storing null removes the mark, so a navigation without a gesture clears what an earlier
    // click left.
    g_object_set_data(G_OBJECT(view), gestureKey, started ? GINT_TO_POINTER(1) : nullptr);
}
