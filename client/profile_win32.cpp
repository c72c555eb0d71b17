#include <windows.h>

#include "client/profile.h"
#include "client/text/wide_win32.h"

namespace {

// "LocalAppData" as Windows has it (names are matched without regard to case);
// empty when it is not set.
std::string localAppData() {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(L"LocalAppData", value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return {};
        if (length < value.size()) {
            value.resize(length);
            return narrow(value);
        }
        value.resize(length);  // too small: length is the size needed, terminator included
    }
}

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

// WebView2 keeps its cache inside the profile folder, so there is no cache folder.
ProfileFolders profileFolders() {
    const std::string base = localAppData();
    if (base.empty()) return {};
    return {profileFolderPath(base), {}};
}

bool ensureFolderOnDisk(const std::string& path) {
    DiskFolders disk;
    return ensureFolder(disk, path);
}
