#pragma once
// Reference counting and QueryInterface for the stand-in's objects: one
// interface each, plus IUnknown. Derived classes must not add virtual
// functions, so the vtable stays exactly the interface's.

#include "client/webview2/webview2_win32.h"
#include "tests/wine/standin/standin_log.h"

#include <cstdio>
#include <string>

inline std::string guidText(REFIID iid) {
    char text[64];
    snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
             static_cast<unsigned long>(iid.Data1), iid.Data2, iid.Data3, iid.Data4[0], iid.Data4[1],
             iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5], iid.Data4[6], iid.Data4[7]);
    return text;
}

template <class Derived, class Interface>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (isSameIid(riid, IID_IUnknownValue) || isSameIid(riid, Derived::iid)) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        logLine("QueryInterface", std::string(Derived::name) + " " + guidText(riid) + " E_NOINTERFACE");
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete static_cast<Derived*>(this);
        return ULONG(left);
    }

private:
    LONG references_ = 1;
};

// A method the program has no business calling.
inline HRESULT unexpected(const char* method) {
    logLine("unexpected", method);
    return E_NOTIMPL;
}
