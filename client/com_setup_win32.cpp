// Makes the process's first thread a single-threaded COM apartment before main
// runs: WebView2 needs one, and this thread stays the UI thread for good.
// COM is never uninitialised; it ends with the process.

#include <windows.h>
#include <objbase.h>

#include "client/text/diagnostic.h"

namespace {

struct ComApartment {
    ComApartment() {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(result)) {
            writeDiagnostic("Warning: CoInitializeEx call failed: E=" + hex32(static_cast<std::uint32_t>(result)));
        }
    }
};

const ComApartment comApartment;

}  // namespace
