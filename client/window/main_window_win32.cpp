#include "client/window/main_window_win32.h"

#include <utility>

#include "client/guarded.h"
#include "client/text/wide_win32.h"
#include "client/webview2/browser_view_win32.h"

namespace {

const wchar_t windowClassName[] = L"webview";

// Messages are offered to the user32 export named exactly "IsDialogMessage";
// looked up once, with the wide variant in reserve should it be missing.
using IsDialogMessageFunction = BOOL(WINAPI*)(HWND, LPMSG);

IsDialogMessageFunction isDialogMessage() {
    static const IsDialogMessageFunction function = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        auto found = reinterpret_cast<IsDialogMessageFunction>(
            reinterpret_cast<void*>(GetProcAddress(user32, "IsDialogMessage")));
        return found != nullptr ? found : &IsDialogMessageW;
    }();
    return function;
}

HICON loadIcon(HINSTANCE module, unsigned iconId) {
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0,
                                         LR_DEFAULTSIZE | LR_SHARED));
}

}  // namespace

struct MainWindow::Native {
    explicit Native(const WindowSettings& settings)
        : view(settings.profileFolder, [this](Task task) { post(std::move(task)); }),
          focusOnActivation(settings.focusOnActivation) {}

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void post(Task task);
    void runQueuedTasks();

    HWND window = nullptr;
    BrowserView view;
    bool focusOnActivation = true;
    SizeLimits limits;
    DWORD uiThreadId = 0;
    TaskQueue tasks;
};

HWND windowHandle(const MainWindow& window) { return window.native().window; }

OpenResult MainWindow::open(const WindowSettings& settings) {
    auto* self = new Native(settings);
    self->uiThreadId = GetCurrentThreadId();

    HMODULE module = nullptr;
    GetModuleHandleExW(0, nullptr, &module);
    HICON icon = loadIcon(module, settings.iconId);

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Native::windowProcedure;
    windowClass.hInstance = module;
    windowClass.hIcon = icon;
    windowClass.lpszClassName = windowClassName;
    windowClass.hIconSm = icon;
    RegisterClassExW(&windowClass);  // an existing "webview" class is simply used

    const WindowSize size = outerSize(settings.width, settings.height);
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (settings.centred) {
        const WindowPoint at =
            centredPosition({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, size);
        x = at.x;
        y = at.y;
    }

    HWND window = CreateWindowExW(0, windowClassName, widen(settings.title).c_str(), WS_OVERLAPPEDWINDOW, x, y,
                                  size.width, size.height, nullptr, nullptr, module, nullptr);
    if (window == nullptr) return {nullptr, OpenFailure::NoWindow};
    self->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));

    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetFocus(window);

    switch (self->view.attach(window)) {
    case AttachResult::Ready:
        break;
    case AttachResult::Failed:
        return {nullptr, OpenFailure::NoBrowserView};
    case AttachResult::WindowGone:
        return {nullptr, OpenFailure::ClosedWhileOpening};
    }

    // Size changes during the wait found no controller to act on.
    self->view.fit();
    self->view.applySettings(settings.developerSwitch);
    return {new MainWindow(*self), OpenFailure::None};
}

void MainWindow::setSize(int width, int height, SizeHint hint) {
    Native& self = *native_;
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtrW(self.window, GWL_STYLE));
    SetWindowLongPtrW(self.window, GWL_STYLE, static_cast<LONG_PTR>(styleForHint(style, static_cast<int>(hint))));

    if (recordSizeLimit(self.limits, width, height, static_cast<int>(hint))) return;  // acts at WM_GETMINMAXINFO

    // The client size asked for, grown by the frame of a resizable window.
    RECT bounds = {0, 0, width, height};
    AdjustWindowRect(&bounds, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(self.window, nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    self.view.fit();
}

void MainWindow::showHtml(const std::string& html) { native_->view.showPageText(html); }

void MainWindow::runLoop() {
    Native& self = *native_;
    for (;;) {
        // A wake-up taken by another loop (the creation wait, a window drag, a
        // message box) is lost, so whatever it announced runs as soon as this
        // loop has control again.
        if (!self.tasks.empty()) self.runQueuedTasks();

        MSG message;
        GetMessageW(&message, nullptr, 0, 0);
        if (message.message == WM_APP) {
            self.runQueuedTasks();
            continue;
        }
        if (message.message == WM_QUIT) return;
        if (isDialogMessage()(GetAncestor(message.hwnd, GA_ROOT), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void MainWindow::requestClose() { PostMessageW(native_->window, WM_CLOSE, 0, 0); }

void MainWindow::postTask(Task task) { native_->post(std::move(task)); }

void MainWindow::Native::post(Task task) {
    tasks.push(std::move(task));
    PostThreadMessageW(uiThreadId, WM_APP, 0, 0);
}

void MainWindow::Native::runQueuedTasks() {
    // Tasks queued while these run wait for the next turn; one that fails
    // leaves the others to run.
    for (Task& task : tasks.takeAll()) guarded("task failed", task);
}

LRESULT CALLBACK MainWindow::Native::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Native*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;  // a message whose handling failed counts as handled
    guarded("window message failed", [&] { result = self->handleMessage(message, wParam, lParam); });
    return result;
}

LRESULT MainWindow::Native::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        view.parentDestroyed();
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
    case WM_MOVING:
        view.parentMoved();
        return 0;
    case WM_SIZE:
        view.fit();
        return 0;
    case WM_ACTIVATE:
        // Never passed on: with focus on activation off, activation moves the focus nowhere.
        if (wParam != 0 && focusOnActivation) view.takeFocus();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        MinMaxInfo sizes = {{info->ptMaxSize.x, info->ptMaxSize.y},
                            {info->ptMinTrackSize.x, info->ptMinTrackSize.y},
                            {info->ptMaxTrackSize.x, info->ptMaxTrackSize.y}};
        applySizeLimits(limits, sizes);
        info->ptMaxSize = {sizes.maxSize.width, sizes.maxSize.height};
        info->ptMinTrackSize = {sizes.minTrackSize.width, sizes.minTrackSize.height};
        info->ptMaxTrackSize = {sizes.maxTrackSize.width, sizes.maxTrackSize.height};
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        // The window takes the keyboard focus from the page before a move or size starts.
        SetFocus(window);
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
