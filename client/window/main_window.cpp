#include "client/window/main_window.h"

#include <utility>

#include "client/guarded.h"
#include "client/text/wide.h"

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

MainWindow::MainWindow(const WindowSettings& settings)
    : view_(settings.profileFolder, [this](Task task) { postTask(std::move(task)); }),
      focusOnActivation_(settings.focusOnActivation) {}

OpenResult MainWindow::open(const WindowSettings& settings) {
    auto* self = new MainWindow(settings);
    self->uiThreadId_ = GetCurrentThreadId();

    HMODULE module = nullptr;
    GetModuleHandleExW(0, nullptr, &module);
    HICON icon = loadIcon(module, settings.iconId);

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &MainWindow::windowProcedure;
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
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));

    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetFocus(window);

    switch (self->view_.attach(window)) {
    case AttachResult::Ready:
        break;
    case AttachResult::Failed:
        return {nullptr, OpenFailure::NoBrowserView};
    case AttachResult::WindowGone:
        return {nullptr, OpenFailure::ClosedWhileOpening};
    }

    // Size changes during the wait found no controller to act on.
    self->view_.fit();
    self->view_.applySettings(settings.developerSwitch);
    return {self, OpenFailure::None};
}

void MainWindow::setSize(int width, int height, SizeHint hint) {
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtrW(window_, GWL_STYLE));
    SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(styleForHint(style, static_cast<int>(hint))));

    if (recordSizeLimit(limits_, width, height, static_cast<int>(hint))) return;  // acts at WM_GETMINMAXINFO

    // The client size asked for, grown by the frame of a resizable window.
    RECT bounds = {0, 0, width, height};
    AdjustWindowRect(&bounds, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(window_, nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    view_.fit();
}

void MainWindow::showHtml(const std::string& html) { view_.showPageText(html); }

void MainWindow::runLoop() {
    for (;;) {
        // A wake-up taken by another loop (the creation wait, a window drag, a
        // message box) is lost, so whatever it announced runs as soon as this
        // loop has control again.
        if (!tasks_.empty()) runQueuedTasks();

        MSG message;
        GetMessageW(&message, nullptr, 0, 0);
        if (message.message == WM_APP) {
            runQueuedTasks();
            continue;
        }
        if (message.message == WM_QUIT) return;
        if (isDialogMessage()(GetAncestor(message.hwnd, GA_ROOT), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void MainWindow::requestClose() { PostMessageW(window_, WM_CLOSE, 0, 0); }

void MainWindow::postTask(Task task) {
    tasks_.push(std::move(task));
    PostThreadMessageW(uiThreadId_, WM_APP, 0, 0);
}

void MainWindow::runQueuedTasks() {
    // Tasks queued while these run wait for the next turn; one that fails
    // leaves the others to run.
    for (Task& task : tasks_.takeAll()) guarded("task failed", task);
}

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;  // a message whose handling failed counts as handled
    guarded("window message failed", [&] { result = self->handleMessage(message, wParam, lParam); });
    return result;
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        view_.parentDestroyed();
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
    case WM_MOVING:
        view_.parentMoved();
        return 0;
    case WM_SIZE:
        view_.fit();
        return 0;
    case WM_ACTIVATE:
        // Never passed on: with focus on activation off, activation moves the focus nowhere.
        if (wParam != 0 && focusOnActivation_) view_.takeFocus();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window_);
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        MinMaxInfo limits = {{info->ptMaxSize.x, info->ptMaxSize.y},
                             {info->ptMinTrackSize.x, info->ptMinTrackSize.y},
                             {info->ptMaxTrackSize.x, info->ptMaxTrackSize.y}};
        applySizeLimits(limits_, limits);
        info->ptMaxSize = {limits.maxSize.width, limits.maxSize.height};
        info->ptMinTrackSize = {limits.minTrackSize.width, limits.minTrackSize.height};
        info->ptMaxTrackSize = {limits.maxTrackSize.width, limits.maxTrackSize.height};
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        // The window takes the keyboard focus from the page before a move or size starts.
        SetFocus(window_);
        return DefWindowProcW(window_, message, wParam, lParam);
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}
