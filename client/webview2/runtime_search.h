#pragma once
// Where an installed WebView2 Runtime lives: the rules the built-in loader
// follows, free of Win32 so they are tested natively. The registry, the file
// system and the environment are reached through RuntimeSystem.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// --- Versions --------------------------------------------------------------

// Four numeric parts, e.g. 131.0.2903.146.
struct RuntimeVersion {
    std::array<std::uint32_t, 4> parts{};
};

// The whole text is exactly four dot-separated runs of decimal digits, each
// fitting 32 bits; anything else (a blank, a suffix, a separator) is no version.
// A registered pv becomes part of a path, so nothing else may pass.
std::optional<RuntimeVersion> parseRuntimeVersion(std::wstring_view text);

// -1, 0 or 1, comparing the parts left to right.
int compareRuntimeVersions(const RuntimeVersion& a, const RuntimeVersion& b);

// The oldest runtime any WebView2 host can use.
inline constexpr RuntimeVersion minimumRuntimeVersion{{86, 0, 616, 0}};

// A registered pv that counts as an installed, recent enough runtime: not
// missing, not empty, not 0.0.0.0, and at least minimumRuntimeVersion.
bool isUsableRuntimeVersion(const std::optional<std::wstring>& pv);

// --- Channels and scopes ---------------------------------------------------

enum class ReleaseChannel { runtime = 0, beta = 1, dev = 2, canary = 3 };
enum class InstallScope { machine, user };

// The Edge Update application id of a channel, braces included.
std::wstring_view channelGuid(ReleaseChannel channel);

// The stable Edge browser's id: never a WebView2 runtime.
inline constexpr std::wstring_view stableEdgeGuid = L"{56EB18F8-B008-4CBD-B6D2-8C97FE7E9062}";

// The channels to search, in order. releaseChannels is WEBVIEW2_RELEASE_CHANNELS
// (a comma list of 0-3, invalid entries count as 0); searchKind is
// WEBVIEW2_CHANNEL_SEARCH_KIND, or when that is absent the older
// WEBVIEW2_RELEASE_CHANNEL_PREFERENCE: "1" puts the least stable first.
// Absent or empty values keep the default Runtime, Beta, Dev, Canary.
std::vector<ReleaseChannel> channelSearchOrder(const std::optional<std::wstring>& releaseChannels,
                                               const std::optional<std::wstring>& searchKind);

// --- Folders taken from the registry or the environment -------------------

// True only for an absolute drive path ("C:\..." or "C:/...") or UNC path
// ("\\server\share..."), with no segment made of nothing but dots and blanks
// (".", "..", and spellings such as ". " or "..." that Windows trims to them),
// no ':' after the drive, no wildcard, quote, pipe, angle bracket or control
// character, and no "\\?\" or "\\.\" prefix. A relative value would be
// resolved against the current folder, which anyone can fill.
bool isAcceptableFolder(std::wstring_view folder);

// An acceptable folder spelled the way Windows resolves it: backslashes only,
// one between segments (two before a UNC server), trailing dots and blanks of
// each segment dropped, no closing backslash after a segment.
std::wstring lexicalFullPath(std::wstring_view folder);

// --- Paths -----------------------------------------------------------------

// True for any folder inside a stable Edge installation (\Edge\Application\),
// compared on lexicalFullPath without regard to ASCII letter case, so spellings
// like "Edge\\Application.\" that Windows resolves to that folder count too.
bool isStableEdgePath(std::wstring_view folder);

// Registry subkeys under HKLM (to be read in the 32-bit view) or HKCU.
std::wstring clientsKey(ReleaseChannel channel);      // ...\EdgeUpdate\Clients\{GUID}, value pv
std::wstring clientStateKey(ReleaseChannel channel);  // ...\EdgeUpdate\ClientState\{GUID}, value EBWebView

// The environment variable holding a scope's install root: ProgramFiles(x86)
// for the machine (also for the x64 runtime), LOCALAPPDATA for the user.
std::wstring_view installRootVariable(InstallScope scope);

// <root>\Microsoft\<product folder>\Application\<pv>; empty when the root is.
// Both are expected to have been checked (isAcceptableFolder, parseRuntimeVersion).
std::wstring installedRuntimeFolder(ReleaseChannel channel, std::wstring_view root, std::wstring_view pv);

// The files a usable runtime folder holds.
std::wstring runtimeExecutablePath(std::wstring_view folder);  // msedgewebview2.exe
std::wstring runtimeDllPath(std::wstring_view folder);         // EBWebView\x64\EmbeddedBrowserWebView.dll

// --- The search ------------------------------------------------------------

class RuntimeSystem {
public:
    // A string value under HKLM (32-bit view) or HKCU, as stored (never
    // expanded); nullopt when missing or of another type.
    virtual std::optional<std::wstring> registryString(InstallScope scope, const std::wstring& subKey,
                                                       const std::wstring& valueName) const = 0;
    virtual bool fileExists(const std::wstring& path) const = 0;
    // nullopt when the variable is not set.
    virtual std::optional<std::wstring> environment(const std::wstring& name) const = 0;
    // The system's Program Files (x86) folder as its registry stores it, for
    // when the environment does not name it; nullopt when unknown.
    virtual std::optional<std::wstring> programFilesX86() const = 0;
    // An acceptable folder as the system resolves it (full path, long names);
    // nullopt when it cannot be resolved.
    virtual std::optional<std::wstring> fullPath(const std::wstring& folder) const = 0;

protected:
    ~RuntimeSystem() = default;
};

struct RuntimeFolder {
    std::wstring folder;
    std::wstring dll;     // runtimeDllPath(folder)
    int runtimeType = 0;  // as the runtime DLL's export takes it: 0 installed, 1 fixed-version folder
};

struct RuntimeSearch {
    std::vector<RuntimeFolder> folders;  // best first; the loader tries each in turn
    std::int32_t failure = 0;            // the HRESULT to return when none of them works
};

inline constexpr std::int32_t runtimeNotFound = static_cast<std::int32_t>(0x80070002);      // ERROR_FILE_NOT_FOUND
inline constexpr std::int32_t stableEdgeNotSupported = static_cast<std::int32_t>(0x80070032);  // ERROR_NOT_SUPPORTED

// browserExecutableFolder is the caller's argument (nullopt for null). It and
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER (which wins) name a fixed-version folder;
// otherwise each channel is searched, machine before user: ClientState's
// EBWebView folder if set, else the install root and pv; pv must be usable and
// both runtime files must exist. Every folder from the registry or the
// environment is used only when isAcceptableFolder (a refused one counts as
// absent), then through system.fullPath; the machine's install root falls back
// to system.programFilesX86() when ProgramFiles(x86) is unset or refused.
RuntimeSearch searchRuntime(const std::optional<std::wstring>& browserExecutableFolder, const RuntimeSystem& system);
