// The profile folders on Linux: the XDG base directories, and folder creation
// on a POSIX disk.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "client/profile.h"

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

class DiskFolders : public FolderSystem {
public:
    // The path is copied for its terminator: a profile path is short, and
    // Linux refuses one longer than PATH_MAX anyway.
    PathKind kindOf(std::string_view path) override {
        struct stat status;
        if (stat(std::string(path).c_str(), &status) != 0) return errno == ENOENT ? PathKind::Missing : PathKind::NotFolder;
        return S_ISDIR(status.st_mode) ? PathKind::Folder : PathKind::NotFolder;
    }

    // Only the user may enter: the profile holds the site's cookies.
    bool createFolder(std::string_view path) override { return mkdir(std::string(path).c_str(), 0700) == 0; }
};

}  // namespace

ProfileFolders profileFolders() {
    return xdgProfileFolders(environment("HOME"), environment("XDG_DATA_HOME"), environment("XDG_CACHE_HOME"));
}

bool ensureFolderOnDisk(const std::string& path) {
    DiskFolders disk;
    return ensureFolder(disk, path);
}
