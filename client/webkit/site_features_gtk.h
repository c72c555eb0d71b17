#pragma once
// What a site may use beyond WebKit's defaults: permissions asked of the user,
// desktop notifications, microphone and camera, WebRTC, sound without a
// click, and spell checking in the user's languages.

#include <webkit2/webkit2.h>

#include <string>

// Once for the web context, before its first view: the remembered permission
// answers and spell checking.
void startSiteFeatures(WebKitWebContext* context, const std::string& profileFolder);

// A view's policies, given when it is made (they cannot change later): media
// may play without a click, with its sound.
WebKitWebsitePolicies* siteWebsitePolicies();

// For each view, with the window that holds it: the view's settings, its
// permission requests asked in dialogs over `window`, its notifications on the desktop.
void attachSiteFeatures(WebKitWebView* view, GtkWindow* window);
