/*
 * Checks how a WebView2 runtime is found from the registry, the files on disk and environment
 * variables. The small rules come first: parsing and comparing versions, the order of release
 * channels, and the building of keys and paths. The later tests run searchRuntime against an
 * in-memory system, whose install helper writes the registry values and files that a real
 * installation would have. A test then removes one piece or sets a variable, and compares the
 * folders found, in order, or the reason for finding none.
 */
#include "client/window/runtime_search.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace {

// Registry, files and environment as plain data; remembers the keys asked for.
class FakeSystem final : public RuntimeSystem {
public:
    // Keyed by scope, subkey and value name. Unlike the Windows registry, the map compares names
    // with regard to case, so a test must spell a key exactly as the search does.
    std::map<std::tuple<InstallScope, std::wstring, std::wstring>, std::wstring> registry;
    // Full paths, matched as exact text, so a doubled or different separator makes a file count as
    // missing.
    std::set<std::wstring> files;
    // These two are the install roots for the machine and user scopes. The expected runtime
    // folders below begin with the same text, so a change here must be made there too.
    std::map<std::wstring, std::wstring> variables = {{L"ProgramFiles(x86)", L"C:\\Program Files (x86)"},
                                                      {L"LOCALAPPDATA", L"C:\\Users\\ana\\AppData\\Local"}};
    // Mutable because registryString is const in the interface. Keys are noted before the lookup,
    // so those that were not found are included.
    mutable std::vector<std::wstring> keysRead;

    std::optional<std::wstring> registryString(InstallScope scope, const std::wstring& subKey,
                                               const std::wstring& valueName) const override {
        keysRead.push_back(subKey);
        auto found = registry.find({scope, subKey, valueName});
        if (found == registry.end()) return std::nullopt;
        return found->second;
    }
    bool fileExists(const std::wstring& path) const override { return files.count(path) != 0; }
    std::optional<std::wstring> environment(const std::wstring& name) const override {
        auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    }

    // A runtime registered with pv (and EBWebView when given), with both files in place.
    void install(InstallScope scope, ReleaseChannel channel, const std::wstring& pv, const std::wstring& folder,
                 bool registerFolder) {
        // The version goes under Clients and the folder under ClientState. The pv value is stored
        // unchecked, which lets a test install an empty or too old version.
        registry[{scope, clientsKey(channel), L"pv"}] = pv;
        if (registerFolder) registry[{scope, clientStateKey(channel), L"EBWebView"}] = folder;
        // Both files are placed in the given folder even when it is not registered. The search
        // then has to work out the same folder from the install root and pv, or it finds nothing.
        files.insert(runtimeExecutablePath(folder));
        files.insert(runtimeDllPath(folder));
    }
};

const std::wstring machineRuntime = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\131.0.2903.146";
const std::wstring userRuntime = L"C:\\Users\\ana\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\120.0.1.2";

// Keeps only the folder of each result, in search order, so that one comparison checks both the
// selection and the ranking.
std::vector<std::wstring> foldersOf(const RuntimeSearch& search) {
    std::vector<std::wstring> folders;
    for (const RuntimeFolder& found : search.folders) folders.push_back(found.folder);
    return folders;
}

