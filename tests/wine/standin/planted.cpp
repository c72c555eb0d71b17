// planted.dll: a DLL put where a DLL search might look for a dependency. It
// only records in the stand-in's log that it was loaded, and from where.

#include <windows.h>

#include "tests/wine/standin/standin_log.h"

extern "C" __declspec(dllexport) int plantedDependency() {
    return 1;
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH * 2] = {};
        GetModuleFileNameW(self, path, MAX_PATH * 2);
        logLine("planted loaded", escaped(path));
    }
    return TRUE;
}
