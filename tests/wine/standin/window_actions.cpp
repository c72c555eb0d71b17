// The script's timed actions: page events, things a user does to the window
// (performed on the parent window the program handed over), and probes that
// log facts only visible from inside the process, such as the class icon.

#include "tests/wine/standin/fake_runtime.h"
#include "tests/wine/standin/script.h"
#include "tests/wine/standin/standin_log.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Joins the values with single spaces, so {800, 600} gives "800 600" and an empty list gives an
// empty text. The separator depends on the text built so far, so there is none at either end.
std::string numbers(std::initializer_list<long> values) {
    std::string text;
    for (long value : values) {
        if (!text.empty()) text += ' ';
        text += std::to_string(value);
    }
    return text;
}

// Lower-case and without leading zeros. The longest result is "0x", 16 digits and the terminator,
// 19 characters, so the buffer of 32 cannot cut it short.
std::string hex(unsigned long long value) {
    char text[32];
    snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

// Logs the awareness of the process and then of the calling thread. The functions are looked up at
// run time, so a system that lacks one yields the word "unavailable" instead of keeping the module
// from loading.
void probeDpiAwareness() {
    using ProcessAwareness = HRESULT(WINAPI*)(HANDLE, int*);
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    auto processAwareness = shcore ? reinterpret_cast<ProcessAwareness>(
                                         reinterpret_cast<void*>(GetProcAddress(shcore, "GetProcessDpiAwareness")))
                                   : nullptr;
    int value = -1;
    // A null process handle asks about the calling process.
    if (processAwareness && SUCCEEDED(processAwareness(nullptr, &value)))
        logLine("probe processDpiAwareness", std::to_string(value));
    else
        logLine("probe processDpiAwareness", "unavailable");

    using ThreadContext = HANDLE(WINAPI*)();
    using AwarenessOf = int(WINAPI*)(HANDLE);
    // No LoadLibrary is needed here: this file calls user32 functions directly, so the DLL is
    // already in the process.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto threadContext = reinterpret_cast<ThreadContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto awarenessOf = reinterpret_cast<AwarenessOf>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (threadContext && awarenessOf)
        logLine("probe threadDpiAwareness", std::to_string(awarenessOf(threadContext())));
    else
        logLine("probe threadDpiAwareness", "unavailable");
}

}  // namespace

// Creates an empty child window of zero size inside the parent, which destroys it along with
// itself. The class is registered on every call; a repeat registration fails, but the class from
// the first one is still there for CreateWindowExW to find by name.
HWND makePageWindow(HWND parent) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"standin-page";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"standin-page", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// GetFocus sees only the calling thread's focus, so "none" also covers a focus held by another
// thread or program.
const char* focusText() {
    HWND focus = GetFocus();
    const FakeRuntime& runtime = fakeRuntime();
    // Must come before the comparisons: a null focus would otherwise equal a page or parent that
    // is still null and be reported as that window.
    if (!focus) return "none";
    if (focus == runtime.page) return "page";
    if (focus == runtime.parent) return "window";
    return "other";
}