TEST(RuntimeVersion, ParsesFourNumericPartsOnly) {
    struct Case {
        const wchar_t* text;
        std::optional<std::array<std::uint32_t, 4>> parts;
    };
    const Case cases[] = {
        {L"131.0.2903.146", {{131, 0, 2903, 146}}},
        {L" 86.0.616.0 ", {{86, 0, 616, 0}}},
        {L"120.0.1.2 beta", {{120, 0, 1, 2}}},
        {L"0.0.0.0", {{0, 0, 0, 0}}},
        {L"4294967295.0.0.1", {{4294967295u, 0, 0, 1}}},
        {L"", std::nullopt},
        {L"131.0.2903", std::nullopt},
        {L"1.2.3.4.5", std::nullopt},
        {L"1..2.3", std::nullopt},
        {L"1.2.3.4x", std::nullopt},
        {L"a.b.c.d", std::nullopt},
        {L"-1.0.0.0", std::nullopt},
        {L"4294967296.0.0.0", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<RuntimeVersion> version = parseRuntimeVersion(c.text);
        // Stopping here on a mismatch makes the next line's access to c.parts valid. PrintToString
        // is needed because a narrow stream does not print wide text as text.
        ASSERT_EQ(version.has_value(), c.parts.has_value()) << testing::PrintToString(std::wstring(c.text));
        if (version) EXPECT_EQ(version->parts, *c.parts);
    }
}

TEST(RuntimeVersion, ComparesPartsNumericallyLeftToRight) {
    // Dereferences the result unchecked, so the texts passed in must be valid versions.
    const auto v = [](const wchar_t* text) { return *parseRuntimeVersion(text); };
    // Comparing as text would get the first two pairs wrong: "100" sorts before "99", and "616"
    // after "1000".
    EXPECT_EQ(compareRuntimeVersions(v(L"100.0.0.0"), v(L"99.9.9999.9")), 1);
    EXPECT_EQ(compareRuntimeVersions(v(L"86.0.616.0"), v(L"86.0.1000.0")), -1);
    EXPECT_EQ(compareRuntimeVersions(v(L"86.0.616.0"), v(L"86.0.616.0 beta")), 0);
    EXPECT_EQ(compareRuntimeVersions(v(L"86.0.616.1"), v(L"86.0.616.0")), 1);
}

TEST(RuntimeVersion, UsableOnlyWhenInstalledAndAtLeastTheFloor) {
    EXPECT_FALSE(isUsableRuntimeVersion(std::nullopt));
    for (const wchar_t* pv : {L"", L"0.0.0.0", L"86.0.615.999", L"85.99.9999.9", L"garbage"})
        EXPECT_FALSE(isUsableRuntimeVersion(std::wstring(pv))) << testing::PrintToString(std::wstring(pv));
    for (const wchar_t* pv : {L"86.0.616.0", L"94.0.992.31", L"131.0.2903.146"})
        EXPECT_TRUE(isUsableRuntimeVersion(std::wstring(pv))) << testing::PrintToString(std::wstring(pv));
}

// The channel list only selects and the kind alone sets the direction, so "2,0" gives runtime
// before dev. The numbers are 0 runtime, 1 beta, 2 dev and 3 canary. An empty list selects all
// four, but an empty entry within a list counts as runtime, and in "x,9" two invalid entries still
// give runtime once.
TEST(ChannelSearchOrder, SubsetAndDirectionFromTheVariables) {
    using C = ReleaseChannel;
    struct Case {
        std::optional<std::wstring> channels;
        std::optional<std::wstring> kind;
        std::vector<C> order;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, {C::runtime, C::beta, C::dev, C::canary}},
        {L"", L"", {C::runtime, C::beta, C::dev, C::canary}},
        {std::nullopt, L"1", {C::canary, C::dev, C::beta, C::runtime}},
        {std::nullopt, L"0", {C::runtime, C::beta, C::dev, C::canary}},
        {L"2,0", std::nullopt, {C::runtime, C::dev}},
        {L" 3 , 1 ", L"1", {C::canary, C::beta}},
        {L"x,9", std::nullopt, {C::runtime}},  // invalid entries count as the runtime
        {L"1,,", std::nullopt, {C::runtime, C::beta}},
    };
    for (const Case& c : cases) EXPECT_EQ(channelSearchOrder(c.channels, c.kind), c.order);
}

// The match is on whole folder names, Edge followed directly by Application, with either separator
// and with or without a version folder after them. Searching for the plain text "Edge\Application"
// would wrongly hit "C:\MyEdge\Application".
TEST(RuntimePaths, StableEdgeFoldersAreRecognisedInAnyCase) {
    for (const wchar_t* folder : {L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\131.0.2903.146",
                                  L"c:\\program files (x86)\\microsoft\\EDGE\\APPLICATION",
                                  L"D:/Apps/Edge/Application/1.2.3.4"})
        EXPECT_TRUE(isStableEdgePath(folder)) << testing::PrintToString(std::wstring(folder));
    for (const wchar_t* folder : {L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\131.0.2903.146",
                                  L"C:\\Program Files (x86)\\Microsoft\\Edge Beta\\Application\\131.0.2903.146",
                                  L"C:\\MyEdge\\Application\\1.2.3.4"})
        EXPECT_FALSE(isStableEdgePath(folder)) << testing::PrintToString(std::wstring(folder));
}

