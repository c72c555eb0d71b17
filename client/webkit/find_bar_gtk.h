#pragma once
// The find bar over a WebKitGTK view: a search field at the top right of the
// page, Enter and Shift+Enter for the next and previous match, Escape to
// close, and the number of matches beside the field.

#include <webkit2/webkit2.h>

// Puts `view` and its (hidden) find bar in an overlay where the view was in its parent.
void attachFindBar(WebKitWebView* view);

// Shows the bar with the keyboard focus in its field, the last text selected.
void openFindBar(WebKitWebView* view);

// F3 and Shift+F3: the next or previous match of the bar's text, when it has one.
void findAgain(WebKitWebView* view, bool backwards);
