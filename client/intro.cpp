#include "client/intro.h"

#include "build_config.h"
#include "client/assets.h"
#include "client/text/base64.h"
#include "client/text/replace_all.h"

std::string fillIntroTemplate(std::string_view pageTemplate, std::span<const std::uint8_t> logo,
                              unsigned delayMs) {
  // The logo goes in first: Base64 has no underscore, so the delay step cannot
  // find a placeholder inside the logo data.
  const std::string withLogo = replaceAll(pageTemplate, "__LOGO_DATA__", base64Encode(logo));
  return replaceAll(withLogo, "__INTRO_MS__", std::to_string(delayMs));
}

std::string introHTML(std::span<const std::uint8_t> logo) {
  return fillIntroTemplate(introTemplate, logo, introDurationMs);
}
