/*
 * Turns requested sizes, hints and stored limits into window geometry and style bits. The
 * functions keep no state of their own: recordSizeLimit writes to the caller's SizeLimits, and
 * applySizeLimits reads it later.
 */
#include "client/window/window_rules.h"

namespace {

// Integer halving that rounds towards minus infinity, so a window larger than
// the screen is placed symmetrically beyond both edges.
int floorHalf(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

WindowSize outerSize(unsigned width, unsigned height) {
    return {width == 0 ? 640 : static_cast<int>(width), height == 0 ? 480 : static_cast<int>(height)};
}

WindowPoint centredPosition(WindowSize screen, WindowSize window) {
    // A screen 800 wide and a window 1001 wide give floorHalf(-199) = -100, where plain division
    // would give -99.
    return {floorHalf(screen.width - window.width), floorHalf(screen.height - window.height)};
}

std::uint32_t styleForHint(std::uint32_t style, int hint) {
    if (hint == static_cast<int>(SizeHint::Fixed)) return style & ~resizableFrameStyle;
    return style | resizableFrameStyle;
}

bool recordSizeLimit(SizeLimits& limits, int width, int height, int hint) {
    if (hint == static_cast<int>(SizeHint::Minimum)) {
        limits.minimum = {width, height};
        return true;
    }
    if (hint == static_cast<int>(SizeHint::Maximum)) {
        limits.maximum = {width, height};
        return true;
    }
    return false;
}

void applySizeLimits(const SizeLimits& limits, MinMaxInfo& info) {
    // A limit counts only when both its dimensions are positive, so the initial 0, 0 leaves the
    // defaults in info alone.
    if (limits.maximum.width > 0 && limits.maximum.height > 0) {
        info.maxSize = limits.maximum;
        info.maxTrackSize = limits.maximum;
    }
    if (limits.minimum.width > 0 && limits.minimum.height > 0) {
        info.minTrackSize = limits.minimum;
    }
}
