#pragma once
// The intro page: the compiled-in template filled with the logo and the delay.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Fills `pageTemplate`: every __LOGO_DATA__ becomes the Base64 of `logo`, then
// every __INTRO_MS__ becomes `delayMs` in plain decimal.
std::string fillIntroTemplate(std::string_view pageTemplate, std::span<const std::uint8_t> logo,
                              unsigned delayMs);

// The page the client shows first: introTemplate filled with `logo` and introDurationMs.
std::string introHTML(std::span<const std::uint8_t> logo);
