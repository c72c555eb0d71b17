// capture_test.exe: the smoke program's captures and colour check against
// windows painted here with known colours, so the capture code (rows, channel
// order, the client area's place on the screen) is tried before it meets a
// real runtime on Windows.

#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/smoke/capture_win32.h"
#include "tests/smoke/colour_check.h"

namespace {

int passed = 0;
int failed = 0;

void check(bool ok, const std::string& what) {
    ++(ok ? passed : failed);
    if (!ok) std::printf("FAIL %s\n", what.c_str());
}

COLORREF gdiColour(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// A white block over the middle tenth, where the page has its logo and text;
// drawn for the screen and for PrintWindow alike.
void paintMiddle(HWND window, HDC dc) {
    RECT client{};
    GetClientRect(window, &client);
    RECT block{client.right * 45 / 100, client.bottom * 45 / 100, client.right * 55 / 100, client.bottom * 55 / 100};
    FillRect(dc, &block, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        paintMiddle(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_PRINTCLIENT) {
        DefWindowProcW(window, message, wParam, lParam);
        paintMiddle(window, reinterpret_cast<HDC>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A window filled with `colour`, with the white block in the middle.
HWND paintedWindow(std::uint32_t colour) {
    static int count = 0;
    std::wstring className = L"capture-test-" + std::to_wstring(++count);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = CreateSolidBrush(gdiColour(colour));
    windowClass.lpszClassName = className.c_str();
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, className.c_str(), L"capture", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  50, 50, 800, 600, nullptr, nullptr, windowClass.hInstance, nullptr);
    SetForegroundWindow(window);
    return window;
}

void settle(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
}

const char* sourceName(CaptureSource source) { return source == CaptureSource::Window ? "window" : "screen"; }

}  // namespace

int main() {
    const std::uint32_t background = KORVANE_INTRO_BACKGROUND;
    // The same colour with red and blue swapped: what a channel-order slip would see.
    const std::uint32_t swapped = (background & 0x00ff00) | (background >> 16 & 0xff) | (background & 0xff) << 16;

    for (bool intro : {true, false}) {
        HWND window = paintedWindow(intro ? background : swapped);
        settle(500);
        RECT client{};
        GetClientRect(window, &client);
        for (CaptureSource source : {CaptureSource::Window, CaptureSource::Screen}) {
            const std::string what = std::string(sourceName(source)) + (intro ? " capture of the intro colour"
                                                                              : " capture of the swapped colour");
            std::optional<Frame> frame = captureClientArea(window, source);
            check(frame.has_value(), what + ": captured");
            if (!frame) continue;
            check(frame->width == client.right && frame->height == client.bottom, what + ": client area size");
            // A corner, away from the block: exactly the painted colour.
            check(frame->at(5, 5) == (intro ? background : swapped),
                  what + ": corner " + hexColour(frame->at(5, 5)));
            check(frame->at(frame->width / 2, frame->height / 2) == 0xffffff, what + ": white block in the middle");
            check(showsBackground(*frame, background) == intro, what + ": colour check");
        }
        DestroyWindow(window);
    }
    std::printf("capture: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
