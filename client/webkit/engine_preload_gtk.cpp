/*
 * Turns a compiled-in list of sonames into the paths of the copies already mapped here and exports
 * them in LD_PRELOAD for child processes. A flag remembers that the value is the client's own, so
 * launch contexts drop it only then.
 */
#include "client/webkit/engine_preload_gtk.h"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <string>
#include <vector>

#include "client/webkit/engine_preload.h"

namespace {

// The sonames the program names ahead of WebKit, separated by ':' (client/linux.cmake).
const char searchFirst[] = KORVANE_SEARCH_FIRST;

bool preloadSet = false;

// The file the loader mapped for a library this process already has.
std::string loadedFile(const std::string& soname) {
    // RTLD_NOLOAD finds a library only if it is already mapped and never loads one; a hit still
    // takes a reference, which dlclose gives back.
    void* library = dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return "";
    std::string file;
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) file = map->l_name;
    dlclose(library);
    return file;
}

std::vector<std::string> searchFirstFiles() {
    std::vector<std::string> files;
    const std::string names = searchFirst;
    for (std::size_t start = 0; start < names.size();) {
        std::size_t end = names.find(':', start);
        if (end == std::string::npos) end = names.size();
        // A soname that is not loaded adds an empty path, which enginePreload drops.
        if (end > start) files.push_back(loadedFile(names.substr(start, end - start)));
        start = end + 1;
    }
    return files;
}

}  // namespace

void preloadForEngineProcesses() {
    const std::string value = enginePreload(g_getenv("LD_PRELOAD") != nullptr, searchFirstFiles());
    if (value.empty()) return;
    g_setenv("LD_PRELOAD", value.c_str(), TRUE);
    preloadSet = true;
}

void keepEnginePreloadOut(GAppLaunchContext* context) {
    if (preloadSet) g_app_launch_context_unsetenv(context, "LD_PRELOAD");
}
