#pragma once
// Tells when the first document's first frame with its image (the intro's
// logo) is on the screen, so what goes with the picture can start with it.

#include <webkit2/webkit2.h>

#include <functional>

// Watches `view`'s first document; call once, before it loads anything.
void watchIntroFrame(WebKitWebView* view, WebKitUserContentManager* content);

// Runs `task` on the UI thread once the frame has been drawn (on the next
// turn of the loop if it already has). A task waiting when the first document
// goes never runs. Tasks must not throw.
void whenIntroFrameShown(void (*task)());

// Runs `task` on the UI thread once the intro no longer needs the machine to
// itself: its frame has been drawn, or the first document went without one.
// For set-up the intro does without, kept off its way to the screen.
void afterIntroFrame(std::function<void()> task);