namespace {

// Logs the window's state as a series of "probe ..." lines, one fact each, and finishes with the
// DPI awareness. It has to run on the window's own thread for the active and focus lines to mean
// anything, since both are kept per thread.
void probe(HWND window) {
    wchar_t text[512] = {};
    GetClassNameW(window, text, 512);
    logLine("probe class", escaped(text));
    // Cleared so that the class name cannot be logged as the title if GetWindowTextW leaves the
    // buffer untouched.
    text[0] = L'\0';
    GetWindowTextW(window, text, 512);
    logLine("probe title", escaped(text));
    RECT rect{};
    GetWindowRect(window, &rect);
    logLine("probe windowRect", numbers({rect.left, rect.top, rect.right, rect.bottom}));
    GetClientRect(window, &rect);
    logLine("probe clientRect", numbers({rect.left, rect.top, rect.right, rect.bottom}));
    // The cast keeps the low 32 bits. Without it a style with its top bit set, such as WS_POPUP,
    // could be sign-extended and print with eight extra f digits.
    logLine("probe style", hex(static_cast<unsigned long>(GetWindowLongPtrW(window, GWL_STYLE))));
    logLine("probe exStyle", hex(static_cast<unsigned long>(GetWindowLongPtrW(window, GWL_EXSTYLE))));
    logLine("probe visible", std::to_string(IsWindowVisible(window) ? 1 : 0));
    logLine("probe iconic", std::to_string(IsIconic(window) ? 1 : 0));
    logLine("probe foreground", std::to_string(GetForegroundWindow() == window ? 1 : 0));
    logLine("probe active", std::to_string(GetActiveWindow() == window ? 1 : 0));
    logLine("probe focus", focusText());
    logLine("probe parentOrOwner", std::to_string(GetParent(window) || GetWindow(window, GW_OWNER) ? 1 : 0));
    logLine("probe menu", std::to_string(GetMenu(window) ? 1 : 0));
    logLine("probe screen", numbers({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));

    // Another process cannot read a class icon under Wine, so this is looked at from here.
    auto big = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    auto small = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    // LR_SHARED returns the same handle for repeated loads of one resource at one size, which is
    // what makes comparing handles below meaningful. A shared icon belongs to the system and must
    // not be destroyed here.
    auto own = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(2), IMAGE_ICON, 0, 0,
                                             LR_DEFAULTSIZE | LR_SHARED));
    // "own=1" needs both class icons to be this very handle; an equal picture loaded separately
    // gives 0.
    logLine("probe icon", "big=" + std::to_string(big != nullptr) + " small=" + std::to_string(small != nullptr) +
                              " own=" + std::to_string(own != nullptr && big == own && small == own));
    ICONINFO info{};
    BITMAP bitmap{};
    if (big && GetIconInfo(big, &info)) {
        // A monochrome icon has no colour bitmap. Its mask then holds two images stacked, so the
        // logged height is twice that of the icon.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        logLine("probe iconSize", numbers({bitmap.bmWidth, bitmap.bmHeight}));
        // GetIconInfo hands out new bitmaps that belong to the caller, so each probe has to delete
        // them.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    logLine("probe classStyle", hex(GetClassLongPtrW(window, GCL_STYLE)) +
                                    " cursor=" + std::to_string(GetClassLongPtrW(window, GCLP_HCURSOR) != 0) +
                                    " background=" + std::to_string(GetClassLongPtrW(window, GCLP_HBRBACKGROUND) != 0));

    // Marked values show which fields the window procedure changed.
    MINMAXINFO limits{};
    limits.ptMaxSize = {1901, 1902};
    limits.ptMaxPosition = {-11, -12};
    limits.ptMinTrackSize = {113, 114};
    limits.ptMaxTrackSize = {1903, 1904};
    // SendMessageW returns only after the window procedure has run, so the structure can be read
    // straight away. A field it left alone logs its mark, for example "113 114" for minTrack.
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    logLine("probe minTrack", numbers({limits.ptMinTrackSize.x, limits.ptMinTrackSize.y}));
    logLine("probe maxTrack", numbers({limits.ptMaxTrackSize.x, limits.ptMaxTrackSize.y}));
    logLine("probe maxSize", numbers({limits.ptMaxSize.x, limits.ptMaxSize.y}));
    logLine("probe maxPosition", numbers({limits.ptMaxPosition.x, limits.ptMaxPosition.y}));
    probeDpiAwareness();
}

// A window of "another application" to take the activation away.
void activateOther() {
    // Created on the first call and kept, so later calls bring the same window forward again
    // instead of adding another.
    static HWND other = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"standin-other";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, L"standin-other", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }();
    ShowWindow(other, SW_SHOW);
    SetForegroundWindow(other);
    SetActiveWindow(other);
}

// A loop of its own, as Windows runs while a window is dragged: it dispatches
// everything, so thread messages without a window are lost to it.
void modalLoop(int ms) {
    logLine("modal", "enter");
    DWORD end = GetTickCount() + DWORD(ms);
    for (;;) {
        DWORD now = GetTickCount();
        // The signed difference stays right when the tick count wraps: with end 5 and now
        // 0xFFFFFFFB it is 10, so the loop goes on, while comparing the two directly would end it
        // at once.
        if (int(end - now) <= 0) break;
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Reached only when the queue is empty, because this wait does not wake for messages
            // that an earlier look has already seen. The timeout is the time left, so a quiet
            // queue cannot hold the loop past its end.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
            continue;
        }
        if (message.message == WM_QUIT) {
            // Peeking removed the quit message, so it is posted again with its exit code for the
            // outer loop to find.
            PostQuitMessage(int(message.wParam));
            break;
        }
        // Timers set by later() have no window either, but DispatchMessageW calls their callback,
        // so they are not lost and timed actions keep firing inside this loop.
        if (message.hwnd == nullptr && message.message != WM_TIMER)
            logLine("modal dropped", hex(message.message));
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    logLine("modal", "leave");
}

