#pragma once
// Assets compiled into the program as constant data. They live for the whole
// process and are never copied or freed.

#include <cstdint>
#include <span>
#include <string_view>

extern const std::span<const std::uint8_t> logoPNG;        // 512 x 512 RGBA PNG
extern const std::span<const std::uint8_t> introVoiceWAV;  // PCM WAVE image, played from memory
extern const std::string_view introTemplate;               // the intro page, with its placeholders
extern const std::string_view errorPageTemplate;           // the page for a failed load, with its placeholders
// The program's icon, square RGBA PNGs of 16 to 256 pixels (the GTK window's icon list).
extern const std::span<const std::uint8_t> icon16PNG;
extern const std::span<const std::uint8_t> icon32PNG;
extern const std::span<const std::uint8_t> icon48PNG;
extern const std::span<const std::uint8_t> icon64PNG;
extern const std::span<const std::uint8_t> icon128PNG;
extern const std::span<const std::uint8_t> icon256PNG;
