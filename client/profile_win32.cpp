#include <windows.h>

#include <cstdint>
#include <vector>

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

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The path once in UTF-16. Folder creation asks only about leading parts of it
// that end before a separator or at its end; each is handed to Windows by
// moving one terminator over the same buffer, so no question copies the path.
class DiskFolders : public FolderSystem {
public:
    explicit DiskFolders(std::string_view path) : path_(path), wideEnd_(path.size() + 1, 0) {
        // Element by element, so each separator's place in the UTF-16 text is known.
        std::size_t at = 0;
        while (at < path.size()) {
            std::size_t end = at;
            while (end < path.size() && !isSeparator(path[end])) ++end;
            wide_ += widen(path.substr(at, end - at));
            wideEnd_[end] = static_cast<std::uint32_t>(wide_.size());
            if (end < path.size()) wide_ += static_cast<wchar_t>(path[end]);
            at = end + 1;
        }
        wideEnd_[path.size()] = static_cast<std::uint32_t>(wide_.size());
        // The terminator starts in a slot of its own past the end.
        wide_ += L'\0';
        terminatorAt_ = wide_.size() - 1;
    }

    // UTF-16 units in the whole path.
    std::size_t length() const { return wide_.size() - 1; }

    PathKind kindOf(std::string_view path) override {
        const DWORD attributes = GetFileAttributesW(terminated(path));
        if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::NotFolder;
    }

    // No security attributes: the folder inherits its access rights from its parent.
    bool createFolder(std::string_view path) override { return CreateDirectoryW(terminated(path), nullptr) != 0; }

private:
    // `part` in UTF-16, ended in place; any other text is converted on its own.
    const wchar_t* terminated(std::string_view part) {
        wide_[terminatorAt_] = replaced_;
        const bool leading = part.data() == path_.data() && part.size() <= path_.size() &&
                             (part.size() == path_.size() || isSeparator(path_[part.size()]));
        if (!leading) {
            other_ = widen(part);
            return other_.c_str();
        }
        terminatorAt_ = wideEnd_[part.size()];
        replaced_ = wide_[terminatorAt_];
        wide_[terminatorAt_] = L'\0';
        return wide_.c_str();
    }

    std::string_view path_;
    std::wstring wide_;
    std::vector<std::uint32_t> wideEnd_;  // for each byte of the path before a separator or at its end
    std::size_t terminatorAt_ = 0;
    wchar_t replaced_ = L'\0';
    std::wstring other_;
};

// No Windows path holds more UTF-16 units than this (its NT form counts its
// bytes in 16 bits).
constexpr std::size_t longestWindowsPath = 32767;

}  // namespace

// WebView2 keeps its cache inside the profile folder, so there is no cache folder.
ProfileFolders profileFolders() {
    const std::string base = localAppData();
    if (base.empty()) return {};
    return {profileFolderPath(base), {}};
}

bool ensureFolderOnDisk(const std::string& path) {
    DiskFolders disk(path);
    // Such a folder can never be made: refused before thousands of parents
    // are made for it in vain.
    if (disk.length() > longestWindowsPath) return false;
    return ensureFolder(disk, path);
}
