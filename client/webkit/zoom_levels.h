#pragma once
// The page zoom kept per site: the site of an address, the zoom steps, and
// the small text file the levels are kept in.

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The site whose zoom an address shares: the origin of an http or https
// address (siteOrigin), empty for any other (the intro, about:, data:), whose
// zoom is not kept.
std::string zoomSite(std::string_view uri);

// The zoom steps of Ctrl+plus and Ctrl+minus, from 25 % to 500 %.
// The next step above (direction > 0) or below (direction < 0) `level`; the
// ends stay where they are.
double zoomStep(double level, int direction);

struct ZoomLevels {
    std::map<std::string, double> byOrigin;  // only levels other than 1
};

double zoomFor(const ZoomLevels& levels, const std::string& origin);
// A level of 1 removes the site's entry.
void setZoom(ZoomLevels& levels, const std::string& origin, double level);

// One line a site: "<origin> <level>", the level in plain decimal.
std::string formatZoomLevels(const ZoomLevels& levels);
// The file's levels, or nothing when any line is not one of ours (a damaged file).
std::optional<ZoomLevels> parseZoomLevels(std::string_view text);
