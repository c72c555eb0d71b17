#include "client/webview2/runtime_search.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace {

// Registry, files and environment as plain data; remembers the keys asked for.
class FakeSystem final : public RuntimeSystem {
public:
    std::map<std::tuple<InstallScope, std::wstring, std::wstring>, std::wstring> registry;
    std::set<std::wstring> files;
    std::map<std::wstring, std::wstring> variables = {{L"ProgramFiles(x86)", L"C:\\Program Files (x86)"},
                                                      {L"LOCALAPPDATA", L"C:\\Users\\ana\\AppData\\Local"}};
    std::optional<std::wstring> systemProgramFilesX86;
    std::map<std::wstring, std::wstring> resolvedAs;  // fullPath's answers; any other folder resolves to itself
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
    std::optional<std::wstring> programFilesX86() const override { return systemProgramFilesX86; }
    std::optional<std::wstring> fullPath(const std::wstring& folder) const override {
        auto found = resolvedAs.find(folder);
        return found == resolvedAs.end() ? folder : found->second;
    }

    // A runtime registered with pv (and EBWebView when given), with both files in place.
    void install(InstallScope scope, ReleaseChannel channel, const std::wstring& pv, const std::wstring& folder,
                 bool registerFolder) {
        registry[{scope, clientsKey(channel), L"pv"}] = pv;
        if (registerFolder) registry[{scope, clientStateKey(channel), L"EBWebView"}] = folder;
        files.insert(runtimeExecutablePath(folder));
        files.insert(runtimeDllPath(folder));
    }
};

const std::wstring machineRuntime = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\131.0.2903.146";
const std::wstring userRuntime = L"C:\\Users\\ana\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\120.0.1.2";

std::vector<std::wstring> foldersOf(const RuntimeSearch& search) {
    std::vector<std::wstring> folders;
    for (const RuntimeFolder& found : search.folders) folders.push_back(found.folder);
    return folders;
}

TEST(RuntimeVersion, ParsesTheWholeTextAsFourDecimalParts) {
    struct Case {
        const wchar_t* text;
        std::optional<std::array<std::uint32_t, 4>> parts;
    };
    const Case cases[] = {
        {L"131.0.2903.146", {{131, 0, 2903, 146}}},
        {L"0.0.0.0", {{0, 0, 0, 0}}},
        {L"4294967295.0.0.1", {{4294967295u, 0, 0, 1}}},
        {L"", std::nullopt},
        {L"131.0.2903", std::nullopt},
        {L"1.2.3.4.5", std::nullopt},
        {L"1..2.3", std::nullopt},
        {L"1.2.3.4x", std::nullopt},
        {L"a.b.c.d", std::nullopt},
        {L"-1.0.0.0", std::nullopt},
        {L"+1.0.0.0", std::nullopt},
        {L"4294967296.0.0.0", std::nullopt},
        // It becomes a folder name: nothing may ride along after the fourth part.
        {L"131.0.2903.146 x\\..\\..", std::nullopt},
        {L"131.0.2903.146\\..\\..", std::nullopt},
        {L"120.0.1.2 beta", std::nullopt},
        {L" 86.0.616.0", std::nullopt},
        {L"86.0.616.0 ", std::nullopt},
        {L"86.0.616.0\t", std::nullopt},
        {L"86.0.616.0.", std::nullopt},
        {L"\uff18\uff16.0.616.0", std::nullopt},  // full-width digits
    };
    for (const Case& c : cases) {
        std::optional<RuntimeVersion> version = parseRuntimeVersion(c.text);
        ASSERT_EQ(version.has_value(), c.parts.has_value()) << testing::PrintToString(std::wstring(c.text));
        if (version) EXPECT_EQ(version->parts, *c.parts);
    }
    // A text with a NUL inside is not cut short at it.
    EXPECT_FALSE(parseRuntimeVersion(std::wstring_view(L"1.2.3.4\0..\\x", 11)));
}