TEST(RuntimePaths, KeysFoldersAndFiles) {
    EXPECT_EQ(clientsKey(ReleaseChannel::runtime),
              L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}");
    EXPECT_EQ(clientStateKey(ReleaseChannel::canary),
              L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{65C35B14-6C1D-4122-AC46-7148CC9D6497}");
    EXPECT_EQ(installedRuntimeFolder(ReleaseChannel::runtime, L"C:\\Program Files (x86)\\", L"131.0.2903.146"),
              machineRuntime);
    EXPECT_EQ(installedRuntimeFolder(ReleaseChannel::canary, L"C:\\L", L"1.2.3.4"),
              L"C:\\L\\Microsoft\\Edge SxS\\Application\\1.2.3.4");
    // Without an install root there is no folder to name. The result is empty and not a path
    // starting at "\Microsoft", which would point to the current drive.
    EXPECT_EQ(installedRuntimeFolder(ReleaseChannel::beta, L"", L"1.2.3.4"), L"");
    EXPECT_EQ(runtimeDllPath(L"C:\\R\\"), L"C:\\R\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    EXPECT_EQ(runtimeExecutablePath(L"C:\\R"), L"C:\\R\\msedgewebview2.exe");
}

TEST(RuntimeSearch, RegisteredFolderFirstThenInstallRootAndPv) {
    FakeSystem system;
    // Deliberately outside Program Files, so this folder can only have come from the registered
    // value.
    const std::wstring registered = L"D:\\Runtime\\131.0.2903.146";
    system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", registered, true);
    RuntimeSearch search = searchRuntime(std::nullopt, system);
    ASSERT_EQ(search.folders.size(), 1u);
    EXPECT_EQ(search.folders[0].folder, registered);
    EXPECT_EQ(search.folders[0].dll, L"D:\\Runtime\\131.0.2903.146\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    EXPECT_EQ(search.folders[0].runtimeType, 0);

    FakeSystem unregistered;
    // With no folder registered, the search must join ProgramFiles(x86), the channel's folder and
    // pv, which gives machineRuntime.
    unregistered.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", machineRuntime, false);
    EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, unregistered)), std::vector<std::wstring>{machineRuntime});
}

TEST(RuntimeSearch, ChannelOuterScopeInnerMachineFirst) {
    FakeSystem system;
    const std::wstring beta = L"C:\\Program Files (x86)\\Microsoft\\Edge Beta\\Application\\131.0.2903.9";
    const std::wstring canary = L"C:\\Users\\ana\\AppData\\Local\\Microsoft\\Edge SxS\\Application\\133.0.1.0";
    system.install(InstallScope::machine, ReleaseChannel::beta, L"131.0.2903.9", beta, false);
    system.install(InstallScope::user, ReleaseChannel::canary, L"133.0.1.0", canary, false);
    system.install(InstallScope::user, ReleaseChannel::runtime, L"120.0.1.2", userRuntime, false);
    system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", machineRuntime, true);
    EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, system)),
              (std::vector<std::wstring>{machineRuntime, userRuntime, beta, canary}));

    system.variables[L"WEBVIEW2_CHANNEL_SEARCH_KIND"] = L"1";
    system.variables[L"WEBVIEW2_RELEASE_CHANNELS"] = L"0,3";
    // Reversing affects the channels only: canary moves to the front, but within the runtime
    // channel the machine scope still precedes the user scope. Beta is gone because "0,3" does not
    // select it.
    EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, system)),
              (std::vector<std::wstring>{canary, machineRuntime, userRuntime}));

    // The older variable reverses only when the newer one is absent.
    system.variables.erase(L"WEBVIEW2_CHANNEL_SEARCH_KIND");
    system.variables[L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE"] = L"1";
    // The channel list is still "0,3" from above, so canary in front can only come from the older
    // variable's reversal.
    EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, system)).front(), canary);
}

