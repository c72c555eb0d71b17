/*
 * Keeps the rules for zoom per site on plain values and text, without touching a file. An origin
 * without an entry stands for level 1: setZoom erases instead of storing it, and zoomFor supplies
 * it again. parseZoomLevels fills its table through setZoom, so what formatZoomLevels wrote comes
 * back under the same rule.
 */
#include "client/webkit/zoom_levels.h"

#include "client/webkit/site_origin.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace {

// The steps browsers offer, so a level the user knows from them is one key away.
constexpr double steps[] = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};
// Without this margin a level reported as 1.0999999 would step up to 1.1, a key press with no
// visible effect.
constexpr double closeEnough = 0.001;

bool validLevel(double level) { return std::isfinite(level) && level >= steps[0] && level <= std::end(steps)[-1]; }

}  // namespace

std::string zoomSite(std::string_view uri) {
    std::string origin = siteOrigin(uri);  // its scheme in lower case
    if (!origin.starts_with("http://") && !origin.starts_with("https://")) return {};
    return origin;
}

double zoomStep(double level, int direction) {
    if (direction > 0) {
        // Relies on the table being in ascending order: from 1.05 the first step above is 1.1.
        for (double step : steps)
            if (step > level + closeEnough) return step;
        return std::end(steps)[-1];
    }
    // Walks from the largest step down, so 1.05 gives 1.0.
    for (auto step = std::rbegin(steps); step != std::rend(steps); ++step)
        if (*step < level - closeEnough) return *step;
    return steps[0];
}

double zoomFor(const ZoomLevels& levels, const std::string& origin) {
    const auto found = levels.byOrigin.find(origin);
    return found != levels.byOrigin.end() ? found->second : 1.0;
}

void setZoom(ZoomLevels& levels, const std::string& origin, double level) {
    if (origin.empty()) return;
    if (std::fabs(level - 1.0) < closeEnough)
        levels.byOrigin.erase(origin);
    else
        levels.byOrigin[origin] = level;
}

std::string formatZoomLevels(const ZoomLevels& levels) {
    std::string text;
    for (const auto& [origin, level] : levels.byOrigin) {
        char number[32];
        // Writes the shortest digits that from_chars reads back as the same double, with a point
        // in any locale.
        const auto written = std::to_chars(number, number + sizeof number, level);
        text += origin + " " + std::string(number, written.ptr) + "\n";
    }
    return text;
}

std::optional<ZoomLevels> parseZoomLevels(std::string_view text) {
    ZoomLevels levels;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) continue;
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const std::string origin(line.substr(0, space));
        const std::string_view number = line.substr(space + 1);
        double level = 0;
        const auto read = std::from_chars(number.data(), number.data() + number.size(), level);
        // The number must fill the rest of the line, so "1.5x" is refused; from_chars also accepts
        // "nan" and "inf", which validLevel stops. An origin not in zoomSite's own form would
        // never be found by zoomFor.
        if (read.ec != std::errc() || read.ptr != number.data() + number.size() || !validLevel(level) ||
            zoomSite(origin) != origin)
            return std::nullopt;
        // For a repeated origin the later line wins.
        setZoom(levels, origin, level);
    }
    return levels;
}
