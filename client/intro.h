#pragma once
// The intro page: the compiled-in template filled with the logo and the delay.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The page's background colour, #3a3299: the window shows it until the page's
// first frame, so no other colour flashes up first.
struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};
inline constexpr RgbColour introBackground{0x3a, 0x32, 0x99};

// Fills `pageTemplate`: every __LOGO_DATA__ becomes the Base64 of `logo`, then
// every __INTRO_MS__ becomes `delayMs` in plain decimal.
std::string fillIntroTemplate(std::string_view pageTemplate, std::span<const std::uint8_t> logo,
                              unsigned delayMs);

// The page the client shows first: introTemplate filled with `logo` and introDurationMs.
std::string introHTML(std::span<const std::uint8_t> logo);
