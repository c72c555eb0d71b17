// The profile folders on Linux: the XDG base directories, and folder creation
// on a POSIX disk, the client's own folders held to the user's own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "client/profile.h"
#include "client/profile_ownership.h"
#include "client/text/diagnostic.h"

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

bool refuse(const std::string& folder, const std::string& reason) {
    writeDiagnostic(refusalText(folder, reason));
    return false;
}

// The facts of one folder: the entry itself, then, through an open handle
// (which later steps act on, so nothing can be swapped in between), what it leads to.
FolderFacts factsOf(const std::string& folder, int& handle) {
    FolderFacts facts;
    handle = -1;
    struct stat entry;
    if (lstat(folder.c_str(), &entry) != 0) return facts;
    facts.exists = true;
    facts.isLink = S_ISLNK(entry.st_mode);
    facts.linkOwner = entry.st_uid;
    handle = open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat target;
    if (handle < 0 || fstat(handle, &target) != 0) {
        if (handle >= 0) close(handle);
        handle = -1;
        // Not ours to open, perhaps: what it is still decides.
        if (stat(folder.c_str(), &target) != 0) return facts;
    }
    facts.reachable = true;
    facts.isFolder = S_ISDIR(target.st_mode);
    facts.owner = target.st_uid;
    facts.mode = target.st_mode & 07777;
    return facts;
}

// One of the client's folders: made, closed or refused by the rules; its parent exists.
bool secureClientFolder(const std::string& folder) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int handle = -1;
        const FolderFacts facts = factsOf(folder, handle);
        const FolderVerdict verdict = judgeClientFolder(facts, geteuid());
        bool done = true;
        switch (verdict.action) {
        case FolderAction::create:
            // Only the user may enter: the profile holds the site's cookies.
            if (mkdir(folder.c_str(), 0700) != 0) {
                if (errno != EEXIST) return refuse(folder, std::strerror(errno));
                done = false;  // made by someone else meanwhile: judged again
            }
            break;
        case FolderAction::use:
            break;
        case FolderAction::close:
            if ((handle >= 0 ? fchmod(handle, facts.mode & 0700) : chmod(folder.c_str(), facts.mode & 0700)) != 0) {
                const int error = errno;
                if (handle >= 0) close(handle);
                return refuse(folder, std::string("cannot close it to others: ") + std::strerror(error));
            }
            break;
        case FolderAction::refuse:
            if (handle >= 0) close(handle);
            return refuse(folder, verdict.reason);
        }
        if (handle >= 0) close(handle);
        if (done) return true;
    }
    return refuse(folder, "it keeps changing");
}

}  // namespace

ProfileFolders profileFolders() {
    return xdgProfileFolders(environment("HOME"), environment("XDG_DATA_HOME"), environment("XDG_CACHE_HOME"));
}

bool ensureFolderOnDisk(const std::string& path) {
    if (const std::string fault = profilePathFault(path); !fault.empty()) return refuse(path, fault);
    // The base folders above the client's own are made as the XDG rules make
    // them; the client's own are then held to the user's own, outermost first.
    const std::vector<std::size_t> ends = clientFolderEnds(path);
    if (ends.empty()) return false;
    std::size_t baseEnd = ends.front();
    while (baseEnd > 0 && path[baseEnd - 1] != '/') --baseEnd;
    while (baseEnd > 1 && path[baseEnd - 1] == '/') --baseEnd;
    DiskFolders disk;
    if (baseEnd > 0 && !ensureFolder(disk, path.substr(0, baseEnd))) return false;
    for (const std::size_t end : ends) {
        if (!secureClientFolder(path.substr(0, end))) return false;
    }
    return true;
}
