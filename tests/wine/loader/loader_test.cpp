// loader_test.exe: finding the WebView2 loader and the built-in loader, with
// fake DLLs in fixture folders beside this program.
//
// The built-in loader is called directly with fixture runtime folders (by
// argument, by environment variable and through Edge Update registry keys).
// The disk search is computed once per process, so each of its cases runs in
// a copy of this program (loader_child.exe) placed in its own folder.

#include <cstdio>
#include <string>

#include "client/webview2/builtin_loader_win32.h"
#include "client/webview2/loader_win32.h"
#include "client/webview2/runtime_search.h"
#include "tests/wine/loader/fake_runtime.h"

namespace {

// Both counters belong to one process. A child run counts its own checks and reports them through
// its exit code, which the parent turns into a single check.
int passed = 0;
int failed = 0;

void check(bool ok, const char* what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL %s\n", what);
    }
}

// Cuts before the last separator, so C:\a\b.dll gives C:\a. A path without a separator comes back
// whole.
std::wstring folderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring ownPath() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::wstring(buffer, length);
}

void makeFolders(const std::wstring& path) {
    // The search starts at index 3 to step over the root, as in C:\. For C:\a\b the loop creates
    // C:\a and the call after it C:\a\b. A folder that already exists makes CreateDirectoryW fail,
    // which is ignored here.
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

bool copyInto(const std::wstring& from, const std::wstring& to) {
    makeFolders(folderOf(to));
    // FALSE lets the copy replace a file left by an earlier run, so a fixture holds the DLL or
    // program built last.
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

void writeEmptyFile(const std::wstring& path) {
    makeFolders(folderOf(path));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// A runtime version folder holding msedgewebview2.exe and the given DLL.
void makeRuntimeFolder(const std::wstring& folder, const std::wstring& dll) {
    writeEmptyFile(runtimeExecutablePath(folder));
    check(copyInto(dll, runtimeDllPath(folder)), "runtime fixture copied");
}

// Lives on the stack of the test that uses it, so AddRef and Release return fixed numbers and
// nothing is deleted. The tests expect invoked to stay 0, because the fake runtime stores the
// handler without calling it.
class CountingHandler final : public ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler {
public:
    int invoked = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (isSameIid(riid, IID_IUnknownValue) ||
            isSameIid(riid, IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT, ICoreWebView2Environment*) override {
        ++invoked;
        return S_OK;
    }
};

// Loads the fixture by its full path, as LOAD_WITH_ALTERED_SEARCH_PATH requires. The DLL is not
// freed, so the returned pointer stays good for the rest of the process. A later load of the same
// path yields the same module, which is why calls made through the built-in loader show up in this
// record. Null means the DLL did not load or lacks the export.
FakeRuntimeCall* fakeRecordIn(const std::wstring& folder) {
    HMODULE dll = LoadLibraryExW(runtimeDllPath(folder).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (dll == nullptr) return nullptr;
    auto record = reinterpret_cast<FakeRuntimeRecordFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(dll, "fakeRuntimeRecord")));
    return record != nullptr ? record() : nullptr;
}

// Sets a process-wide variable for one scope. The destructor removes it instead of bringing back
// an earlier value, so two scopes for the same name must not be nested. The name is kept as a
// pointer and must outlive the object; the callers pass literals.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }

private:
    const wchar_t* name_;
};

// Written the way an installer does: the literal WOW6432Node path of HKLM.
class ScopedRegistration {
public:
    // Creates the key if needed and writes one string value under it. Here value is the value's
    // name and data its content; type lets a test store the same text as REG_EXPAND_SZ. Callers
    // check ok(), or rely on the outcome of the loader call that follows.
    ScopedRegistration(HKEY root, std::wstring key, const wchar_t* value, const std::wstring& data,
                       DWORD type = REG_SZ)
        : root_(root), key_(std::move(key)) {
        HKEY handle = nullptr;
        ok_ = RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) ==
              ERROR_SUCCESS;
        if (!ok_) return;
        ok_ = RegSetValueExW(handle, value, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        RegCloseKey(handle);
    }
    // Removes the whole key, not just the value written, so two registrations alive together need
    // different keys. The tests use one under Clients and one under ClientState.
    ~ScopedRegistration() { RegDeleteKeyW(root_, key_.c_str()); }
    bool ok() const { return ok_; }

private:
    HKEY root_;
    std::wstring key_;
    bool ok_ = false;
};

const wchar_t canaryGuid[] = L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";

void testBuiltinLoader(const std::wstring& exeFolder, const std::wstring& fixtures) {
    const std::wstring fakeRuntime = exeFolder + L"\\fake_runtime.dll";
    const std::wstring fakeLoader = exeFolder + L"\\fake_loader.dll";
    const std::wstring fixed = fixtures + L"\\fixed\\130.0.1.1";
    makeRuntimeFolder(fixed, fakeRuntime);
    // Taken before the first loader call, so the test can set the result the fake returns and
    // count calls from zero.
    FakeRuntimeCall* record = fakeRecordIn(fixed);
    check(record != nullptr, "fake runtime loads");
    if (record == nullptr) return;

    // A named folder: a fixed-version runtime; default options of our own; HRESULT passed back unchanged.
    CountingHandler handler;
    // A failure code unlike the ones expected from the loader itself below, so seeing it come back
    // proves that it travelled from the runtime.
    record->result = static_cast<HRESULT>(0x8007139F);
    HRESULT result = builtinCreateCoreWebView2EnvironmentWithOptions(fixed.c_str(), L"C:\\profile", nullptr, &handler);
    check(result == static_cast<HRESULT>(0x8007139F), "runtime's HRESULT returned unchanged");
    check(record->calls == 1, "runtime export called once");
    check(record->checkRunningInstance, "checkRunningInstance is true");
    check(record->runtimeType == 1, "named folder is runtime type 1");
    check(std::wstring(record->userDataFolder) == L"C:\\profile", "user data folder passed through");
    check(record->handler == &handler, "handler passed through");
    check(record->options != nullptr, "default options given instead of null");
    check(record->askedForUnknown == S_OK && record->askedForOptions == S_OK, "options answer their IIDs");
    check(record->askedForOther == E_NOINTERFACE && record->otherLeftNull, "options refuse other IIDs");
    check(std::wstring(record->targetCompatibleBrowserVersion) == L"94.0.992.31", "target version 94.0.992.31");
    // An empty buffer is also what a null value or a failed getter leaves, so this accepts each of
    // those as empty.
    check(record->additionalBrowserArguments[0] == 0 && record->language[0] == 0, "empty arguments and language");
    // The record starts this field at -1, so FALSE here means the getter really wrote it.
    check(record->allowSingleSignOn == FALSE, "single sign-on off");
    check(handler.invoked == 0, "handler left to the runtime");

    // The caller's options go through as they are.
    record->result = S_OK;
    // Options that refuse each interface asked for, so the fake runtime gets no typed pointer and
    // reads no values from them. What is left to observe is the pointer itself and the reference
    // count.
    struct : ICoreWebView2EnvironmentOptions {
        ULONG references = 1;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
        ULONG STDMETHODCALLTYPE Release() override { return --references; }
        HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE get_Language(LPWSTR*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }
    } callerOptions;
    result = builtinCreateCoreWebView2EnvironmentWithOptions(fixed.c_str(), nullptr, &callerOptions, &handler);
    check(result == S_OK && record->options == &callerOptions, "caller's options passed through");
    // The count starts at 1 and the fake keeps no reference, so a return to 1 means each AddRef
    // made during the call was matched by a Release.
    check(callerOptions.references == 1, "caller's options reference count balanced");
    check(std::wstring(record->userDataFolder) == L"(null)", "null user data folder passed through");

    // The variable wins over the argument; a folder without the runtime fails at once.
    {
        // The argument still names the working fixture, so success here would mean that the
        // variable had been ignored.
        ScopedVariable variable(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", (fixtures + L"\\nothing-here").c_str());
        const int callsBefore = record->calls;
        result = builtinCreateCoreWebView2EnvironmentWithOptions(fixed.c_str(), nullptr, nullptr, &handler);
        check(result == static_cast<HRESULT>(0x80070002), "missing runtime gives 0x80070002");
        check(record->calls == callsBefore && handler.invoked == 0, "missing runtime: nothing called");
    }

    // The variable is gone again, so the argument decides. No fixture is made at this path, and
    // the expected code differs from the one for a missing runtime: the folder has to be refused
    // for where it is, not for what it lacks.
    result = builtinCreateCoreWebView2EnvironmentWithOptions(
        L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\131.0.2903.146", nullptr, nullptr, &handler);
    check(result == static_cast<HRESULT>(0x80070032), "stable Edge folder gives 0x80070032");

    const std::wstring withoutExport = fixtures + L"\\no-export\\130.0.1.1";
    // fake_loader.dll is a valid DLL that exports the public entry point but not the internal one
    // a runtime offers. It therefore loads, and the failure comes from the export lookup.
    makeRuntimeFolder(withoutExport, fakeLoader);
    result = builtinCreateCoreWebView2EnvironmentWithOptions(withoutExport.c_str(), nullptr, nullptr, &handler);
    check(result == static_cast<HRESULT>(0x80070002), "runtime DLL without the export is skipped");

    // Installed runtimes, found through the registry (Canary only, to leave other registrations alone).
    ScopedVariable onlyCanary(L"WEBVIEW2_RELEASE_CHANNELS", L"3");
    const std::wstring machineKey = L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\";
    const std::wstring userKey = L"Software\\Microsoft\\EdgeUpdate\\";
    // Left over by a run that was killed, they would point a runtime-less prefix at the fakes.
    for (const wchar_t* area : {L"Clients\\", L"ClientState\\"}) {
        // Errors are ignored, since normally none of these keys exist.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (machineKey + area + canaryGuid).c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, (userKey + area + canaryGuid).c_str());
    }
    {
        // The version goes under Clients and the folder under ClientState. Both objects are
        // destroyed at the end of the block, so the next case starts without them.
        ScopedRegistration pv(HKEY_LOCAL_MACHINE, machineKey + L"Clients\\" + canaryGuid, L"pv", L"130.0.1.1");
        ScopedRegistration folder(HKEY_LOCAL_MACHINE, machineKey + L"ClientState\\" + canaryGuid, L"EBWebView", fixed);
        check(pv.ok() && folder.ok(), "machine registration written");
        const int callsBefore = record->calls;
        // A null folder with no folder variable set sends the loader to the registry. The S_OK
        // expected next is the result stored in the record earlier.
        result = builtinCreateCoreWebView2EnvironmentWithOptions(nullptr, L"C:\\p", nullptr, &handler);
        check(result == S_OK && record->calls == callsBefore + 1, "machine registration (32-bit view) found");
        check(record->runtimeType == 0, "installed runtime is runtime type 0");
    }
    {
        // 615 is one below the 616 of the lowest accepted version. The folder still points at the
        // working fixture, so the version alone can cause the refusal.
        ScopedRegistration pv(HKEY_LOCAL_MACHINE, machineKey + L"Clients\\" + canaryGuid, L"pv", L"86.0.615.0");
        ScopedRegistration folder(HKEY_LOCAL_MACHINE, machineKey + L"ClientState\\" + canaryGuid, L"EBWebView", fixed);
        result = builtinCreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, &handler);
        check(result == static_cast<HRESULT>(0x80070002), "runtime below 86.0.616.0 is skipped");
    }
    {
        // Per user, without EBWebView: the folder comes from LOCALAPPDATA and pv.
        const std::wstring localAppData = fixtures + L"\\local";
        // The fixture is placed with the same helper that names install folders, so this case
        // checks that the loader arrives at that path from the version and LOCALAPPDATA, with no
        // folder stored in the registry.
        makeRuntimeFolder(installedRuntimeFolder(ReleaseChannel::canary, localAppData, L"130.0.1.1"), fakeRuntime);
        ScopedVariable local(L"LOCALAPPDATA", localAppData.c_str());
        ScopedRegistration pv(HKEY_CURRENT_USER, userKey + L"Clients\\" + canaryGuid, L"pv", L"130.0.1.1");
        check(pv.ok(), "user registration written");
        // A different copy of the fake: its own record.
        FakeRuntimeCall* userRecord =
            fakeRecordIn(installedRuntimeFolder(ReleaseChannel::canary, localAppData, L"130.0.1.1"));
        result = builtinCreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, &handler);
        // This copy of the DLL is loaded here for the first time, so its count is exactly 1 after
        // the call and needs no earlier value to compare with.
        check(result == S_OK && userRecord != nullptr && userRecord->calls == 1 && userRecord->runtimeType == 0,
              "user registration with the install root found");
    }
    check(handler.invoked == 0, "the built-in loader never calls the handler itself");
}

// Folder values from outside, as Windows hands them over: relative ones, a
// REG_EXPAND_SZ, and stable Edge's folder spelt in ways Windows resolves.
void testOutsideFolders(const std::wstring& exeFolder, const std::wstring& fixtures) {
    const std::wstring fakeRuntime = exeFolder + L"\\fake_runtime.dll";
    CountingHandler handler;
    ScopedVariable onlyCanary(L"WEBVIEW2_RELEASE_CHANNELS", L"3");
    const std::wstring machineKey = L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\";
    const std::wstring userKey = L"Software\\Microsoft\\EdgeUpdate\\";

    // A runtime in the current folder, named relatively, is never the one loaded.
    const std::wstring current = fixtures + L"\\current";
    // A complete runtime that the relative name would reach from the current folder. Without it, a
    // refusal could not be told from a folder that is simply missing.
    makeRuntimeFolder(current + L"\\rel\\130.0.1.1", fakeRuntime);
    FakeRuntimeCall* relativeRecord = fakeRecordIn(current + L"\\rel\\130.0.1.1");
    check(relativeRecord != nullptr, "relative fixture loads by full path");
    if (relativeRecord == nullptr) return;
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // Relative names resolve against this folder from here on. The early return above comes before
    // the change, and the old folder is put back after the two blocks that need this one.
    SetCurrentDirectoryW(current.c_str());
    {
        ScopedVariable named(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"rel\\130.0.1.1");
        const HRESULT result = builtinCreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, &handler);
        check(result == static_cast<HRESULT>(0x80070002) && relativeRecord->calls == 0,
              "relative WEBVIEW2_BROWSER_EXECUTABLE_FOLDER not used");
    }
    {
        // Refused in the registry too; the install root still finds the user's runtime.
        const std::wstring localAppData = fixtures + L"\\local-beside-relative";
        const std::wstring installed = installedRuntimeFolder(ReleaseChannel::canary, localAppData, L"130.0.1.1");
        makeRuntimeFolder(installed, fakeRuntime);
        FakeRuntimeCall* installedRecord = fakeRecordIn(installed);
        ScopedVariable local(L"LOCALAPPDATA", localAppData.c_str());
        ScopedRegistration pv(HKEY_CURRENT_USER, userKey + L"Clients\\" + canaryGuid, L"pv", L"130.0.1.1");
        // Unlike the case without EBWebView, this stores a folder that must be rejected. The
        // relative copy has to stay at 0 calls while the copy under LOCALAPPDATA gets exactly 1,
        // which shows that the search goes on after the rejection.
        ScopedRegistration folder(HKEY_CURRENT_USER, userKey + L"ClientState\\" + canaryGuid, L"EBWebView",
                                  L"rel\\130.0.1.1");
        const HRESULT result = builtinCreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, &handler);
        check(result == S_OK && relativeRecord->calls == 0 && installedRecord != nullptr &&
                  installedRecord->calls == 1,
              "relative EBWebView passed over for the install root");
    }
    SetCurrentDirectoryW(previous);

    // REG_EXPAND_SZ is read as stored: a reference is not filled in, a plain path is used.
    const std::wstring expandable = fixtures + L"\\expandable\\130.0.1.1";
    makeRuntimeFolder(expandable, fakeRuntime);
    FakeRuntimeCall* expandableRecord = fakeRecordIn(expandable);
    check(expandableRecord != nullptr, "expandable fixture loads");
    if (expandableRecord == nullptr) return;
    // Holds the path of a working runtime, so expanding the reference would make the call succeed
    // and the check for the unexpanded case fail.
    ScopedVariable reference(L"KORVANE_LOADER_FIXTURE", expandable.c_str());
    // Runs the reference first and the plain path second. Both are stored as REG_EXPAND_SZ, so the
    // text is the only difference, and the registrations are written afresh in each round.
    for (const bool plain : {false, true}) {
        ScopedRegistration pv(HKEY_LOCAL_MACHINE, machineKey + L"Clients\\" + canaryGuid, L"pv", L"130.0.1.1");
        ScopedRegistration folder(HKEY_LOCAL_MACHINE, machineKey + L"ClientState\\" + canaryGuid, L"EBWebView",
                                  plain ? expandable : L"%KORVANE_LOADER_FIXTURE%", REG_EXPAND_SZ);
        const int callsBefore = expandableRecord->calls;
        const HRESULT result = builtinCreateCoreWebView2EnvironmentWithOptions(nullptr, nullptr, nullptr, &handler);
        if (plain)
            check(result == S_OK && expandableRecord->calls == callsBefore + 1, "REG_EXPAND_SZ path used as stored");
        else
            check(result == static_cast<HRESULT>(0x80070002) && expandableRecord->calls == callsBefore,
                  "REG_EXPAND_SZ reference not expanded");
    }

    // Stable Edge's folder however spelt, the short form of its names among them.
    const std::wstring edge = fixtures + L"\\Microsoft\\Edge\\Application\\131.0.2903.146";
    // A complete runtime is put here so that the refusal cannot be explained by missing files.
    makeRuntimeFolder(edge, fakeRuntime);
    wchar_t shortForm[MAX_PATH] = {};
    const DWORD shortLength = GetShortPathNameW(edge.c_str(), shortForm, MAX_PATH);
    // GetShortPathNameW returns 0 on failure and the needed size when the buffer is too small. In
    // both cases the long form is used, and the note after the loop says that the short spelling
    // was not tried.
    const std::wstring edgeShort = shortLength > 0 && shortLength < MAX_PATH ? shortForm : edge;
    // The spellings are a trailing dot on Application, changed case with a doubled separator, and
    // the short names. Windows resolves them all to the folder made above, so a plain text
    // comparison would miss them.
    for (const std::wstring& spelling : {fixtures + L"\\Microsoft\\Edge\\Application.\\131.0.2903.146",
                                         fixtures + L"\\Microsoft\\EDGE\\\\application\\131.0.2903.146",
                                         edgeShort}) {
        const HRESULT result = builtinCreateCoreWebView2EnvironmentWithOptions(spelling.c_str(), nullptr, nullptr,
                                                                               &handler);
        check(result == static_cast<HRESULT>(0x80070032), "stable Edge folder refused however spelt");
        if (result != static_cast<HRESULT>(0x80070032)) std::printf("  spelt %ls\n", spelling.c_str());
    }
    if (edgeShort == edge) std::printf("note: no short name for %ls\n", edge.c_str());
    check(handler.invoked == 0, "no handler called for outside folders");
}

