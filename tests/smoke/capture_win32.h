#pragma once
// Pictures of a window's client area, taken from outside its process.

#include <windows.h>

#include <optional>

#include "tests/smoke/frame.h"

enum class CaptureSource {
    Window,  // PrintWindow, asking for composited content too (what a browser view draws)
    Screen,  // what the screen shows at the client area (the window must be on top)
};

std::optional<Frame> captureClientArea(HWND window, CaptureSource source);
