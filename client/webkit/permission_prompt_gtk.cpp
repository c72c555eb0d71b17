/*
 * Shows permission questions one at a time, in the order they were asked. askPermission puts a
 * question in the queue, askNext takes the first one whose window still exists and shows its
 * dialog, and finish passes on the answer and schedules askNext again from an idle callback. The
 * queue and the pointer to the current question are shared by all windows and have no lock, so
 * everything here belongs on the GTK main thread.
 */
#include "client/webkit/permission_prompt_gtk.h"

#include <deque>
#include <memory>
#include <utility>

#include "client/guarded.h"

namespace {

// Positive, because GTK's own responses are negative: closing the dialog or pressing Escape can
// then never be taken for a button.
enum { responseBlock = 1, responseAllow = 2 };

// Must stay at one place in memory while its window lives, because GObject keeps the address of
// the `window` field to clear it. That is why the queue holds pointers. The queue owns a question
// until askNext hands it to `asking`, and finish deletes it.
struct Question {
    GtkWindow* window = nullptr;  // cleared by GObject when the window goes
    std::string text;
    bool remembered = true;
    std::function<void(PromptAnswer)> answered;
    bool done = false;

    void answer(PromptAnswer given) {
        if (done) return;
        // Set before the callback runs, so a second call, even from inside the callback, does
        // nothing.
        done = true;
        guarded("permission answer failed", [&] { answered(given); });
    }
};

std::deque<std::unique_ptr<Question>> waiting;
Question* asking = nullptr;  // the question whose dialog shows

void askNext();

gboolean askNextLater(gpointer) {
    askNext();
    return G_SOURCE_REMOVE;
}

// Whatever ends the dialog (a button, Escape, the window manager's close, the
// parent's end) ends up here once; the next question is shown on a later turn.
void finish(GtkWidget* dialog, PromptAnswer given, bool destroyDialog) {
    Question* question = asking;
    // onDestroy takes a null pointer here to mean that the question is already finished;
    // destroying the dialog below triggers it.
    asking = nullptr;
    if (question != nullptr) {
        question->answer(given);
        // Without this GObject would later write null into the deleted question. If the window is
        // already gone, the weak pointer went with it.
        if (question->window != nullptr) {
            g_object_remove_weak_pointer(G_OBJECT(question->window), reinterpret_cast<gpointer*>(&question->window));
        }
        delete question;
    }
    if (destroyDialog) gtk_widget_destroy(dialog);
    g_idle_add(askNextLater, nullptr);
}

void onResponse(GtkDialog* dialog, gint response, gpointer) {
    finish(GTK_WIDGET(dialog),
           response == responseAllow   ? PromptAnswer::Allow
           : response == responseBlock ? PromptAnswer::Block
                                       : PromptAnswer::BlockOnce,
           true);
}

// Covers a dialog that ends without a response, as when its parent window is destroyed. The dialog
// is already being destroyed, so finish must not do it again.
void onDestroy(GtkWidget* dialog, gpointer) {
    if (asking != nullptr) finish(dialog, PromptAnswer::BlockOnce, false);
}

GtkWidget* questionDialog(const Question& question) {
    GtkWidget* dialog = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_set_title(window, question.text.c_str());
    gtk_window_set_transient_for(window, question.window);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);

    GtkWidget* text = gtk_label_new(nullptr);
    const std::string line = question.text + ".";
    const char* note = question.remembered ? "Your answer is remembered for this site." : "";
    // The escaping applies to the inserted texts only: a "<" or "&" in the question shows as
    // itself, while the bold tags in the format still work.
    char* markup = g_markup_printf_escaped("<b>%s</b>\n%s", line.c_str(), note);
    gtk_label_set_markup(GTK_LABEL(text), markup);
    g_free(markup);
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 60);
    gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
    gtk_widget_set_margin_start(text, 18);
    gtk_widget_set_margin_end(text, 18);
    gtk_widget_set_margin_top(text, 18);
    gtk_widget_set_margin_bottom(text, 12);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), text);

    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Block", responseBlock);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Allow", responseAllow);
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(onDestroy), nullptr);
    return dialog;
}

// Does nothing while a dialog is up; finish brings the queue back here afterwards.
void askNext() {
    if (asking != nullptr) return;
    while (!waiting.empty()) {
        std::unique_ptr<Question> question = std::move(waiting.front());
        waiting.pop_front();
        if (question->window == nullptr) {  // its window is gone: nobody to ask
            question->answer(PromptAnswer::BlockOnce);
            continue;
        }
        // Ownership passes to the plain pointer, which finish must delete.
        asking = question.release();
        GtkWidget* dialog = questionDialog(*asking);
        gtk_widget_show_all(dialog);
        // Showing gives the first button the focus; with none, Enter answers nothing.
        gtk_window_set_focus(GTK_WINDOW(dialog), nullptr);
        gtk_window_present(GTK_WINDOW(dialog));
        return;
    }
}

}  // namespace

// Returns without waiting for the user. With a null window there is no dialog and the answer is
// BlockOnce, which can arrive before this function returns, so the caller must be ready for that.
void askPermission(GtkWindow* window, const std::string& question, bool remembered,
                   std::function<void(PromptAnswer)> answered) {
    auto waitingQuestion = std::make_unique<Question>();
    waitingQuestion->window = window;
    waitingQuestion->text = question;
    waitingQuestion->remembered = remembered;
    waitingQuestion->answered = std::move(answered);
    if (window != nullptr) {
        g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&waitingQuestion->window));
    }
    waiting.push_back(std::move(waitingQuestion));
    askNext();
}