TEST(RuntimeVersion, ComparesPartsNumericallyLeftToRight) {
    const auto v = [](const wchar_t* text) { return *parseRuntimeVersion(text); };
    EXPECT_EQ(compareRuntimeVersions(v(L"100.0.0.0"), v(L"99.9.9999.9")), 1);
    EXPECT_EQ(compareRuntimeVersions(v(L"86.0.616.0"), v(L"86.0.1000.0")), -1);
    EXPECT_EQ(compareRuntimeVersions(v(L"86.0.616.0"), v(L"86.0.616.0")), 0);
    EXPECT_EQ(compareRuntimeVersions(v(L"86.0.616.1"), v(L"86.0.616.0")), 1);
}

TEST(RuntimeVersion, UsableOnlyWhenInstalledAndAtLeastTheFloor) {
    EXPECT_FALSE(isUsableRuntimeVersion(std::nullopt));
    for (const wchar_t* pv : {L"", L"0.0.0.0", L"86.0.615.999", L"85.99.9999.9", L"garbage", L"131.0.2903.146 x"})
        EXPECT_FALSE(isUsableRuntimeVersion(std::wstring(pv))) << testing::PrintToString(std::wstring(pv));
    for (const wchar_t* pv : {L"86.0.616.0", L"94.0.992.31", L"131.0.2903.146"})
        EXPECT_TRUE(isUsableRuntimeVersion(std::wstring(pv))) << testing::PrintToString(std::wstring(pv));
}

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

TEST(RuntimeFolders, OnlyAbsoluteDriveOrUncPathsWithoutDotSegments) {
    for (const wchar_t* folder : {
             L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\131.0.2903.146",
             L"c:/runtime/131.0.2903.146/",
             L"C:\\",
             L"D:\\a\\\\b",  // a doubled separator is one
             L"\\\\server\\share",
             L"\\\\server\\share\\WebView\\131.0.2903.146",
             L"//server/share/x",
             L"C:\\x\\.hidden\\a.b\\v1.",
         })
        EXPECT_TRUE(isAcceptableFolder(folder)) << testing::PrintToString(std::wstring(folder));
    for (const wchar_t* folder : {
             L"",
             L"runtime",                   // relative: resolved in the current folder
             L".\\runtime",
             L"..\\runtime",
             L"\\runtime",               // the current drive's root
             L"C:",
             L"C:runtime",                 // the current folder of drive C:
             L" C:\\runtime",
             L"1:\\runtime",
             L"C:\\x\\..\\y",
             L"C:\\x\\..",
             L"C:\\x\\.\\y",
             L"C:\\x\\.",
             L"C:/x/../y",
             L"C:\\x\\...\\y",
             L"C:\\x\\.. \\y",           // Windows trims it to ".."
             L"C:\\x\\ \\y",
             L"\\\\?\\C:\\runtime",       // no normalisation at all behind this prefix
             L"\\\\.\\C:\\runtime",
             L"\\\\?\\UNC\\server\\share",
             L"\\\\server",
             L"\\\\server\\",
             L"\\\\server\\\\share",
             L"\\\\\\server\\share",
             L"\\\\..\\share",
             L"\\\\server\\..",
             L"C:\\x:stream",
             L"C:\\x\\*",
             L"C:\\x?",
             L"C:\\\"x\\\"",
             L"C:\\x|y",
             L"C:\\<x>",
             L"C:\\x\ty",
         })
        EXPECT_FALSE(isAcceptableFolder(folder)) << testing::PrintToString(std::wstring(folder));
    EXPECT_FALSE(isAcceptableFolder(std::wstring_view(L"C:\\x\0\\..", 8)));
}

TEST(RuntimeFolders, LexicalFullPathSpellsAFolderOneWay) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\a\\b", L"C:\\a\\b"},
        {L"C:/a//b/", L"C:\\a\\b"},
        {L"C:\\a.\\b. .", L"C:\\a\\b"},
        {L"C:\\", L"C:\\"},
        {L"//server/share/x\\", L"\\\\server\\share\\x"},
    };
    for (const auto& [folder, full] : cases)
        EXPECT_EQ(lexicalFullPath(folder), full) << testing::PrintToString(std::wstring(folder));
}

