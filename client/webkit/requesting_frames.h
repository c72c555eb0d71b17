#pragma once
// Which frame a permission request came from. WebKit's requests do not say;
// a script in every frame (in a script world of the client's own, which pages
// cannot reach) tells the host when a script of that frame starts asking for a
// permission and when its asking is over, with the frame's own origin and its
// top page's. A request is then the oldest open asking of its kind in a page
// of the same top origin; with none open, it is the top page's own.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

struct FrameAsking {
    std::string id;       // unique among the frames' messages
    std::string channel;  // "notifications", "geolocation", "media", ...
    std::string origin;   // the asking frame's, as siteOrigin writes it; empty for an opaque one
    std::string top;      // its top page's
};

struct OpenAskings {
    std::deque<FrameAsking> open;  // oldest first
};

// A page that keeps asking without ever finishing cannot grow the list beyond this.
constexpr std::size_t maxOpenAskings = 64;

// A frame's message: "ask <channel> <id> <origin> <top>" or "done <id>".
// Anything else is ignored.
void readFrameMessage(OpenAskings& askings, std::string_view message);

// The origin that made a request of this channel in a page whose top origin is
// `top`; the asking is then no longer open.
std::string requestingOrigin(OpenAskings& askings, std::string_view channel, std::string_view top);
