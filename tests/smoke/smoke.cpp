// smoke.exe: starts KorvaneClient.exe the way a user does and checks it from
// outside: its "webview" window and the browser's window inside it appear,
// a real runtime paints the intro page's background in the middle of the
// client area, and the program ends with status 0 once its window is closed.
//
//   smoke.exe [--expect real|standin] [--screenshot FILE.bmp] PATH\KorvaneClient.exe
//
// Whether a real runtime is behind the view is found out (a browser process
// of its own), never assumed; --expect adds a check that it is what the caller
// knows it to be. With an in-process stand-in, which paints nothing, the
// colour is reported as skipped. The last line is
// "smoke: N passed, N failed, N skipped", followed by " (what: why; ...)" when
// anything was skipped; the status is 1 when anything failed.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/text/wide_win32.h"
#include "tests/smoke/bmp_file.h"
#include "tests/smoke/capture_win32.h"
#include "tests/smoke/client_process_win32.h"
#include "tests/smoke/colour_check.h"

namespace {

using Clock = std::chrono::steady_clock;

const auto windowTimeout = std::chrono::seconds(15);
const auto colourTimeout = std::chrono::seconds(15);
const DWORD exitTimeoutMs = 10000;
const auto pollInterval = std::chrono::milliseconds(100);

struct Options {
    std::wstring client;
    std::wstring screenshot;
    std::wstring expect;  // "", "real" or "standin"
};

struct Counts {
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    std::string skipReasons;  // "what: why; ..."
};

Counts counts;

void check(bool ok, const std::string& what) {
    ++(ok ? counts.passed : counts.failed);
    std::printf("%s %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
}

void skip(const std::string& what, const std::string& why) {
    ++counts.skipped;
    if (!counts.skipReasons.empty()) counts.skipReasons += "; ";
    counts.skipReasons += what + ": " + why;
    std::printf("skip %s: %s\n", what.c_str(), why.c_str());
    std::fflush(stdout);
}

int finish() {
    std::printf("smoke: %d passed, %d failed, %d skipped", counts.passed, counts.failed, counts.skipped);
    if (counts.skipped > 0) std::printf(" (%s)", counts.skipReasons.c_str());
    std::printf("\n");
    return counts.failed == 0 ? 0 : 1;
}

std::optional<Options> readOptions(int argc, wchar_t** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"--screenshot" && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else if (arg == L"--expect" && i + 1 < argc && (std::wstring(argv[i + 1]) == L"real" ||
                                                          std::wstring(argv[i + 1]) == L"standin")) {
            options.expect = argv[++i];
        } else if (options.client.empty() && arg.rfind(L"--", 0) != 0) {
            options.client = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.client.empty()) return std::nullopt;
    return options;
}

// Polls until found() gives something or the deadline passes.
template <typename Find>
auto waitFor(Clock::time_point deadline, Find found) -> decltype(found()) {
    for (;;) {
        if (auto result = found()) return result;
        if (Clock::now() >= deadline) return {};
        std::this_thread::sleep_for(pollInterval);
    }
}

bool writeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The intro page's background in the middle of the client area, through
// either capture. The frame that showed it (else the latest PrintWindow one)
// is kept for the screenshot.
bool waitForBackground(HWND view, Clock::time_point deadline, std::optional<Frame>& lastFrame) {
    for (;;) {
        for (CaptureSource source : {CaptureSource::Window, CaptureSource::Screen}) {
            std::optional<Frame> frame = captureClientArea(view, source);
            if (!frame) continue;
            bool shown = showsBackground(*frame, KORVANE_INTRO_BACKGROUND);
            if (shown || source == CaptureSource::Window || !lastFrame) lastFrame = std::move(frame);
            if (shown) return true;
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

void closeAndWait(const PROCESS_INFORMATION& client, HWND view) {
    if (!view) {
        TerminateProcess(client.hProcess, 1);
        check(false, "closed: there was no window to close");
        return;
    }
    PostMessageW(view, WM_CLOSE, 0, 0);
    DWORD waited = WaitForSingleObject(client.hProcess, exitTimeoutMs);
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(client.hProcess, 1);
        check(false, "closed: still running 10 s after WM_CLOSE (terminated)");
        return;
    }
    DWORD status = 1;
    GetExitCodeProcess(client.hProcess, &status);
    check(status == 0, "closed: exit status " + std::to_string(status) + " after WM_CLOSE");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Sizes and pixels as they are, not scaled for a program that knows no DPI.
    SetProcessDPIAware();
    std::optional<Options> options = readOptions(argc, argv);
    if (!options) {
        std::printf("usage: smoke.exe [--expect real|standin] [--screenshot FILE.bmp] PATH\\KorvaneClient.exe\n");
        check(false, "arguments");
        return finish();
    }

    const Clock::time_point started = Clock::now();
    PROCESS_INFORMATION client{};
    std::wstring error;
    if (!startProgram(options->client, &client, &error)) {
        check(false, "started " + narrow(options->client) + ": " + narrow(error));
        return finish();
    }
    check(true, "started " + narrow(options->client));

    HWND view = waitFor(started + windowTimeout, [&] { return findTopWindow(client.dwProcessId, L"webview"); });
    check(view != nullptr, "\"webview\" window within 15 s");
    HWND page = view ? waitFor(started + windowTimeout, [&] { return firstDescendant(view); }) : nullptr;
    check(page != nullptr, "browser window inside it within 15 s");

    std::optional<Frame> lastFrame;
    if (page) {
        BrowserEvidence browser = browserEvidence(view, client.dwProcessId);
        if (options->expect == L"real" && !browser.real)  // a real browser may still be starting its windows
            browser = waitFor(started + colourTimeout, [&]() -> std::optional<BrowserEvidence> {
                          BrowserEvidence now = browserEvidence(view, client.dwProcessId);
                          return now.real ? std::optional<BrowserEvidence>(now) : std::nullopt;
                      }).value_or(browser);
        std::printf("runtime: %s (%s)\n", browser.real ? "real" : "stand-in", browser.what.c_str());
        if (!options->expect.empty())
            check(browser.real == (options->expect == L"real"),
                  std::string("runtime is ") + (browser.real ? "real" : "a stand-in") + ", expected " +
                      narrow(options->expect));
        if (browser.real) {
            check(waitForBackground(view, started + colourTimeout, lastFrame),
                  "intro background " + hexColour(KORVANE_INTRO_BACKGROUND) +
                      " in the middle of the client area within 15 s");
        } else {
            skip("intro background colour", "no real runtime behind the view (" + browser.what +
                                                "); a stand-in paints nothing");
            lastFrame = captureClientArea(view, CaptureSource::Window);
        }
    }
    if (!options->screenshot.empty()) {
        if (!lastFrame && view) lastFrame = captureClientArea(view, CaptureSource::Window);
        check(lastFrame && writeFile(options->screenshot, bmpFile(*lastFrame)),
              "screenshot " + narrow(options->screenshot) +
                  (lastFrame ? " (" + std::to_string(lastFrame->width) + " x " +
                                   std::to_string(lastFrame->height) + ")"
                             : ""));
    }

    closeAndWait(client, view);
    CloseHandle(client.hThread);
    CloseHandle(client.hProcess);
    return finish();
}
