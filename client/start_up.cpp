/*
 * Prepares the profile folders, opens the window on them and runs its loop until that returns. The
 * folders come first because the window's settings name them. Scope guards then end the voice and
 * the window in reverse order of their creation.
 */
#include "client/start_up.h"

#include "client/assets.h"
#include "client/intro.h"
#include "client/profile.h"
#include "client/scope_guard.h"
#include "client/start_failure.h"
#include "client/voice.h"
#include "client/window/main_window.h"

namespace {

const char windowTitle[] = "Korvane Client";

}  // namespace

int runClient() {
    const ProfileFolders folders = profileFolders();
    if (folders.data.empty()) return 0;
    if (!ensureFolderOnDisk(folders.data)) return 0;
    // An empty cache path is no failure: with WebView2 the cache lies inside the profile folder.
    if (!folders.cache.empty() && !ensureFolderOnDisk(folders.cache)) return 0;

    WindowSettings settings;
    settings.profileFolder = folders.data;
    settings.cacheFolder = folders.cache;
    settings.developerSwitch = false;
    settings.focusOnActivation = true;
    settings.title = windowTitle;
    settings.width = 1280;
    settings.height = 850;
    settings.iconId = 2;
    settings.centred = true;

    const OpenResult opened = MainWindow::open(settings);
    // No guard exists yet, so a failed open leaves nothing to close.
    if (opened.window == nullptr) return reportOpenFailure(opened.failure, windowTitle);
    MainWindow& window = *opened.window;
    const ScopeGuard closeWindow([&window] { window.requestClose(); });

    window.setSize(1024, 700, SizeHint::Minimum);
    window.showHtml(introHTML(logoPNG));
    playIntroVoice();
    // Registered after the window's guard, so the voice stops first.
    const ScopeGuard stopVoice([] { stopIntroVoice(); });

    window.runLoop();
    return 0;
}
