/*
 * Draws a window's client area into a bitmap whose memory the program can read, then copies that
 * memory into a Frame. The pixels come from PrintWindow or from a BitBlt off the screen, as the
 * caller chooses. An empty client area or a failed drawing gives nullopt.
 */
#include "tests/smoke/capture_win32.h"

#ifndef PW_RENDERFULLCONTENT
#define PW_RENDERFULLCONTENT 0x00000002
#endif

std::optional<Frame> captureClientArea(HWND window, CaptureSource source) {
    RECT client{};
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return std::nullopt;
    const int width = client.right;
    const int height = client.bottom;

    // A top-down 32-bit DIB, so its memory is the frame's rows in order.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The minus sign puts the top row first; a positive height would store the rows bottom to top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool drawn = false;
    if (memory && bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (source == CaptureSource::Window) {
            drawn = PrintWindow(window, memory, PW_CLIENTONLY | PW_RENDERFULLCONTENT) != FALSE;
        } else {
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            drawn = BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY | CAPTUREBLT) != FALSE;
        }
        // GDI may still hold the drawing in a batch, and the pixels are read straight from memory
        // below.
        GdiFlush();
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(memory, previous);
    }

    std::optional<Frame> frame;
    if (drawn) {
        frame = Frame{width, height, {}};
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        frame->pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
        // The fourth byte of a BI_RGB pixel is no colour, and Frame keeps it zero.
        for (std::uint32_t& pixel : frame->pixels) pixel &= 0x00ffffff;
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return frame;
}