TEST(RuntimePaths, StableEdgeFoldersAreRecognisedHoweverSpelt) {
    for (const wchar_t* folder : {L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\131.0.2903.146",
                                  L"c:\\program files (x86)\\microsoft\\EDGE\\APPLICATION",
                                  L"D:/Apps/Edge/Application/1.2.3.4",
                                  L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application.\\131.0.2903.146",
                                  L"C:\\Program Files (x86)\\Microsoft\\Edge\\\\Application\\131.0.2903.146",
                                  L"C:\\Program Files (x86)\\Microsoft\\Edge.\\Application\\\\",
                                  L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application. .",
                                  L"\\\\server\\share\\Edge//Application\\1.2.3.4"})
        EXPECT_TRUE(isStableEdgePath(folder)) << testing::PrintToString(std::wstring(folder));
    for (const wchar_t* folder : {L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\131.0.2903.146",
                                  L"C:\\Program Files (x86)\\Microsoft\\Edge Beta\\Application\\131.0.2903.146",
                                  L"C:\\MyEdge\\Application\\1.2.3.4",
                                  L"C:\\Edge\\Applications\\1.2.3.4",
                                  L"C:\\Edge\\x\\Application"})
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
    EXPECT_EQ(installedRuntimeFolder(ReleaseChannel::beta, L"", L"1.2.3.4"), L"");
    EXPECT_EQ(runtimeDllPath(L"C:\\R\\"), L"C:\\R\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    EXPECT_EQ(runtimeExecutablePath(L"C:\\R"), L"C:\\R\\msedgewebview2.exe");
}

TEST(RuntimeSearch, RegisteredFolderFirstThenInstallRootAndPv) {
    FakeSystem system;
    const std::wstring registered = L"D:\\Runtime\\131.0.2903.146";
    system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", registered, true);
    RuntimeSearch search = searchRuntime(std::nullopt, system);
    ASSERT_EQ(search.folders.size(), 1u);
    EXPECT_EQ(search.folders[0].folder, registered);
    EXPECT_EQ(search.folders[0].dll, L"D:\\Runtime\\131.0.2903.146\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    EXPECT_EQ(search.folders[0].runtimeType, 0);

    FakeSystem unregistered;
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
    EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, system)),
              (std::vector<std::wstring>{canary, machineRuntime, userRuntime}));

    // The older variable reverses only when the newer one is absent.
    system.variables.erase(L"WEBVIEW2_CHANNEL_SEARCH_KIND");
    system.variables[L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE"] = L"1";
    EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, system)).front(), canary);
}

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
    noPv.registry[{InstallScope::machine, clientStateKey(ReleaseChannel::runtime), L"pv"}] = L"131.0.2903.146";
    EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, noPv)), std::vector<std::wstring>{machineRuntime});
}

TEST(RuntimeSearch, NeverAsksForTheStableEdgeBrowser) {
    FakeSystem system;
    RuntimeSearch search = searchRuntime(std::nullopt, system);
    EXPECT_TRUE(search.folders.empty());
    EXPECT_EQ(search.failure, runtimeNotFound);
    EXPECT_FALSE(system.keysRead.empty());
    for (const std::wstring& key : system.keysRead) EXPECT_EQ(key.find(stableEdgeGuid), std::wstring::npos);
}

