/*
 * Adds a text search bar to a web view and drives the view's find controller from it.
 * attachFindBar hangs one FindBar on the view, and later calls and the signal handlers reach the
 * bar through that struct. Typing goes through onSearchChanged to the controller, whose signals
 * come back to onCounted and onNotFound to fill the label. Enter, the buttons and findAgain end in
 * step, which moves within the search already begun. Without attachFindBar, openFindBar and
 * findAgain do nothing.
 */
#include "client/webkit/find_bar_gtk.h"

#include <string>

namespace {

const char barKey[] = "korvane-find-bar";

// Searching and counting share these options, so the number shown is for the same matches that
// stepping visits.
const guint findOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// Owns none of its pointers: entry and count are children of bar, which the overlay holds. The
// view owns the struct itself.
struct FindBar {
    WebKitWebView* view = nullptr;
    GtkWidget* bar = nullptr;
    GtkWidget* entry = nullptr;
    GtkWidget* count = nullptr;
};

FindBar* barOf(WebKitWebView* view) { return static_cast<FindBar*>(g_object_get_data(G_OBJECT(view), barKey)); }

WebKitFindController* finder(const FindBar& bar) { return webkit_web_view_get_find_controller(bar.view); }

const char* textOf(const FindBar& bar) { return gtk_entry_get_text(GTK_ENTRY(bar.entry)); }

void showCount(const FindBar& bar, guint matches) {
    std::string text;
    if (matches == 0)
        text = "No matches";
    else
        text = matches == 1 ? std::string("1 match") : std::to_string(matches) + " matches";
    gtk_label_set_text(GTK_LABEL(bar.count), text.c_str());
}

void onSearchChanged(GtkSearchEntry*, gpointer data) {
    const FindBar& bar = *static_cast<FindBar*>(data);
    const char* text = textOf(bar);
    // An emptied field ends the search and blanks the label, whereas a text without matches reads
    // "No matches".
    if (text[0] == '\0') {
        webkit_find_controller_search_finish(finder(bar));
        gtk_label_set_text(GTK_LABEL(bar.count), "");
        return;
    }
    webkit_find_controller_search(finder(bar), text, findOptions, G_MAXUINT);
    // Only asks for the count; the label changes when counted-matches reaches onCounted.
    webkit_find_controller_count_matches(finder(bar), text, findOptions, G_MAXUINT);
}

void step(const FindBar& bar, bool backwards) {
    // An empty field has no search to step through.
    if (textOf(bar)[0] == '\0') return;
    if (backwards)
        webkit_find_controller_search_previous(finder(bar));
    else
        webkit_find_controller_search_next(finder(bar));
}

// Leaves the text in the field, so openFindBar can search for it again.
void close(const FindBar& bar) {
    gtk_widget_hide(bar.bar);
    webkit_find_controller_search_finish(finder(bar));
    gtk_widget_grab_focus(GTK_WIDGET(bar.view));
}

void onCounted(WebKitFindController*, guint matches, gpointer data) {
    showCount(*static_cast<FindBar*>(data), matches);
}

void onNotFound(WebKitFindController*, gpointer data) { showCount(*static_cast<FindBar*>(data), 0); }

// Enter finds the next match, Shift+Enter the one before.
gboolean onEntryKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter)
        return FALSE;
    step(*static_cast<FindBar*>(data), (event->state & GDK_SHIFT_MASK) != 0);
    // TRUE keeps Enter from the entry's own handling; other keys got FALSE above and still reach
    // it.
    return TRUE;
}

void onNext(GtkWidget*, gpointer data) { step(*static_cast<FindBar*>(data), false); }
void onPrevious(GtkWidget*, gpointer data) { step(*static_cast<FindBar*>(data), true); }
void onClose(GtkWidget*, gpointer data) { close(*static_cast<FindBar*>(data)); }

GtkWidget* iconButton(const char* icon, const char* tooltip, GCallback clicked, FindBar* bar) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(button, tooltip);
    // Otherwise a click would take the keyboard focus from the field, and Enter would no longer
    // step.
    gtk_widget_set_can_focus(button, FALSE);
    g_signal_connect(button, "clicked", clicked, bar);
    return button;
}

