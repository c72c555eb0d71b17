#pragma once
// A script the client adds to the pages of a WebKitGTK view.

#include <webkit2/webkit2.h>

// Runs `source` at the start of every document of `frames`, before its own
// scripts, in the script world named `world` (a world of the client's, which no
// page script can enter), or in the page's own world when `world` is null.
void addUserScript(WebKitUserContentManager* content, const char* source, WebKitUserContentInjectedFrames frames,
                   const char* world);
