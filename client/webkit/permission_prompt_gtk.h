#pragma once
// The dialog that asks the user whether a site may have a permission.

#include <gtk/gtk.h>

#include <functional>
#include <string>

enum class PromptAnswer {
    Allow,      // remembered
    Block,      // remembered
    BlockOnce,  // Escape or the dialog closed: this request only
};

// Asks `question` in a dialog transient for `window`, once every question
// asked before it is answered: one dialog at a time, none dropped. Allow and
// Block have the mnemonics Alt+A and Alt+B; no button has the focus or is the
// default, so Enter answers nothing. `answered` runs once, with BlockOnce
// when the window goes before the answer.
void askPermission(GtkWindow* window, const std::string& question, bool remembered,
                   std::function<void(PromptAnswer)> answered);
