#pragma once
// The client as another process sees it: started, its windows found, and
// whether a real browser runtime stands behind its view.

#include <windows.h>

#include <string>

// Starts the program with no arguments; the handles are the caller's to close.
bool startProgram(const std::wstring& path, PROCESS_INFORMATION* started, std::wstring* error);

// A top-level window of the process with this class, or null.
HWND findTopWindow(DWORD processId, const wchar_t* className);

// Any window inside this one (at any depth), or null.
HWND firstDescendant(HWND window);

struct BrowserEvidence {
    bool real = false;
    std::string what;  // what was found, for the log
};

// A real runtime draws the page in browser processes of its own: a window in
// the view that belongs to another process, or a msedgewebview2.exe that the
// client started. An in-process stand-in shows neither.
BrowserEvidence browserEvidence(HWND view, DWORD clientProcessId);
