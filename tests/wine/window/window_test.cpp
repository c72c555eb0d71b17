// MainWindow under Wine, through its own operations: setSize with each hint,
// the UI task queue, the default size and a missing icon. One window exists
// per process, so every case runs in a child process of its own (this program
// started again with the case's name); the stand-in runtime beside the exe
// plays the browser.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/window/main_window_win32.h"

namespace {

// Counts within one child process only and decides its exit code; the parent keeps its own totals
// in wmain.
int failures = 0;

// The prefixes "ok: " and "FAILED: " at the start of a line are what runChild counts, so they must
// change together. Each line is flushed because stdout is a file in the child, and buffered lines
// would be lost if the child hangs and is terminated.
void check(bool ok, const std::string& what) {
    if (!ok) ++failures;
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
}

// Without a trailing backslash, so callers add their own: for C:\t\window_test.exe it gives C:\t.
std::wstring exeFolder() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.rfind(L'\\'));
}

// Converts to UTF-8 in two passes, the first only measuring. The explicit length keeps a
// terminator out of the result, and an empty text stays empty.
std::string narrowText(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// The stand-in writes its record here; each case has its own.
std::wstring standinLog(const std::wstring& caseName) { return exeFolder() + L"\\window_test_" + caseName + L".log"; }

// Returns the arguments of the last put_Bounds call in the case's log, or an empty text if there
// is no file or no such call. From "12.5 TAB put_Bounds TAB 0 0 900 650" it returns "0 0 900 650".
std::string lastBounds(const std::wstring& caseName) {
    std::string text;
    if (FILE* file = _wfopen(standinLog(caseName).c_str(), L"rb")) {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
        fclose(file);
    }
    // The tabs on both sides tie the match to the column that holds the call's name.
    size_t at = text.rfind("\tput_Bounds\t");
    if (at == std::string::npos) return "";
    size_t start = at + std::strlen("\tput_Bounds\t");
    return text.substr(start, text.find('\n', start) - start);
}

// The same order and spacing as the logged bounds, since the cases compare the two as text.
std::string rectText(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// Gives each case a profile folder of its own. The result of CreateDirectoryW is ignored, so a
// folder left by an earlier run is simply used again.
WindowSettings standardSettings(const std::wstring& caseName) {
    WindowSettings settings;
    settings.profileFolder = narrowText(exeFolder() + L"\\window_test_profile_" + caseName);
    CreateDirectoryW((exeFolder() + L"\\window_test_profile_" + caseName).c_str(), nullptr);
    settings.title = "Korvane Client";
    settings.width = 1280;
    settings.height = 850;
    settings.iconId = 2;
    settings.centred = true;
    return settings;
}

MainWindow* openWindow(const std::wstring& caseName, WindowSettings settings) {
    // Removes the log of an earlier run, which lastBounds could otherwise read as this run's.
    DeleteFileW(standinLog(caseName).c_str());
    SetEnvironmentVariableW(L"KORVANE_STANDIN_LOG", standinLog(caseName).c_str());
    // A null value deletes the variable, so a script set in the environment of the whole test run
    // is not inherited by the case.
    SetEnvironmentVariableW(L"KORVANE_STANDIN_SCRIPT", nullptr);
    OpenResult opened = MainWindow::open(settings);
    // Read before check prints, because the output calls could overwrite it.
    const DWORD lastError = GetLastError();
    check(opened.window != nullptr, "the window opens with the stand-in runtime");
    // Which way it failed, for a failure seen only on a loaded machine.
    if (opened.window == nullptr)
        std::printf("   (open failed: reason %d, last error %lu)\n", static_cast<int>(opened.failure),
                    static_cast<unsigned long>(lastError));
    return opened.window;
}

SIZE outerSize(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Tested as a pair: Fixed must clear both bits and None must set both.
constexpr LONG_PTR resizableFrame = WS_THICKFRAME | WS_MAXIMIZEBOX;

// Goes to Fixed and then back to None in one window, so the second half also shows that the frame
// Fixed removed returns.
void fixedSize() {
    MainWindow* window = openWindow(L"fixed", standardSettings(L"fixed"));
    if (!window) return;
    HWND handle = windowHandle(*window);
    window->setSize(800, 600, SizeHint::Fixed);
    LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    check((style & resizableFrame) == 0, "Fixed clears the resizable frame and the maximise box");
    check((style & WS_CAPTION) == WS_CAPTION && (style & WS_MINIMIZEBOX), "Fixed keeps the caption and minimise box");
    RECT wanted = {0, 0, 800, 600};
    // Grows the client rectangle to the outer one. Left and top become negative, so the size is
    // taken from differences. The style is the resizable one even though the window has just lost
    // that frame.
    AdjustWindowRect(&wanted, WS_OVERLAPPEDWINDOW, FALSE);
    SIZE size = outerSize(handle);
    check(size.cx == wanted.right - wanted.left && size.cy == wanted.bottom - wanted.top,
          "Fixed: the outer size is what a resizable frame needs around 800 x 600 (" + std::to_string(size.cx) +
              " x " + std::to_string(size.cy) + ")");
    // Fixed keeps the outer size of a resizable frame, so the client area need not be exactly 800
    // x 600. The view is therefore compared with the real client rectangle.
    RECT client;
    GetClientRect(handle, &client);
    check(lastBounds(L"fixed") == rectText(client), "Fixed: the view is fitted to the new client area");

    window->setSize(900, 650, SizeHint::None);
    style = GetWindowLongPtrW(handle, GWL_STYLE);
    check((style & resizableFrame) == resizableFrame, "None sets the resizable frame and the maximise box again");
    GetClientRect(handle, &client);
    check(client.right == 900 && client.bottom == 650, "None: the client area is 900 x 650 (" + rectText(client) + ")");
    check(lastBounds(L"fixed") == rectText(client), "None: the view is fitted to the new client area");
}

// Checks the limits twice: in the answer to WM_GETMINMAXINFO, and through a resize that goes past
// the maximum.
void sizeLimits() {
    MainWindow* window = openWindow(L"limits", standardSettings(L"limits"));
    if (!window) return;
    HWND handle = windowHandle(*window);
    SIZE before = outerSize(handle);
    window->setSize(1500, 900, SizeHint::Maximum);
    window->setSize(1024, 700, SizeHint::Minimum);
    SIZE after = outerSize(handle);
    check(before.cx == after.cx && before.cy == after.cy, "Maximum and Minimum leave the current size alone");
    MINMAXINFO info{};
    // Each field gets a different value, so one that is left alone or filled from the wrong source
    // shows up. The position is expected to keep its 3 and 4.
    info.ptMaxSize = {1, 2};
    info.ptMaxPosition = {3, 4};
    info.ptMinTrackSize = {5, 6};
    info.ptMaxTrackSize = {7, 8};
    SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    check(info.ptMaxSize.x == 1500 && info.ptMaxSize.y == 900, "Maximum becomes the maximised size");
    check(info.ptMaxTrackSize.x == 1500 && info.ptMaxTrackSize.y == 900, "Maximum becomes the maximum tracking size");
    check(info.ptMinTrackSize.x == 1024 && info.ptMinTrackSize.y == 700, "Minimum becomes the minimum tracking size");
    check(info.ptMaxPosition.x == 3 && info.ptMaxPosition.y == 4, "the maximised position is left alone");
    // Without SWP_NOSENDCHANGING the default handling of the size change asks for the limits and
    // applies them. The limits hold for the outer size, so 1700 x 1000 becomes exactly 1500 x 900
    // with no frame added.
    SetWindowPos(handle, nullptr, 0, 0, 1700, 1000, SWP_NOMOVE | SWP_NOZORDER);
    after = outerSize(handle);
    check(after.cx == 1500 && after.cy == 900, "a larger size is held to the maximum (" + std::to_string(after.cx) +
                                                   " x " + std::to_string(after.cy) + ")");
}

// Queues two tasks before the loop starts and a third from another thread while the second is
// running. The third asks the window to close, which is what ends runLoop. The tasks refer to
// locals of this function, so the loop must have finished with them before it returns.
void queuedTasks() {
    MainWindow* window = openWindow(L"tasks", standardSettings(L"tasks"));
    if (!window) return;
    std::vector<int> order;
    bool secondSawWakeUp = false;
    DWORD uiThread = GetCurrentThreadId();
    DWORD otherThreadTaskRanOn = 0;
    window->postTask([&] { order.push_back(1); });
    window->postTask([&] {
        order.push_back(2);
        // The second wake-up is still waiting: both tasks ran on the first one.
        MSG message;
        // PM_NOREMOVE leaves the message in the queue, so the look does not disturb what is being
        // tested.
        secondSawWakeUp = PeekMessageW(&message, nullptr, WM_APP, WM_APP, PM_NOREMOVE) != 0;
        // The UI thread waits in join while the other thread posts, so this also needs postTask to
        // return without waiting for its task to run; otherwise both threads would block for good.
        std::thread([window, &otherThreadTaskRanOn, &order] {
            window->postTask([&otherThreadTaskRanOn, &order, window] {
                otherThreadTaskRanOn = GetCurrentThreadId();
                order.push_back(3);
                window->requestClose();
            });
        }).join();
    });
    window->runLoop();
    check(order == std::vector<int>({1, 2, 3}), "queued tasks run in the order queued");
    check(secondSawWakeUp, "two tasks queued before the loop's turn both run on the first WM_APP");
    check(otherThreadTaskRanOn == uiThread, "a task queued from another thread runs on the UI thread");
    // Only the window is gone by now; the MainWindow object is still used here and for
    // requestClose below.
    check(!IsWindow(windowHandle(*window)), "runLoop returns once the window is gone");
    window->requestClose();  // after the loop: must do nothing
    MSG message;
    // `message` is filled only when PeekMessageW finds something, so its result has to be tested
    // first.
    check(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) == 0 || message.message != WM_CLOSE,
          "requestClose after runLoop posts nothing");
}

// Leaves the size at 0 and names an icon that should not exist, to see what the window falls back
// to. The expected 640 x 480 is the outer size, not the client area.
void defaultsAndNoIcon() {
    WindowSettings settings = standardSettings(L"defaults");
    settings.width = 0;
    settings.height = 0;
    settings.centred = false;
    settings.iconId = 99;
    MainWindow* window = openWindow(L"defaults", settings);
    if (!window) return;
    SIZE size = outerSize(windowHandle(*window));
    check(size.cx == 640 && size.cy == 480, "width and height 0 give 640 x 480");
    check(GetClassLongPtrW(windowHandle(*window), GCLP_HICON) == 0 && GetClassLongPtrW(windowHandle(*window), GCLP_HICONSM) == 0,
          "an icon id without an icon group gives the class no icon");
}

// The name is the child's command-line argument and part of its output file's name.
struct Case {
    const wchar_t* name;
    void (*run)();
};

// Run in this order. A name must not contain a space: runChild passes it unquoted, and wmain
// treats any argument count other than one as a request to run all the cases.
const Case cases[] = {
    {L"fixed", fixedSize},
    {L"limits", sizeLimits},
    {L"tasks", queuedTasks},
    {L"defaults", defaultsAndNoIcon},
};

// Runs one case in a child process and passes its lines through; a child that
// hangs or dies counts as a failure. The child writes to a file, not a pipe:
// Wine's services started on the child's behalf inherit its handles and would
// keep a pipe open long after the child has gone.
void runChild(const Case& c, int& passed, int& failed) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring logPath = std::wstring(path) + L"." + c.name + L".out";
    // TRUE makes the log handle inheritable. Together with the TRUE passed to CreateProcessW, this
    // lets the child use it as its stdout and stderr.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE log = CreateFileW(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Held in a variable of its own because CreateProcessW may write into the command line it is
    // given. The quotes keep a path with spaces in one argument.
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" " + c.name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = log;
    startup.hStdError = log;
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessW(path, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // Closes only the parent's handle; the child has inherited its own.
    CloseHandle(log);
    if (!started) {
        ++failed;
        std::printf("FAILED: case %ls could not start\n", c.name);
        return;
    }
    // A case gets 30 seconds. `ended` remembers the timeout, so a terminated child is reported as
    // hung whatever its exit code says.
    bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process.hProcess, 124);
    std::string output;
    // Write sharing is required: a process that inherited the log may still hold it open for
    // writing, and the open would then fail.
    HANDLE written = CreateFileW(logPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (written != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(written, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
        CloseHandle(written);
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    std::printf("%s", output.c_str());
    // Counts the prefix only at the start of a line, so the same letters inside a check's
    // description do not add to the total.
    for (size_t at = 0; (at = output.find("ok: ", at)) != std::string::npos; at += 4)
        if (at == 0 || output[at - 1] == '\n') ++passed;
    int failedBefore = failed;
    for (size_t at = 0; (at = output.find("FAILED: ", at)) != std::string::npos; at += 8)
        if (at == 0 || output[at - 1] == '\n') ++failed;
    // A child with failed checks also exits with 1, and those are already counted. Two FAILED
    // lines and status 1 add 2, not 3, while a crash after only passing checks adds 1.
    if (!ended || (status != 0 && failed == failedBefore)) {
        ++failed;
        std::printf("FAILED: case %ls %s (status %lu)\n", c.name, ended ? "ended badly" : "hung", status);
    }
}

}  // namespace

// With one argument this is a child that runs the named case; otherwise it is the parent that runs
// them all, one after another. The exit code is 0 only if nothing failed.
int wmain(int argc, wchar_t** argv) {
    if (argc == 2) {
        for (const Case& c : cases) {
            if (std::wstring(argv[1]) == c.name) {
                c.run();
                // ExitProcess does not flush the C runtime's buffers, and the line openWindow
                // prints about a failed open is not flushed there.
                std::fflush(stdout);
                // The window stays open; leave without running its clean-up.
                ExitProcess(failures == 0 ? 0 : 1);
            }
        }
        // No case has this name. Used as a child, this status with no FAILED line makes runChild
        // count one failure.
        return 2;
    }
    int passed = 0, failed = 0;
    for (const Case& c : cases) runChild(c, passed, failed);
    std::printf("window: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
