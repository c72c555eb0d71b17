#include <windows.h>

#include "client/profile.h"
#include "client/text/wide.h"

namespace {

class DiskFolders : public FolderSystem {
public:
    PathKind kindOf(const std::string& path) override {
        const DWORD attributes = GetFileAttributesW(widen(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::NotFolder;
    }

    // No security attributes: the folder inherits its access rights from its parent.
    bool createFolder(const std::string& path) override {
        return CreateDirectoryW(widen(path).c_str(), nullptr) != 0;
    }
};

}  // namespace

bool ensureFolderOnDisk(const std::string& path) {
    DiskFolders disk;
    return ensureFolder(disk, path);
}
