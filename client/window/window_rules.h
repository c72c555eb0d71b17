#pragma once
// Placement and size rules of the main window, free of Win32.

#include <cstdint>

struct WindowPoint {
    int x = 0;
    int y = 0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

enum class SizeHint { None = 0, Fixed = 1, Minimum = 2, Maximum = 3 };

// The outer size asked for, with 0 standing for 640 (width) and 480 (height).
WindowSize outerSize(unsigned width, unsigned height);

// Centred on a screen, rounding towards minus infinity; may be negative.
WindowPoint centredPosition(WindowSize screen, WindowSize window);

// The resizable frame and maximise box: WS_THICKFRAME | WS_MAXIMIZEBOX.
inline constexpr std::uint32_t resizableFrameStyle = 0x50000;

// The window style after setSize with `hint`: Fixed clears the resizable frame
// and the maximise box, every other hint (known or not) sets them.
std::uint32_t styleForHint(std::uint32_t style, int hint);

// The fields of MINMAXINFO that the size limits touch.
struct MinMaxInfo {
    WindowSize maxSize;
    WindowSize minTrackSize;
    WindowSize maxTrackSize;
};

struct SizeLimits {
    WindowSize minimum;  // 0, 0 until setSize with Minimum
    WindowSize maximum;  // 0, 0 until setSize with Maximum
};

// Records width and height as a limit for Minimum and Maximum; returns false
// (nothing recorded) for every other hint, which resizes at once instead.
bool recordSizeLimit(SizeLimits& limits, int width, int height, int hint);

// Applies the limits to the defaults Windows put in MINMAXINFO.
void applySizeLimits(const SizeLimits& limits, MinMaxInfo& info);
