#pragma once
// LD_PRELOAD for WebKit's processes (client/webkit/engine_preload.h), and kept
// out of the programs the client starts for the user.

#include <gio/gio.h>

// Names, in LD_PRELOAD, the files this process loaded for the libraries it
// names ahead of WebKit. First thing in main: setenv is not safe while other
// threads may read the environment.
void preloadForEngineProcesses();

// A program started for the user (the mail program for a link, the viewer of
// a download) gets the environment the client was started with.
void keepEnginePreloadOut(GAppLaunchContext* context);
