#pragma once
// The intro page: the compiled-in template filled with the logo and the delay.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "build_config.h"

// The page's background colour, taken from its body rule when the client is
// built: the window shows it until the page's first frame, so no other colour
// flashes up first.
struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};
inline constexpr RgbColour introBackground{static_cast<std::uint8_t>(introBackgroundRGB >> 16),
                                           static_cast<std::uint8_t>(introBackgroundRGB >> 8),
                                           static_cast<std::uint8_t>(introBackgroundRGB)};

// Fills `pageTemplate`: every __LOGO_DATA__ becomes the Base64 of `logo`, then
// every __INTRO_MS__ becomes `delayMs` in plain decimal.
std::string fillIntroTemplate(std::string_view pageTemplate, std::span<const std::uint8_t> logo,
                              unsigned delayMs);

// The page the client shows first: introTemplate filled with `logo` and introDurationMs.
std::string introHTML(std::span<const std::uint8_t> logo);
