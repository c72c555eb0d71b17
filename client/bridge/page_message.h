#pragma once
// What the GTK build's stand-in for window.chrome.webview posts to the host:
// JSON.stringify of the page's text, so that every UTF-16 code unit (a lone
// surrogate too) survives the trip as plain UTF-8, or no text at all for a
// value that is not a string.

#include <optional>
#include <string>

struct PostedMessage {
    std::string text;  // the page's text as UTF-8, an unpaired surrogate as U+FFFD
    std::string echo = "\"\"";  // a JSON string literal that gives the page back exactly what it sent
};

// A value that is not one whole JSON string literal (a page calling the
// message handler itself) counts like a non-string: empty text, echo "".
PostedMessage readPostedMessage(const std::optional<std::string>& posted);
