// Before main runs: takes the current folder out of the DLL search, then makes
// the process's first thread a single-threaded COM apartment: WebView2 needs
// one, and this thread stays the UI thread for good. COM is never
// uninitialised; it ends with the process.

#include <windows.h>
#include <objbase.h>

#include "client/dll_search_win32.h"
#include "client/text/diagnostic.h"

namespace {

struct ComApartment {
    ComApartment() {
        // First, in this one object, so no DLL that COM loads is searched for
        // in the current folder.
        keepCurrentFolderOutOfDllSearch();
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(result)) {
            writeDiagnostic("Warning: CoInitializeEx call failed: E=" + hex32(static_cast<std::uint32_t>(result)));
        }
    }
};

const ComApartment comApartment;

}  // namespace
