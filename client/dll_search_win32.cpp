#include "client/dll_search_win32.h"

void keepCurrentFolderOutOfDllSearch() {
    // Not SetDefaultDllDirectories: that would narrow every later load by name,
    // the runtime's own among them. Wine (8.0) takes the empty text for "unset"
    // and keeps the current folder, so there only the flags below protect.
    SetDllDirectoryW(L"");
}

HMODULE loadDllFromItsFolder(const std::wstring& fullPath) {
    return LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}
