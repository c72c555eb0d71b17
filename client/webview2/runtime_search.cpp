/*
 * Turns environment variables, the caller's folder argument and registry values into the ordered
 * list of runtime folders to try. searchRuntime drives the rest: a named folder settles the search
 * at once, otherwise each channel and scope passes a version check, a choice of folder, path
 * resolution and a check for the files. Folder text from outside must pass isAcceptableFolder
 * before system.fullPath sees it, and the stable Edge test runs on the resolved path. No state is
 * kept between calls; the outside world is reached only through the RuntimeSystem argument.
 */
#include "client/webview2/runtime_search.h"

#include <algorithm>

namespace {

std::wstring_view trimmed(std::wstring_view text) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A run of decimal digits that fits 32 bits.
std::optional<std::uint32_t> decimal(std::wstring_view text) {
    // Ten digits is the length of 4294967295, the largest 32-bit value. The limit also keeps the
    // 64-bit sum below from overflowing, and it counts leading zeros, so "00000000001" is refused.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    // Ten digits can still be too many: 4294967296 gets this far and is refused here.
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

wchar_t lower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Text made only of slashes becomes empty, which installedRuntimeFolder tests for. The path
// builders append a part that starts with a backslash, so none is doubled.
std::wstring withoutTrailingSlashes(std::wstring_view folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
    return std::wstring(folder);
}

const std::wstring_view edgeUpdateKey = L"Software\\Microsoft\\EdgeUpdate";

// The product folder under <root>\Microsoft of each channel.
std::wstring_view productFolder(ReleaseChannel channel) {
    switch (channel) {
        case ReleaseChannel::runtime: return L"EdgeWebView";
        case ReleaseChannel::beta: return L"Edge Beta";
        case ReleaseChannel::dev: return L"Edge Dev";
        case ReleaseChannel::canary: return L"Edge SxS";
    }
    return L"EdgeWebView";
}

// A blank variable counts as unset, which lets searchRuntime go on to the older variable. A value
// that stays is returned untrimmed.
std::optional<std::wstring> nonEmpty(std::optional<std::wstring> value) {
    if (value && trimmed(*value).empty()) return std::nullopt;
    return value;
}

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool isDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Looks at the first three characters only. "C:" and "C:folder" fail, since both depend on the
// drive's current folder.
bool isDriveRoot(std::wstring_view folder) {
    return folder.size() >= 3 && isDriveLetter(folder[0]) && folder[1] == L':' && isSeparator(folder[2]);
}

bool isUncRoot(std::wstring_view folder) {
    return folder.size() >= 2 && isSeparator(folder[0]) && isSeparator(folder[1]);
}

// The segments between separators, empty ones (doubled separators) left out.
std::vector<std::wstring_view> segments(std::wstring_view path) {
    // The views point into path, so its text must outlive the result.
    std::vector<std::wstring_view> found;
    std::size_t start = 0;
    // Runs one step past the last character, so the end of the text closes the final segment as a
    // separator would.
    for (std::size_t at = 0; at <= path.size(); ++at) {
        if (at < path.size() && !isSeparator(path[at])) continue;
        if (at > start) found.push_back(path.substr(start, at - start));
        start = at + 1;
    }
    return found;
}

// ".", "..", "...", ". " and the like: Windows reads them as (or trims them to) a
// step within or out of the folder.
bool isDotSegment(std::wstring_view segment) {
    // An empty segment would match too, but segments() yields none.
    return segment.find_first_not_of(L". ") == std::wstring_view::npos;
}

// Characters no folder name holds; ':' would name a stream, '?' and '*' match.
bool isForbiddenInFolder(wchar_t c) {
    return c < 0x20 || std::wstring_view(L"<>\"|?*:").find(c) != std::wstring_view::npos;
}

// A folder value from the registry or the environment, when it may be used.
std::optional<std::wstring> acceptable(const std::optional<std::wstring>& value) {
    if (!value || !isAcceptableFolder(*value)) return std::nullopt;
    return value;
}

RuntimeFolder runtimeFolder(std::wstring folder, int runtimeType) {
    folder = withoutTrailingSlashes(folder);
    // Built before the return, because the braces are evaluated left to right and folder is moved
    // from first.
    std::wstring dll = runtimeDllPath(folder);
    return {std::move(folder), std::move(dll), runtimeType};
}

// ProgramFiles(x86) or LOCALAPPDATA; for the machine, the system's own
// Program Files (x86) when the variable is unset or refused.
std::optional<std::wstring> installRoot(InstallScope scope, const RuntimeSystem& system) {
    if (std::optional<std::wstring> root = acceptable(system.environment(std::wstring(installRootVariable(scope)))))
        return root;
    // The user scope has no such fallback: without a usable LOCALAPPDATA it has no install root.
    if (scope == InstallScope::machine) return acceptable(system.programFilesX86());
    return std::nullopt;
}

// A candidate folder as the system resolves it, unless it is stable Edge's.
std::optional<std::wstring> resolvedFolder(const std::wstring& folder, const RuntimeSystem& system) {
    // Resolved before the Edge test, since a short name could otherwise hide the real folder names
    // from a comparison of text.
    std::optional<std::wstring> resolved = system.fullPath(folder);
    if (!resolved || isStableEdgePath(*resolved)) return std::nullopt;
    return resolved;
}

}  // namespace

std::optional<RuntimeVersion> parseRuntimeVersion(std::wstring_view text) {
    RuntimeVersion version;
    for (std::size_t part = 0; part < version.parts.size(); ++part) {
        const std::size_t dot = text.find(L'.');
        const bool last = part + 1 == version.parts.size();
        // The first three parts need a dot after them and the fourth must have none. "1.2.3" fails
        // at its third part, "1.2.3.4.5" at its fourth.
        if (last != (dot == std::wstring_view::npos)) return std::nullopt;
        std::optional<std::uint32_t> value = decimal(text.substr(0, dot));
        if (!value) return std::nullopt;
        version.parts[part] = *value;
        text = last ? std::wstring_view() : text.substr(dot + 1);
    }
    return version;
}

int compareRuntimeVersions(const RuntimeVersion& a, const RuntimeVersion& b) {
    if (a.parts < b.parts) return -1;
    if (b.parts < a.parts) return 1;
    return 0;
}

bool isUsableRuntimeVersion(const std::optional<std::wstring>& pv) {
    if (!pv) return false;
    std::optional<RuntimeVersion> version = parseRuntimeVersion(*pv);
    return version && compareRuntimeVersions(*version, minimumRuntimeVersion) >= 0;
}

std::wstring_view channelGuid(ReleaseChannel channel) {
    switch (channel) {
        case ReleaseChannel::runtime: return L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
        case ReleaseChannel::beta: return L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
        case ReleaseChannel::dev: return L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
        case ReleaseChannel::canary: return L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
    }
    return L"";
}

std::vector<ReleaseChannel> channelSearchOrder(const std::optional<std::wstring>& releaseChannels,
                                               const std::optional<std::wstring>& searchKind) {
    const std::vector<ReleaseChannel> all = {ReleaseChannel::runtime, ReleaseChannel::beta, ReleaseChannel::dev,
                                             ReleaseChannel::canary};
    // Indexed by the numeric value of ReleaseChannel, so a new channel needs a larger array here
    // as well as an entry in the list above.
    std::array<bool, 4> wanted = {true, true, true, true};
    if (releaseChannels && !trimmed(*releaseChannels).empty()) {
        wanted = {false, false, false, false};
        std::wstring_view rest = *releaseChannels;
        // The list selects channels but does not order them, and duplicates merge. "2,x" sets
        // entry 2 and, for the unreadable "x", entry 0, giving Runtime, Dev. A closing comma
        // leaves an empty entry, which also selects Runtime.
        while (true) {
            const std::size_t comma = rest.find(L',');
            std::optional<std::uint32_t> entry = decimal(trimmed(rest.substr(0, comma)));
            wanted[entry && *entry < wanted.size() ? *entry : 0] = true;
            if (comma == std::wstring_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }

    std::vector<ReleaseChannel> order;
    for (ReleaseChannel channel : all)
        if (wanted[static_cast<std::size_t>(channel)]) order.push_back(channel);
    // Only "1" itself, blanks around it aside, reverses the order; "01" does not.
    if (searchKind && trimmed(*searchKind) == L"1") std::reverse(order.begin(), order.end());
    return order;
}

bool isAcceptableFolder(std::wstring_view folder) {
    std::wstring_view rest;
    if (isDriveRoot(folder)) {
        // The drive's own colon is cut off here, so the check for forbidden characters can refuse
        // every other one. "C:\" alone leaves nothing to check and passes.
        rest = folder.substr(3);
    } else if (isUncRoot(folder)) {
        rest = folder.substr(2);
        // \\server\share: both named, each right after a single separator.
        const std::size_t serverEnd = rest.find_first_of(L"\\/");
        // For "\\srv\share" rest is "srv\share" and serverEnd is 3. "\\srv" and "\\srv\" fail for
        // want of a share, "\\srv\\share" for the doubled separator.
        if (serverEnd == 0 || serverEnd == std::wstring_view::npos || serverEnd + 1 >= rest.size() ||
            isSeparator(rest[serverEnd + 1]))
            return false;
    } else {
        return false;
    }
    // Together with the dot check below, this refuses device prefixes that passed as UNC: "\\?\"
    // through its '?', "\\.\" through its "." segment.
    for (wchar_t c : rest)
        if (isForbiddenInFolder(c)) return false;
    for (std::wstring_view segment : segments(rest))
        if (isDotSegment(segment)) return false;
    return true;
}

// Works on the text alone, without asking the file system. "C:/Edge\\Application.\" becomes
// "C:\Edge\Application".
std::wstring lexicalFullPath(std::wstring_view folder) {
    std::wstring full;
    if (isDriveRoot(folder)) {
        full = std::wstring(folder.substr(0, 2)) + L"\\";
        folder.remove_prefix(3);
    } else if (isUncRoot(folder)) {
        full = L"\\\\";
        folder.remove_prefix(2);
    }
    // The root prefix already ends in a backslash, so the first segment kept gets none before it.
    bool first = true;
    for (std::wstring_view segment : segments(folder)) {
        // Windows drops them from the last segment and a closing dot from the
        // others; dropping them everywhere errs towards a match.
        while (!segment.empty() && (segment.back() == L'.' || segment.back() == L' ')) segment.remove_suffix(1);
        if (segment.empty()) continue;
        if (!first) full += L'\\';
        full += segment;
        first = false;
    }
    return full;
}

bool isStableEdgePath(std::wstring_view folder) {
    // Backslashes at both ends make the search match whole segments: a path ending in
    // "\Edge\Application" is found, while "\MyEdge\Application" and "\Edge Beta\Application" are
    // not.
    std::wstring normal = L"\\";
    for (wchar_t c : lexicalFullPath(folder)) normal += lower(c);
    normal += L'\\';
    return normal.find(L"\\edge\\application\\") != std::wstring::npos;
}

std::wstring clientsKey(ReleaseChannel channel) {
    // Appended in place: GCC 12 warns falsely of an overflow in operator+ on a moved string.
    std::wstring key(edgeUpdateKey);
    key += L"\\Clients\\";
    key += channelGuid(channel);
    return key;
}

std::wstring clientStateKey(ReleaseChannel channel) {
    // Appended in place: GCC 12 warns falsely of an overflow in operator+ on a moved string.
    std::wstring key(edgeUpdateKey);
    key += L"\\ClientState\\";
    key += channelGuid(channel);
    return key;
}

std::wstring_view installRootVariable(InstallScope scope) {
    return scope == InstallScope::machine ? L"ProgramFiles(x86)" : L"LOCALAPPDATA";
}

std::wstring installedRuntimeFolder(ReleaseChannel channel, std::wstring_view root, std::wstring_view pv) {
    std::wstring base = withoutTrailingSlashes(root);
    if (base.empty()) return L"";
    // Root "D:\Apps\", beta and 131.0.2903.146 give "D:\Apps\Microsoft\Edge
    // Beta\Application\131.0.2903.146".
    return base + L"\\Microsoft\\" + std::wstring(productFolder(channel)) + L"\\Application\\" + std::wstring(pv);
}

std::wstring runtimeExecutablePath(std::wstring_view folder) {
    return withoutTrailingSlashes(folder) + L"\\msedgewebview2.exe";
}

std::wstring runtimeDllPath(std::wstring_view folder) {
    return withoutTrailingSlashes(folder) + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

RuntimeSearch searchRuntime(const std::optional<std::wstring>& browserExecutableFolder,
                            const RuntimeSystem& system) {
    RuntimeSearch search;
    // Set in advance, so that every return carries a failure code, even when folders is not empty.
    search.failure = runtimeNotFound;

    // A named folder wins over any channel setting and is taken as it is.
    std::optional<std::wstring> fixed = acceptable(system.environment(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"));
    // A refused variable counts as unset, so the caller's argument still gets its turn.
    if (!fixed) fixed = acceptable(browserExecutableFolder);
    // Once a folder is named, the installed channels are not searched, even if it cannot be
    // resolved. Its files are not checked for here.
    if (fixed) {
        std::optional<std::wstring> folder = system.fullPath(*fixed);
        if (folder && isStableEdgePath(*folder))
            search.failure = stableEdgeNotSupported;
        else if (folder)
            search.folders.push_back(runtimeFolder(*folder, 1));
        return search;
    }

    std::optional<std::wstring> searchKind = nonEmpty(system.environment(L"WEBVIEW2_CHANNEL_SEARCH_KIND"));
    if (!searchKind) searchKind = system.environment(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE");
    const std::vector<ReleaseChannel> channels =
        channelSearchOrder(system.environment(L"WEBVIEW2_RELEASE_CHANNELS"), searchKind);

    for (ReleaseChannel channel : channels) {
        // The scope loop is the inner one, so a user install of one channel comes before a machine
        // install of the next.
        for (InstallScope scope : {InstallScope::machine, InstallScope::user}) {
            std::optional<std::wstring> pv = system.registryString(scope, clientsKey(channel), L"pv");
            if (!pv) pv = system.registryString(scope, clientStateKey(channel), L"pv");
            if (!isUsableRuntimeVersion(pv)) continue;

            // This value is taken as the complete runtime folder; pv is appended only on the
            // install root path below.
            std::optional<std::wstring> folder =
                acceptable(system.registryString(scope, clientStateKey(channel), L"EBWebView"));
            if (!folder) {
                const std::optional<std::wstring> root = installRoot(scope, system);
                if (root) folder = installedRuntimeFolder(channel, *root, *pv);
            }
            if (!folder) continue;
            const std::optional<std::wstring> resolved = resolvedFolder(*folder, system);
            // From here on a failure moves on to the next scope or channel; the install root is
            // not tried in place of a registered folder.
            if (!resolved) continue;
            if (!system.fileExists(runtimeExecutablePath(*resolved)) || !system.fileExists(runtimeDllPath(*resolved)))
                continue;
            search.folders.push_back(runtimeFolder(*resolved, 0));
        }
    }
    return search;
}
