/*
 * Catches navigations to addresses the view does not show itself and, for those another program
 * may open, asks the user before starting it. The policy handler ignores the decision, picks the
 * window to ask in and opens a dialog there; the dialog's response handler starts the program and
 * releases the request. The dialog does not block: a heap-allocated request carries the address,
 * program and window from question to answer, and a marker on the window holds off a second dialog
 * meanwhile.
 */
#include "client/webkit/other_programs_gtk.h"

#include <string>

#include "client/text/diagnostic.h"
#include "client/webkit/engine_preload_gtk.h"
#include "client/webkit/new_windows_gtk.h"
#include "client/webkit/scheme_rules.h"

namespace {

const auto dialogFlags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// Long addresses are cut in the dialog; the program still gets the whole one.
const std::size_t shownAddressLength = 300;

// One dialog at a time per window: a page cannot pile them up.
const char dialogOpenKey[] = "korvane-scheme-dialog";

struct Request {
    std::string address;
    GAppInfo* program = nullptr;  // owned; null when no program handles the scheme
    // Holds a reference of its own, which onResponse releases.
    GtkWindow* window = nullptr;
};

std::string shownAddress(const std::string& address) {
    if (address.size() <= shownAddressLength) return address;
    // The limit counts bytes, so the cut steps back over UTF-8 continuation bytes. If bytes 299 to
    // 301 are one character, end goes from 300 to 299 and that character is left out whole.
    std::size_t end = shownAddressLength;
    while (end > 0 && (static_cast<unsigned char>(address[end]) & 0xC0) == 0x80) --end;
    return address.substr(0, end) + "\xe2\x80\xa6";
}

void launch(const Request& request) {
    GdkAppLaunchContext* context =
        gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(request.window)));
    // Has to come before the launch, which takes the program's environment from this context.
    keepEnginePreloadOut(G_APP_LAUNCH_CONTEXT(context));
    // The list borrows the request's string, so g_list_free releases the node alone.
    GList* addresses = g_list_append(nullptr, const_cast<char*>(request.address.c_str()));
    GError* error = nullptr;
    if (!g_app_info_launch_uris(request.program, addresses, G_APP_LAUNCH_CONTEXT(context), &error)) {
        writeDiagnostic(std::string("cannot start ") + g_app_info_get_display_name(request.program) + ": " +
                        (error != nullptr ? error->message : "unknown error"));
        g_clear_error(&error);
    }
    g_list_free(addresses);
    g_object_unref(context);
}

void onResponse(GtkDialog* dialog, int response, gpointer data) {
    auto* request = static_cast<Request*>(data);
    // Escape and closing the dialog arrive as other response codes, so they clean up without
    // launching.
    if (response == GTK_RESPONSE_ACCEPT && request->program != nullptr) launch(*request);
    g_object_set_data(G_OBJECT(request->window), dialogOpenKey, nullptr);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (request->program != nullptr) g_object_unref(request->program);
    g_object_unref(request->window);
    delete request;
}

// "Open in <program>" (Enter) or Cancel (Escape); with no program, a dialog that says so.
void ask(GtkWindow* window, const std::string& address, const std::string& scheme) {
    // A request that comes while a dialog is open is dropped, not queued.
    if (g_object_get_data(G_OBJECT(window), dialogOpenKey) != nullptr) return;
    auto* request =
        new Request{address, g_app_info_get_default_for_uri_scheme(scheme.c_str()), GTK_WINDOW(g_object_ref(window))};
    GtkWidget* dialog;
    if (request->program != nullptr) {
        const std::string program = g_app_info_get_display_name(request->program);
        dialog = gtk_message_dialog_new(window, dialogFlags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                        "Open this address in %s?", program.c_str());
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
        const std::string open = "_Open in " + program;
        gtk_dialog_add_button(GTK_DIALOG(dialog), open.c_str(), GTK_RESPONSE_ACCEPT);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    } else {
        dialog = gtk_message_dialog_new(window, dialogFlags, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE,
                                        "No program on this computer opens %s: addresses.", scheme.c_str());
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_Close", GTK_RESPONSE_CLOSE);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    }
    // The address goes in as an argument, since a percent sign in it would otherwise be read as a
    // format directive.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", shownAddress(address).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request->program != nullptr ? "Open in another program" : "No program");
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), request);
    g_object_set_data(G_OBJECT(window), dialogOpenKey, dialog);
    gtk_widget_show(dialog);
}

gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    // A response decision carries no navigation action, so the cast below holds only for these two
    // types.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri != nullptr ? uri : "";
    const AddressUse use = addressUse(address);
    if (use == AddressUse::View) return FALSE;
    // The page stays as it is, whatever the user answers.
    webkit_policy_decision_ignore(decision);
    // A window.open() popup for such an address would stay empty: it goes, and its opener's window asks.
    GtkWindow* window = static_cast<GtkWindow*>(data);
    if (GtkWindow* opener = closeBlankPopup(view)) window = opener;
    // Any use other than View or OtherProgram ends here: ignored, with no question asked.
    if (use == AddressUse::OtherProgram) ask(window, address, addressScheme(address));
    return TRUE;
}

}  // namespace

// The handler keeps the window as a plain pointer without a reference, so the window must stay
// valid while the view can still navigate.
void handOtherSchemesOn(WebKitWebView* view, GtkWindow* window) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), window);
}