// --- Disk search, one child process per case -------------------------------

int runChild(const std::wstring& exe, const std::wstring& arguments, const std::wstring& currentFolder) {
    // The quotes keep a path with spaces in one piece as the first argument. CreateProcessW may
    // write to the command line, hence a modifiable string.
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentFolder.c_str(), &startup, &process))
        return -1;
    // If the minute runs out, GetExitCodeProcess reports STILL_ACTIVE (259), which is not 0 and so
    // fails the caller's check.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// Each case gets a folder with a copy of this program, so the folder beside the executable differs
// from case to case. The child receives its expectation as an argument and inherits this process's
// environment, including PATH.
void testDiskSearch(const std::wstring& exeFolder, const std::wstring& fixtures) {
    const std::wstring self = ownPath();
    const std::wstring fakeLoader = exeFolder + L"\\fake_loader.dll";
    const std::wstring fakeLoaderWithoutExport = exeFolder + L"\\fake_loader_without_export.dll";

    // A loader beside the executable is used.
    const std::wstring beside = fixtures + L"\\beside";
    copyInto(self, beside + L"\\loader_child.exe");
    copyInto(fakeLoader, beside + L"\\WebView2Loader.dll");
    check(runChild(beside + L"\\loader_child.exe", L"--expect-disk", beside) == 0, "loader beside the exe used");

    // Neither the current folder nor PATH is searched.
    const std::wstring alone = fixtures + L"\\alone";
    const std::wstring decoy = fixtures + L"\\decoy";
    copyInto(self, alone + L"\\loader_child.exe");
    // A loader left in this folder by an earlier run would be found beside the executable and
    // spoil the case.
    DeleteFileW((alone + L"\\WebView2Loader.dll").c_str());
    copyInto(fakeLoader, decoy + L"\\WebView2Loader.dll");
    // 32767 characters is the most an environment variable can hold, so PATH fits whatever its
    // length.
    wchar_t oldPath[32767];
    const DWORD oldPathLength = GetEnvironmentVariableW(L"PATH", oldPath, 32767);
    // The decoy goes first on PATH and is also the child's current folder, so one run covers both
    // places. PATH is restored before the next case.
    SetEnvironmentVariableW(L"PATH", (decoy + L";" + std::wstring(oldPath, oldPathLength)).c_str());
    check(runChild(alone + L"\\loader_child.exe", L"--expect-builtin", decoy) == 0,
          "no loader beside the exe: built-in, not the current folder's or PATH's");
    SetEnvironmentVariableW(L"PATH", std::wstring(oldPath, oldPathLength).c_str());

    // A loader without the entry point is passed over.
    const std::wstring noExport = fixtures + L"\\no-export-loader";
    copyInto(self, noExport + L"\\loader_child.exe");
    copyInto(fakeLoaderWithoutExport, noExport + L"\\WebView2Loader.dll");
    check(runChild(noExport + L"\\loader_child.exe", L"--expect-builtin", noExport) == 0,
          "loader without the entry point: built-in");
}