// Builds a JSON call of `length` UTF-16 units by padding its one parameter. Head and tail take 35
// and 3 units, so 100 gives 62 letters of filler.
std::wstring bigMessage(size_t length) {
    std::wstring head = L"{\"id\":11,\"method\":\"big\",\"params\":[\"";
    std::wstring tail = L"\"]}";
    // Compared before subtracting because size_t cannot go negative; a length of 38 or less gives
    // the bare 38-unit message.
    size_t fill = length > head.size() + tail.size() ? length - head.size() - tail.size() : 0;
    return head + std::wstring(fill, L'a') + tail;
}

// `found` is the address of the caller's HWND. Returning FALSE stops the enumeration at the first
// match; with no match the caller's value stays null.
BOOL CALLBACK findMainWindow(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"webview") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Before CreateCoreWebView2Controller the parent is not known yet: the
// program's own window on this thread stands in (never another process's).
HWND targetWindow() {
    HWND window = fakeRuntime().parent;
    if (!window) EnumThreadWindows(GetCurrentThreadId(), findMainWindow, reinterpret_cast<LPARAM>(&window));
    return window;
}

// Runs one scripted action. It is called from a timer callback, so everything here happens on the
// thread that dispatches the timers.
void perform(const TimedAction& action) {
    HWND window = targetWindow();
    std::istringstream words(action.argument);
    // Arguments that are missing or not numeric leave these at 0; each branch uses only the
    // numbers it needs.
    long a = 0, b = 0;
    words >> a >> b;
    const std::string& name = action.action;
    // Logged before the action runs, so the records it causes come after it. The two message
    // actions are logged without their argument.
    logLine("action " + name, name == "message-big" || name == "message" ? "" : action.argument);
    if (name == "message") {
        std::wstring text = unescaped(action.argument);
        deliverMessage(&text);
    } else if (name == "message-big") {
        std::wstring text = bigMessage(size_t(a));
        deliverMessage(&text);
    } else if (name == "message-nonstring") {
        deliverMessage(nullptr);
    } else if (name == "permission") {
        deliverPermission(int(a));
    } else if (name == "resize") {
        // The numbers are the outer size, frame included. SWP_NOACTIVATE keeps the resize from
        // changing which window is active.
        SetWindowPos(window, nullptr, 0, 0, int(a), int(b), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (name == "move") {
        SetWindowPos(window, nullptr, int(a), int(b), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (name == "minimize") {
        ShowWindow(window, SW_MINIMIZE);
    } else if (name == "restore") {
        ShowWindow(window, SW_RESTORE);
    } else if (name == "close") {
        // Posted, not sent: the window handles it from the message loop after this action has
        // returned.
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else if (name == "activate") {
        SetForegroundWindow(window);
        SetActiveWindow(window);
    } else if (name == "activate-other") {
        activateOther();
    } else if (name == "ncpress") {
        // A press on the frame that starts nothing modal (HTNOWHERE).
        SendMessageW(window, WM_NCLBUTTONDOWN, HTNOWHERE, 0);
        // The press above was sent, so the window procedure has finished with it and this shows
        // where it left the focus.
        logLine("focus", focusText());
    } else if (name == "focus") {
        logLine("focus", focusText());
    } else if (name == "probe") {
        probe(window);
    } else if (name == "modal") {
        modalLoop(int(a));
    } else if (name == "burst") {
        startBurst(action.argument);
    } else {
        logLine("script-error", "unknown action " + name);
    }
}

}  // namespace

// Schedules every action tied to this anchor, with delays counted from this call. Each lambda owns
// a copy of its action, and calling again with the same anchor schedules the actions again. The
// timers fire only while this thread dispatches messages.
void startAnchor(const char* anchor) {
    for (const TimedAction& action : script().actions) {
        if (action.anchor != anchor) continue;
        later(action.delayMs, [action] { perform(action); });
    }
}
