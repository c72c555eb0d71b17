#pragma once
// The program's one top-level window, its message loop and the UI task queue.

#include <windows.h>

#include <string>

#include "client/window/browser_view.h"
#include "client/window/task_queue.h"
#include "client/window/window_rules.h"

struct WindowSettings {
    HWND parentWindow = nullptr;  // not used: the window is always top-level
    bool developerSwitch = false;
    std::string profileFolder;
    bool focusOnActivation = true;
    std::string title;
    unsigned width = 0;   // outer size; 0 stands for 640
    unsigned height = 0;  // 0 stands for 480
    unsigned iconId = 0;
    bool centred = false;
};

class MainWindow;

enum class OpenFailure {
    None,
    NoWindow,            // Windows refused to create the window: end quietly
    NoBrowserView,       // the view cannot be created: the user must be told
    ClosedWhileOpening,  // the user closed the window first: nothing to say
};

struct OpenResult {
    MainWindow* window = nullptr;  // lives until the process ends
    OpenFailure failure = OpenFailure::None;
};

class MainWindow {
public:
    // Creates and shows the window, then attaches the browser view. The window
    // object is never freed: it stays on screen even when the view fails, and
    // its procedure keeps serving whatever message loop runs next.
    static OpenResult open(const WindowSettings& settings);

    void setSize(int width, int height, SizeHint hint);
    void showHtml(const std::string& html);
    void runLoop();
    void requestClose();
    void postTask(Task task);

    HWND handle() const { return window_; }

private:
    explicit MainWindow(const WindowSettings& settings);
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void runQueuedTasks();

    HWND window_ = nullptr;
    BrowserView view_;
    bool focusOnActivation_ = true;
    SizeLimits limits_;
    DWORD uiThreadId_ = 0;
    TaskQueue tasks_;
};
