// The program's entry: start-up, the message loop and shutdown.

#include <windows.h>

#include <string>

#include "client/assets.h"
#include "client/intro.h"
#include "client/profile.h"
#include "client/scope_guard.h"
#include "client/start_failure.h"
#include "client/text/wide.h"
#include "client/voice.h"
#include "client/window/main_window.h"

namespace {

const char windowTitle[] = "Korvane Client";

// "LocalAppData" as Windows has it (names are matched without regard to case);
// empty when it is not set.
std::string localAppData() {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(L"LocalAppData", value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return {};
        if (length < value.size()) {
            value.resize(length);
            return narrow(value);
        }
        value.resize(length);  // too small: length is the size needed, terminator included
    }
}

void showStartFailure() {
    MessageBoxW(nullptr, widen(startFailureText()).c_str(), widen(windowTitle).c_str(), MB_OK | MB_ICONERROR);
}

int runClient() {
    const std::string base = localAppData();
    if (base.empty()) return 0;

    WindowSettings settings;
    settings.profileFolder = profileFolderPath(base);
    if (!ensureFolderOnDisk(settings.profileFolder)) return 0;

    settings.developerSwitch = false;
    settings.focusOnActivation = true;
    settings.title = windowTitle;
    settings.width = 1280;
    settings.height = 850;
    settings.iconId = 2;
    settings.centred = true;

    const OpenResult opened = MainWindow::open(settings);
    if (opened.window == nullptr) {
        if (opened.failure == OpenFailure::NoBrowserView) showStartFailure();
        return 0;
    }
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

}  // namespace

int main() {
    try {
        return runClient();
    } catch (...) {
        // Reached only after runClient's guards have run (the voice stopped,
        // then the window closed); the failure still ends the process as one.
        throw;
    }
}