TEST(RuntimeSearch, NamedFolderIsAFixedVersionRuntimeUsedAsItIs) {
    FakeSystem system;
    system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", machineRuntime, true);

    RuntimeSearch byArgument = searchRuntime(std::wstring(L"E:\\Fixed\\130.0.1.1\\"), system);
    ASSERT_EQ(byArgument.folders.size(), 1u);
    EXPECT_EQ(byArgument.folders[0].folder, L"E:\\Fixed\\130.0.1.1");
    EXPECT_EQ(byArgument.folders[0].runtimeType, 1);

    EXPECT_EQ(foldersOf(searchRuntime(std::wstring(), system)), std::vector<std::wstring>{machineRuntime});

    system.variables[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = L"F:\\Other";
    EXPECT_EQ(foldersOf(searchRuntime(std::wstring(L"E:\\Fixed"), system)), std::vector<std::wstring>{L"F:\\Other"});

    system.variables[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] =
        L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\131.0.2903.146";
    RuntimeSearch stable = searchRuntime(std::nullopt, system);
    EXPECT_TRUE(stable.folders.empty());
    EXPECT_EQ(stable.failure, stableEdgeNotSupported);
}

TEST(RuntimeSearch, RefusedRegisteredFolderFallsBackToTheInstallRoot) {
    const wchar_t* hostile[] = {
        L"EdgeWebView\\Application\\131.0.2903.146",  // relative: the current folder's
        L"..\\131.0.2903.146",
        L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\..\\..\\..\\..\\Users\\Public",
        L"\\\\?\\C:\\Users\\Public\\131.0.2903.146",
        L"%LOCALAPPDATA%\\Microsoft\\EdgeWebView\\Application\\131.0.2903.146",  // an unexpanded REG_EXPAND_SZ
    };
    for (const wchar_t* registered : hostile) {
        FakeSystem system;
        system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", registered, true);
        system.files.insert(runtimeExecutablePath(machineRuntime));
        system.files.insert(runtimeDllPath(machineRuntime));
        EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, system)), std::vector<std::wstring>{machineRuntime})
            << testing::PrintToString(std::wstring(registered));
    }
}

TEST(RuntimeSearch, PvThatClimbsFoldersIsNoVersion) {
    FakeSystem system;
    const std::wstring pv = L"131.0.2903.146 x\\..\\..";
    const std::wstring climbed = installedRuntimeFolder(ReleaseChannel::runtime, L"C:\\Program Files (x86)", pv);
    system.install(InstallScope::machine, ReleaseChannel::runtime, pv, climbed, false);
    EXPECT_TRUE(searchRuntime(std::nullopt, system).folders.empty());
}

TEST(RuntimeSearch, InstallRootsFromTheEnvironmentAreChecked) {
    const std::wstring systemRoot = L"D:\\Programs (x86)";
    const std::wstring underSystemRoot = installedRuntimeFolder(ReleaseChannel::runtime, systemRoot, L"131.0.2903.146");
    struct Case {
        const char* what;
        std::optional<std::wstring> variable;  // ProgramFiles(x86)
        std::optional<std::wstring> fromRegistry;
        std::vector<std::wstring> found;
    };
    const Case cases[] = {
        {"variable used", L"C:\\Program Files (x86)", systemRoot, {machineRuntime}},
        {"variable unset: the system's folder", std::nullopt, systemRoot, {underSystemRoot}},
        {"variable empty", L"", systemRoot, {underSystemRoot}},
        {"variable relative", L"Program Files (x86)", systemRoot, {underSystemRoot}},
        {"variable climbs", L"C:\\Program Files (x86)\\..\\Users\\Public", systemRoot, {underSystemRoot}},
        {"neither known", std::nullopt, std::nullopt, {}},
        {"system's folder refused too", std::nullopt, L"Programs", {}},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", machineRuntime, false);
        system.files.insert(runtimeExecutablePath(underSystemRoot));
        system.files.insert(runtimeDllPath(underSystemRoot));
        for (const wchar_t* planted : {L"Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\131.0.2903.146",
                                       L"Programs\\Microsoft\\EdgeWebView\\Application\\131.0.2903.146"}) {
            system.files.insert(runtimeExecutablePath(planted));
            system.files.insert(runtimeDllPath(planted));
        }
        if (c.variable) system.variables[L"ProgramFiles(x86)"] = *c.variable;
        else system.variables.erase(L"ProgramFiles(x86)");
        system.systemProgramFilesX86 = c.fromRegistry;
        EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, system)), c.found) << c.what;
    }

    // LOCALAPPDATA has no fallback: refused, the user's runtime is not looked for there.
    FakeSystem user;
    user.install(InstallScope::user, ReleaseChannel::runtime, L"120.0.1.2",
                 L"Microsoft\\EdgeWebView\\Application\\120.0.1.2", false);
    user.variables[L"LOCALAPPDATA"] = L"";
    EXPECT_TRUE(searchRuntime(std::nullopt, user).folders.empty());
    user.variables[L"LOCALAPPDATA"] = L".";
    EXPECT_TRUE(searchRuntime(std::nullopt, user).folders.empty());
}

