#pragma once
// Start-up and shutdown, the same on every platform: profile folders, the
// window, its minimum size, the intro page, the voice, the loop, the voice
// stopped, the window closed. The platform parts are the main window
// (main_window.h), the voice (voice.h), the profile folders (profile.h) and
// the failure report (start_failure.h).

// Runs the client on the calling thread, which stays the UI thread; returns
// the process's exit status.
int runClient();