// Each case starts from a registered installation and spoils one thing. In the last one the files
// lie only in the Edge folder, so a folder built from the install root and pv would have no files
// either. The failure stays runtimeNotFound there, since that folder was found by searching and
// was not named by the caller.
TEST(RuntimeSearch, SkipsCandidatesThatAreNotUsable) {
    struct Case {
        const char* what;
        std::wstring pv;
        std::wstring folder;
        bool dropExe;
        bool dropDll;
    };
    const std::wstring edge = L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\131.0.2903.146";
    const Case cases[] = {
        {"pv empty", L"", machineRuntime, false, false},
        {"pv 0.0.0.0", L"0.0.0.0", machineRuntime, false, false},
        {"pv below the floor", L"86.0.615.0", machineRuntime, false, false},
        {"no msedgewebview2.exe", L"131.0.2903.146", machineRuntime, true, false},
        {"no EmbeddedBrowserWebView.dll", L"131.0.2903.146", machineRuntime, false, true},
        {"stable Edge folder", L"131.0.2903.146", edge, false, false},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        system.install(InstallScope::machine, ReleaseChannel::runtime, c.pv, c.folder, true);
        if (c.dropExe) system.files.erase(runtimeExecutablePath(c.folder));
        if (c.dropDll) system.files.erase(runtimeDllPath(c.folder));
        RuntimeSearch search = searchRuntime(std::nullopt, system);
        EXPECT_TRUE(search.folders.empty()) << c.what;
        EXPECT_EQ(search.failure, runtimeNotFound) << c.what;
    }

    // Missing pv in Clients and ClientState alike: not installed, even with a folder registered.
    FakeSystem noPv;
    noPv.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", machineRuntime, true);
    noPv.registry.erase({InstallScope::machine, clientsKey(ReleaseChannel::runtime), L"pv"});
    EXPECT_TRUE(searchRuntime(std::nullopt, noPv).folders.empty());
    // The version now stands under ClientState only, and that is enough: Clients is not the sole
    // place where pv is read.
    noPv.registry[{InstallScope::machine, clientStateKey(ReleaseChannel::runtime), L"pv"}] = L"131.0.2903.146";
    EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, noPv)), std::vector<std::wstring>{machineRuntime});
}

TEST(RuntimeSearch, NeverAsksForTheStableEdgeBrowser) {
    FakeSystem system;
    RuntimeSearch search = searchRuntime(std::nullopt, system);
    EXPECT_TRUE(search.folders.empty());
    EXPECT_EQ(search.failure, runtimeNotFound);
    // Guards the loop below, which would pass without checking anything if no key had been read.
    EXPECT_FALSE(system.keysRead.empty());
    for (const std::wstring& key : system.keysRead) EXPECT_EQ(key.find(stableEdgeGuid), std::wstring::npos);
}

TEST(RuntimeSearch, NamedFolderIsAFixedVersionRuntimeUsedAsItIs) {
    FakeSystem system;
    system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", machineRuntime, true);

    // No files exist under this folder, yet it is returned: a named folder is not checked for its
    // files, and the installed runtime is not added after it. Only the trailing backslash is
    // removed.
    RuntimeSearch byArgument = searchRuntime(std::wstring(L"E:\\Fixed\\130.0.1.1\\"), system);
    ASSERT_EQ(byArgument.folders.size(), 1u);
    EXPECT_EQ(byArgument.folders[0].folder, L"E:\\Fixed\\130.0.1.1");
    // Type 1 marks a folder named by the caller, where an installed runtime has 0.
    EXPECT_EQ(byArgument.folders[0].runtimeType, 1);

    // An empty argument counts as none, so the normal search runs.
    EXPECT_EQ(foldersOf(searchRuntime(std::wstring(), system)), std::vector<std::wstring>{machineRuntime});

    system.variables[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = L"F:\\Other";
    // The variable wins over the argument when both name a folder.
    EXPECT_EQ(foldersOf(searchRuntime(std::wstring(L"E:\\Fixed"), system)), std::vector<std::wstring>{L"F:\\Other"});

    system.variables[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] =
        L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\131.0.2903.146";
    // A named stable Edge folder ends the search with its own failure. The installed runtime is
    // still present and would be usable, but it is not taken as a substitute.
    RuntimeSearch stable = searchRuntime(std::nullopt, system);
    EXPECT_TRUE(stable.folders.empty());
    EXPECT_EQ(stable.failure, stableEdgeNotSupported);
}

}  // namespace
