/*
 * Keeps the list of open askings that frames report and matches permission requests to them. New
 * askings go to the back and the search starts at the front, so a request takes the oldest match
 * and removes it, leaving the next one for a later request.
 */
#include "client/webkit/requesting_frames.h"

#include <algorithm>
#include <vector>

#include "client/webkit/site_origin.h"

namespace {

// The views point into `text`, which must outlive them. Two spaces in a row give an empty word
// between them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        found.push_back(text.substr(0, space));
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    return found;
}

}  // namespace

void readFrameMessage(OpenAskings& askings, std::string_view message) {
    const std::vector<std::string_view> parts = words(message);
    if (parts.size() == 2 && parts[0] == "done") {
        // Finding no match is normal: requestingOrigin has already removed an asking that a
        // request used.
        std::erase_if(askings.open, [&](const FrameAsking& asking) { return asking.id == parts[1]; });
        return;
    }
    if (parts.size() != 5 || parts[0] != "ask" || parts[1].empty() || parts[2].empty()) return;
    // Origins are read the way the host reads the view's address; an opaque
    // frame ("null") stays unnamed rather than borrowing its top page's name.
    askings.open.push_back({std::string(parts[2]), std::string(parts[1]), siteOrigin(parts[3]), siteOrigin(parts[4])});
    if (askings.open.size() > maxOpenAskings) askings.open.pop_front();
}

std::string requestingOrigin(OpenAskings& askings, std::string_view channel, std::string_view top) {
    const auto found = std::find_if(askings.open.begin(), askings.open.end(), [&](const FrameAsking& asking) {
        return asking.channel == channel && asking.top == top;
    });
    if (found == askings.open.end()) return std::string(top);
    std::string origin = found->origin;
    askings.open.erase(found);
    return origin;
}
