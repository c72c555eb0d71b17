#include "client/webkit/zoom_gtk.h"

#include <map>
#include <string>

#include "client/text/diagnostic.h"
#include "client/webkit/zoom_levels.h"

namespace {

const char fileName[] = "zoom-levels";

// The levels of one profile, read from its file once and written back whole
// after each change.
struct ZoomFile {
    std::string path;
    ZoomLevels levels;
};

ZoomLevels readLevels(const std::string& path) {
    gchar* text = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &text, &size, nullptr)) return {};  // none kept yet
    std::optional<ZoomLevels> levels = parseZoomLevels(std::string_view(text, size));
    g_free(text);
    if (!levels) {
        writeDiagnostic("the zoom levels in " + path + " are unreadable; every site starts at 100 %");
        return {};
    }
    return *levels;
}

// Views of one profile share its file; a process has one profile, kept while it runs.
ZoomFile& fileOf(WebKitWebView* view) {
    static std::map<std::string, ZoomFile> files;
    const char* folder =
        webkit_website_data_manager_get_base_data_directory(webkit_web_view_get_website_data_manager(view));
    const std::string path = std::string(folder != nullptr ? folder : ".") + "/" + fileName;
    auto found = files.find(path);
    if (found == files.end()) found = files.emplace(path, ZoomFile{path, readLevels(path)}).first;
    return found->second;
}

// Written to a new file that then replaces the old, so a crash leaves one or the other whole.
void save(const ZoomFile& file) {
    const std::string text = formatZoomLevels(file.levels);
    GError* error = nullptr;
    if (!g_file_set_contents_full(file.path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
        writeDiagnostic("cannot keep the zoom levels in " + file.path + ": " + error->message);
        g_error_free(error);
    }
}

std::string originOf(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return zoomSite(uri != nullptr ? uri : "");
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const double level = zoomFor(fileOf(view).levels, originOf(view));
    if (webkit_web_view_get_zoom_level(view) != level) webkit_web_view_set_zoom_level(view, level);
}

}  // namespace

void attachZoom(WebKitWebView* view) {
    fileOf(view);  // read at start, so a damaged file is told about once, at once
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
}

void changeZoom(WebKitWebView* view, int direction) {
    const double level = direction == 0 ? 1.0 : zoomStep(webkit_web_view_get_zoom_level(view), direction);
    webkit_web_view_set_zoom_level(view, level);
    const std::string origin = originOf(view);
    if (origin.empty()) return;  // the intro and other pages without a site keep nothing
    ZoomFile& file = fileOf(view);
    if (zoomFor(file.levels, origin) == level) return;
    setZoom(file.levels, origin, level);
    save(file);
}
