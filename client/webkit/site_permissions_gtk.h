#pragma once
// Sites' permission requests on Linux: WebKit asks nobody by itself, so the
// client asks the user (permission_prompt_gtk) and remembers the answers in
// the profile (permission_answers).

#include <webkit2/webkit2.h>

#include <string>

// Reads the remembered answers from "<profile folder>/permissions.txt" (a
// damaged file is set aside with one diagnostic line) and hands the
// notification answers to WebKit before the first page. Once, before the first view.
void startSitePermissions(WebKitWebContext* context, const std::string& profileFolder);

// Asks the user about the view's requests, in dialogs transient for `window`.
void askSitePermissions(WebKitWebView* view, GtkWindow* window);
