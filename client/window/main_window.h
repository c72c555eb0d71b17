#pragma once
// The program's one top-level window with its browser view, its loop and the
// UI task queue. One header for both platforms: main_window_win32.cpp and
// main_window_gtk.cpp implement it, and the build picks one.

#include <string>

#include "client/window/task_queue.h"
#include "client/window/window_rules.h"

struct WindowSettings {
    bool developerSwitch = false;
    std::string profileFolder;
    std::string cacheFolder;  // empty: the engine keeps its cache inside the profile folder
    bool focusOnActivation = true;
    std::string title;
    unsigned width = 0;   // outer size; 0 stands for 640
    unsigned height = 0;  // 0 stands for 480
    unsigned iconId = 0;  // the executable's icon group (Windows); any non-zero id: the built-in icons (GTK)
    bool centred = false;
};

class MainWindow;

enum class OpenFailure {
    None,
    NoWindow,            // the window could not be created: end quietly
    NoBrowserView,       // the view cannot be created: the user must be told
    ClosedWhileOpening,  // the user closed the window first: nothing to say
    NoDisplay,           // no X display to open the window on (GTK): the user must be told
};

struct OpenResult {
    MainWindow* window = nullptr;  // lives until the process ends
    OpenFailure failure = OpenFailure::None;
};

class MainWindow {
public:
    // Creates the window and attaches the browser view; the window shows at
    // once (Windows) or with its first page (GTK, showHtml). The window
    // object is never freed: it stays on screen even when the view fails, and
    // keeps serving whatever loop runs next.
    static OpenResult open(const WindowSettings& settings);

    void setSize(int width, int height, SizeHint hint);
    void showHtml(const std::string& html);
    // Returns once the window has been closed.
    void runLoop();
    // Asks the window to close; nothing happens once it is gone.
    void requestClose();
    // Runs `task` on the UI thread on a later turn of its loop; callable from any thread.
    void postTask(Task task);

    // The platform's own part: window handle, view, loop state.
    struct Native;
    Native& native() const { return *native_; }

private:
    explicit MainWindow(Native& native) : native_(&native) {}
    Native* native_;
};