TEST(RuntimeSearch, RefusedNamedFolderCountsAsAbsent) {
    FakeSystem system;
    system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", machineRuntime, false);
    for (const wchar_t* named : {L"runtime", L".\\131.0.2903.146", L"C:\\x\\..\\..\\y", L"\\\\?\\C:\\Fixed", L"C:x"}) {
        system.variables[L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = named;
        EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, system)), std::vector<std::wstring>{machineRuntime})
            << testing::PrintToString(std::wstring(named));
        // A refused variable does not hide an acceptable argument.
        EXPECT_EQ(foldersOf(searchRuntime(std::wstring(L"E:\\Fixed"), system)),
                  std::vector<std::wstring>{L"E:\\Fixed"});
        system.variables.erase(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
        EXPECT_EQ(foldersOf(searchRuntime(std::wstring(named), system)), std::vector<std::wstring>{machineRuntime});
    }
}

TEST(RuntimeSearch, StableEdgeIsJudgedOnTheResolvedFolder) {
    const std::wstring edge = L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\131.0.2903.146";
    const std::wstring shortName = L"C:\\PROGRA~2\\MICROS~1\\Edge\\APPLIC~1\\131.0.2903.146";
    const std::wstring closingDot = L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application.\\131.0.2903.146";
    for (const std::wstring& spelling : {edge, shortName, closingDot}) {
        FakeSystem system;
        system.resolvedAs[shortName] = edge;
        system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", spelling, true);
        system.install(InstallScope::user, ReleaseChannel::runtime, L"120.0.1.2", userRuntime, false);
        EXPECT_EQ(foldersOf(searchRuntime(std::nullopt, system)), std::vector<std::wstring>{userRuntime})
            << testing::PrintToString(spelling);

        FakeSystem named;
        named.resolvedAs[shortName] = edge;
        RuntimeSearch search = searchRuntime(spelling, named);
        EXPECT_TRUE(search.folders.empty());
        EXPECT_EQ(search.failure, stableEdgeNotSupported) << testing::PrintToString(spelling);
    }

    // What is resolved is what is loaded; a folder that cannot be resolved is passed over.
    FakeSystem system;
    const std::wstring spelt = L"C:\\RUNTIME~1\\131.0.2903.146";
    const std::wstring resolved = L"C:\\Runtime Folder\\131.0.2903.146";
    system.resolvedAs[spelt] = resolved;
    system.install(InstallScope::machine, ReleaseChannel::runtime, L"131.0.2903.146", resolved, false);
    system.registry[{InstallScope::machine, clientStateKey(ReleaseChannel::runtime), L"EBWebView"}] = spelt;
    RuntimeSearch search = searchRuntime(std::nullopt, system);
    ASSERT_EQ(search.folders.size(), 1u);
    EXPECT_EQ(search.folders[0].dll, runtimeDllPath(resolved));

    struct Unresolvable final : RuntimeSystem {
        const FakeSystem& inner;
        explicit Unresolvable(const FakeSystem& system) : inner(system) {}
        std::optional<std::wstring> registryString(InstallScope scope, const std::wstring& key,
                                                   const std::wstring& value) const override {
            return inner.registryString(scope, key, value);
        }
        bool fileExists(const std::wstring& path) const override { return inner.fileExists(path); }
        std::optional<std::wstring> environment(const std::wstring& name) const override {
            return inner.environment(name);
        }
        std::optional<std::wstring> programFilesX86() const override { return inner.programFilesX86(); }
        std::optional<std::wstring> fullPath(const std::wstring&) const override { return std::nullopt; }
    };
    EXPECT_TRUE(searchRuntime(std::nullopt, Unresolvable(system)).folders.empty());
    EXPECT_TRUE(searchRuntime(std::wstring(L"E:\\Fixed"), Unresolvable(system)).folders.empty());
}

}  // namespace
