#pragma once
// What the GTK build's stand-in for window.chrome.webview posts to the host:
// JSON.stringify of the page's text, so that every UTF-16 code unit (a lone
// surrogate too) survives the trip as plain UTF-8, or no text at all for a
// value that is not a string.

#include <string>
#include <string_view>

// The page's text, read out of a posted JSON string literal.
struct PostedText {
    bool isString = false;  // the posted value was one whole JSON string literal
    // The page's text as UTF-8, an unpaired surrogate as U+FFFD: a view of the
    // literal's inside when it holds no escape, so a big text costs nothing;
    // otherwise a view of `decoded`. Valid while both are.
    std::string_view text;
};

// A value that is not one whole JSON string literal (a page calling the
// message handler itself) counts like a non-string: empty text. `decoded`
// receives the text only when the literal holds escapes.
PostedText readPostedText(std::string_view posted, std::string& decoded);

// The echo that gives the page back exactly what it sent: the posted literal
// itself for a string, "" for anything else.
inline constexpr char emptyEcho[] = "\"\"";