// A floating box in the theme's notification style, like a browser's find bar.
GtkWidget* barWidgets(FindBar* bar) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_style_context_add_class(gtk_widget_get_style_context(box), "app-notification");
    gtk_widget_set_halign(box, GTK_ALIGN_END);
    gtk_widget_set_valign(box, GTK_ALIGN_START);
    gtk_widget_set_margin_end(box, 16);

    bar->entry = gtk_search_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(bar->entry), 24);
    gtk_entry_set_placeholder_text(GTK_ENTRY(bar->entry), "Find in page");
    bar->count = gtk_label_new("");
    // "1000 matches" is 12 characters, so the bar need not change its width for counts up to that.
    gtk_label_set_width_chars(GTK_LABEL(bar->count), 12);

    gtk_box_pack_start(GTK_BOX(box), bar->entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), bar->count, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), iconButton("go-up-symbolic", "Previous", G_CALLBACK(onPrevious), bar), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(box), iconButton("go-down-symbolic", "Next", G_CALLBACK(onNext), bar), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(box), iconButton("window-close-symbolic", "Close", G_CALLBACK(onClose), bar), FALSE,
                       FALSE, 0);

    g_signal_connect(bar->entry, "search-changed", G_CALLBACK(onSearchChanged), bar);
    g_signal_connect(bar->entry, "key-press-event", G_CALLBACK(onEntryKey), bar);
    g_signal_connect(bar->entry, "next-match", G_CALLBACK(onNext), bar);
    g_signal_connect(bar->entry, "previous-match", G_CALLBACK(onPrevious), bar);
    g_signal_connect(bar->entry, "stop-search", G_CALLBACK(onClose), bar);
    // Hidden until asked for, also when the window shows everything in it.
    gtk_widget_show_all(box);
    // Set after show_all, which skips a widget that has this flag and would leave the box's
    // children hidden.
    gtk_widget_set_no_show_all(box, TRUE);
    gtk_widget_hide(box);
    return box;
}

}  // namespace

void attachFindBar(WebKitWebView* view) {
    auto* bar = new FindBar{view};
    // The view deletes the struct when it goes. Attach once per view: a second call would delete
    // the first struct while its widgets' handlers still point to it.
    g_object_set_data_full(G_OBJECT(view), barKey, bar, [](gpointer bar) { delete static_cast<FindBar*>(bar); });
    bar->bar = barWidgets(bar);
    WebKitFindController* controller = webkit_web_view_get_find_controller(view);
    g_signal_connect(controller, "counted-matches", G_CALLBACK(onCounted), bar);
    g_signal_connect(controller, "failed-to-find-text", G_CALLBACK(onNotFound), bar);

    GtkWidget* overlay = gtk_overlay_new();
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    // In a box (the main window's, with the downloads bar below the page) the
    // overlay takes the view's place and packing.
    gboolean expand = TRUE, fill = TRUE;
    guint padding = 0;
    GtkPackType packing = GTK_PACK_START;
    int position = 0;
    // Read before the view is removed, since its packing and position in the parent go with it.
    if (parent != nullptr && GTK_IS_BOX(parent)) {
        gtk_box_query_child_packing(GTK_BOX(parent), GTK_WIDGET(view), &expand, &fill, &padding, &packing);
        gtk_container_child_get(GTK_CONTAINER(parent), GTK_WIDGET(view), "position", &position, nullptr);
    }
    // Removing the view drops the parent's reference, which may be the last; this one keeps it
    // alive until the overlay holds it.
    g_object_ref(view);
    if (parent != nullptr) gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(view));
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
    g_object_unref(view);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bar->bar);
    if (parent != nullptr) gtk_container_add(GTK_CONTAINER(parent), overlay);
    if (parent != nullptr && GTK_IS_BOX(parent)) {
        gtk_box_set_child_packing(GTK_BOX(parent), overlay, expand, fill, padding, packing);
        // Adding puts the overlay last. With the view at 0 and another child at 1, removal moves
        // that child to 0, the overlay lands at 1, and this brings it back to 0.
        gtk_box_reorder_child(GTK_BOX(parent), overlay, position);
    }
    gtk_widget_show(overlay);
}

void openFindBar(WebKitWebView* view) {
    FindBar* bar = barOf(view);
    if (bar == nullptr) return;
    // Taken before the bar is shown: only a reopened bar needs its search started again, because
    // close ended it. An open one keeps its place among the matches.
    const bool wasOpen = gtk_widget_get_visible(bar->bar);
    gtk_widget_show(bar->bar);
    gtk_widget_grab_focus(bar->entry);  // selects the text already there
    if (!wasOpen && textOf(*bar)[0] != '\0') onSearchChanged(nullptr, bar);
}

void findAgain(WebKitWebView* view, bool backwards) {
    FindBar* bar = barOf(view);
    // A hidden bar is skipped even if its field still holds text, as close has finished that
    // search.
    if (bar != nullptr && gtk_widget_get_visible(bar->bar)) step(*bar, backwards);
}