// With the FROM_ADDRESS flag the string parameter is taken as an address inside the module, not as
// a name. The reference count is left unchanged, so there is nothing to free. An address outside
// any module gives an empty string.
std::wstring moduleOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return L"";
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length);
}

// True for a file directly inside the folder, ignoring case. With C:\Windows (length 10),
// C:\Windows\WebView2Loader.dll has its separator at index 10 and none after it.
// C:\Windows\System32\WebView2Loader.dll has another one and fails here, but matches when the
// system folder is asked for.
bool startsWithFolder(const std::wstring& path, UINT (WINAPI* folder)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH];
    const UINT length = folder(buffer, MAX_PATH);
    return length > 0 && CompareStringOrdinal(path.c_str(), static_cast<int>(length), buffer,
                                              static_cast<int>(length), TRUE) == CSTR_EQUAL &&
           path.size() > length && path[length] == L'\\' && path.find(L'\\', length + 1) == std::wstring::npos;
}

// Runs in the copied program. Any argument other than --expect-disk is taken as expecting the
// built-in loader.
int child(const std::wstring& expectation) {
    const WebView2Loader& loader = findWebView2Loader();
    // The same address from both calls shows that the result is stored, not built again.
    check(&findWebView2Loader() == &loader, "loader looked up once");
    check(loader.create != nullptr && loader.error.empty(), "a loader is always found");
    // The address of the chosen function tells which file it came from: the DLL beside the
    // program, one in a system folder, or this program itself for the built-in loader.
    const std::wstring module = moduleOf(reinterpret_cast<const void*>(loader.create));
    const std::wstring besideMe = folderOf(ownPath()) + L"\\WebView2Loader.dll";
    if (expectation == L"--expect-disk") {
        check(CompareStringOrdinal(module.c_str(), -1, besideMe.c_str(), -1, TRUE) == CSTR_EQUAL,
              "the loader beside the executable");
        // E_NOTIMPL is what the fake loader's export returns, so this confirms that the pointer
        // reaches its code.
        check(loader.create(nullptr, nullptr, nullptr, nullptr) == E_NOTIMPL, "its entry point is called");
    } else {
        // A real WebView2Loader.dll in a system folder would be fine too.
        const bool builtin = loader.create == &builtinCreateCoreWebView2EnvironmentWithOptions;
        check(builtin || startsWithFolder(module, GetSystemDirectoryW) || startsWithFolder(module, GetWindowsDirectoryW),
              "the built-in loader (or one in a system folder)");
    }
    if (failed != 0) std::printf("  child chose %ls\n", module.c_str());
    return failed == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Has to come before the fixture work, otherwise each child would run the whole suite and
    // start children of its own.
    if (argc > 1) return child(argv[1]);

    const std::wstring exeFolder = folderOf(ownPath());
    const std::wstring fixtures = exeFolder + L"\\loader-fixtures";
    makeFolders(fixtures);
    // fake_runtime.dll, fake_loader.dll and fake_loader_without_export.dll must lie beside this
    // program. The first two tests remove their scoped variables and registrations on return, so
    // the children started by the third do not inherit them.
    testBuiltinLoader(exeFolder, fixtures);
    testOutsideFolders(exeFolder, fixtures);
    testDiskSearch(exeFolder, fixtures);

    std::printf("loader: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
