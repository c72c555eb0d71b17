#pragma once
// Watches another process's top-level windows from outside: logs each one as it
// appears and is shown (one JSON object a line), reads a message box's text, and
// can answer the box with OK.

#include <windows.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

class WindowWatch {
public:
    WindowWatch(DWORD processId, const std::wstring& logPath, bool pressOk, DWORD okDelayMs);
    ~WindowWatch();

    bool active() const { return log_ != nullptr; }
    void poll();

private:
    void seen(HWND window);
    void messageBox(HWND box);
    void write(const std::string& line);

    DWORD processId_;
    FILE* log_ = nullptr;
    bool pressOk_;
    DWORD okDelayMs_;
    std::map<HWND, DWORD> boxesSeen_;  // message box, tick when first seen
    std::set<HWND> known_;
    std::set<HWND> shown_;
    std::set<HWND> answered_;
};
