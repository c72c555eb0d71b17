// abi_test.exe: checks the hand-written WebView2 declarations against the
// separately written table of ABI facts in abi_facts.h: every method's vtable
// slot, each interface's slot count, the IIDs and the enum values.
//
// Slots come from pointers to members. Under the Itanium C++ ABI that MinGW
// g++ uses, a pointer to a virtual member holds 1 + the byte offset of its
// vtable entry, so the slot is (ptr - 1) / sizeof(void*).

#include "client/webview2/webview2_win32.h"
#include "tests/wine/abi/abi_facts.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if !defined(__GNUC__)
#error "slot computation relies on the Itanium member-pointer layout (MinGW g++ or clang)"
#endif

namespace {

// Mirrors the two words of a member pointer so that they can be read as integers. The field order
// is part of the layout: first the function address or encoded vtable offset, then the adjustment
// to be applied to the object pointer.
struct MemberPointer {
    std::ptrdiff_t ptr;
    std::ptrdiff_t adjustment;
};

// -1 for a non-virtual member (which an interface must never have).
template <typename Member>
int slotOf(Member member) {
    // Stops the build if a member pointer is not two words wide, since the copy below would then
    // read the wrong bytes.
    static_assert(sizeof(Member) == sizeof(MemberPointer));
    MemberPointer raw;
    // Copying the bytes is the defined way to look inside; reading the member pointer through a
    // pointer to another type would break the aliasing rules.
    std::memcpy(&raw, &member, sizeof raw);
    // An even first word is the address of an ordinary function, not 1 plus an offset. A non-zero
    // adjustment means that the member belongs to a base that does not start at the object's own
    // address, so its offset would count in a different vtable.
    if ((raw.ptr & 1) == 0 || raw.adjustment != 0) return -1;
    // With 8-byte pointers, get_CoreWebView2 in slot 25 is held as 1 + 25 * 8 = 201, and (201 - 1)
    // / 8 gives 25 back.
    return static_cast<int>((raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// A virtual method added after the interface's own lands in the first free
// slot, which is the interface's slot count.
template <typename Interface>
struct Probe : Interface {
    // Pure and never defined: Probe is not instantiated as an object, only the member's address is
    // taken. The name must stay different from the interfaces' own methods, because a match in
    // name and signature would override that method and take over its slot.
    virtual void STDMETHODCALLTYPE nextSlot() = 0;
};

// Counts from the vtable itself and not from a list of names. ICoreWebView2Deferral fills slots 0
// to 3, so nextSlot lands in slot 4 and the count is 4. A virtual method that was declared but
// left out of the METHOD lists still raises this number.
template <typename Interface>
int slotCount() {
    return slotOf(&Probe<Interface>::nextSlot);
}

// The compiler's view of one method, to be set against abi_facts::Method. A slot of -1 marks a
// member that is not virtual.
struct DeclaredMethod {
    std::string name;
    int slot;
};

// The compiler's view of one interface. The slot count is measured on its own and is not the size
// of the method list, so the two can disagree.
struct DeclaredInterface {
    std::string name;
    GUID iid;
    int slots;
    std::vector<DeclaredMethod> methods;
};

using QueryInterfaceMember = HRESULT (STDMETHODCALLTYPE IUnknown::*)(REFIID, void**);

// Builds the record for one interface. Only the interface's own methods are passed in; the three
// from IUnknown are put in front here, so the callers cannot forget them. The name is used as the
// lookup key in the facts table and must be the full interface name, not the short alias.
template <typename Interface>
DeclaredInterface declared(const char* name, const GUID& iid, std::vector<DeclaredMethod> own) {
    // The cast fixes the two-argument signature of QueryInterface, so the right member is picked
    // even where the headers overload that name. The slots are taken through Interface, which
    // shows that it really inherits them.
    std::vector<DeclaredMethod> methods = {
        {"QueryInterface", slotOf(static_cast<QueryInterfaceMember>(&Interface::QueryInterface))},
        {"AddRef", slotOf(&Interface::AddRef)},
        {"Release", slotOf(&Interface::Release)},
    };
    methods.insert(methods.end(), own.begin(), own.end());
    return {name, iid, slotCount<Interface>(), methods};
}

// Takes the name and the slot from the same identifier, so the two cannot drift apart and a
// misspelled method fails to compile. It needs a name that is not overloaded, as the address of an
// overloaded member would be ambiguous here.
#define METHOD(Interface, name) DeclaredMethod{#name, slotOf(&Interface::name)}

// Lists by hand what is to be checked, since C++ offers no way to walk an interface's members
// here. An omission does not go unnoticed: main also goes through the facts table and fails for
// each interface or method that is missing from this list.
std::vector<DeclaredInterface> declaredInterfaces() {
    using Env = ICoreWebView2Environment;
    using Ctl = ICoreWebView2Controller;
    using Web = ICoreWebView2;
    using Set = ICoreWebView2Settings;
    using Msg = ICoreWebView2WebMessageReceivedEventArgs;
    using Perm = ICoreWebView2PermissionRequestedEventArgs;
    using Opt = ICoreWebView2EnvironmentOptions;
    using EnvDone = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
    using CtlDone = ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
    using MsgHandler = ICoreWebView2WebMessageReceivedEventHandler;
    using PermHandler = ICoreWebView2PermissionRequestedEventHandler;
    using ScriptAdded = ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
    using ScriptDone = ICoreWebView2ExecuteScriptCompletedHandler;
    using Def = ICoreWebView2Deferral;
    // The order of the METHOD entries does not influence the result, because each slot comes from
    // the member pointer. Swapping two entries here changes nothing; swapping two declarations in
    // the interface does.
    return {
        declared<Env>("ICoreWebView2Environment", IID_ICoreWebView2Environment, {
            METHOD(Env, CreateCoreWebView2Controller), METHOD(Env, CreateWebResourceResponse),
            METHOD(Env, get_BrowserVersionString), METHOD(Env, add_NewBrowserVersionAvailable),
            METHOD(Env, remove_NewBrowserVersionAvailable)}),
        declared<Ctl>("ICoreWebView2Controller", IID_ICoreWebView2Controller, {
            METHOD(Ctl, get_IsVisible), METHOD(Ctl, put_IsVisible), METHOD(Ctl, get_Bounds),
            METHOD(Ctl, put_Bounds), METHOD(Ctl, get_ZoomFactor), METHOD(Ctl, put_ZoomFactor),
            METHOD(Ctl, add_ZoomFactorChanged), METHOD(Ctl, remove_ZoomFactorChanged),
            METHOD(Ctl, SetBoundsAndZoomFactor), METHOD(Ctl, MoveFocus),
            METHOD(Ctl, add_MoveFocusRequested), METHOD(Ctl, remove_MoveFocusRequested),
            METHOD(Ctl, add_GotFocus), METHOD(Ctl, remove_GotFocus), METHOD(Ctl, add_LostFocus),
            METHOD(Ctl, remove_LostFocus), METHOD(Ctl, add_AcceleratorKeyPressed),
            METHOD(Ctl, remove_AcceleratorKeyPressed), METHOD(Ctl, get_ParentWindow),
            METHOD(Ctl, put_ParentWindow), METHOD(Ctl, NotifyParentWindowPositionChanged),
            METHOD(Ctl, Close), METHOD(Ctl, get_CoreWebView2)}),
        declared<Web>("ICoreWebView2", IID_ICoreWebView2, {
            METHOD(Web, get_Settings), METHOD(Web, get_Source), METHOD(Web, Navigate),
            METHOD(Web, NavigateToString), METHOD(Web, add_NavigationStarting),
            METHOD(Web, remove_NavigationStarting), METHOD(Web, add_ContentLoading),
            METHOD(Web, remove_ContentLoading), METHOD(Web, add_SourceChanged),
            METHOD(Web, remove_SourceChanged), METHOD(Web, add_HistoryChanged),
            METHOD(Web, remove_HistoryChanged), METHOD(Web, add_NavigationCompleted),
            METHOD(Web, remove_NavigationCompleted), METHOD(Web, add_FrameNavigationStarting),
            METHOD(Web, remove_FrameNavigationStarting), METHOD(Web, add_FrameNavigationCompleted),
            METHOD(Web, remove_FrameNavigationCompleted), METHOD(Web, add_ScriptDialogOpening),
            METHOD(Web, remove_ScriptDialogOpening), METHOD(Web, add_PermissionRequested),
            METHOD(Web, remove_PermissionRequested), METHOD(Web, add_ProcessFailed),
            METHOD(Web, remove_ProcessFailed), METHOD(Web, AddScriptToExecuteOnDocumentCreated),
            METHOD(Web, RemoveScriptToExecuteOnDocumentCreated), METHOD(Web, ExecuteScript),
            METHOD(Web, CapturePreview), METHOD(Web, Reload), METHOD(Web, PostWebMessageAsJson),
            METHOD(Web, PostWebMessageAsString), METHOD(Web, add_WebMessageReceived),
            METHOD(Web, remove_WebMessageReceived), METHOD(Web, CallDevToolsProtocolMethod),
            METHOD(Web, get_BrowserProcessId), METHOD(Web, get_CanGoBack), METHOD(Web, get_CanGoForward),
            METHOD(Web, GoBack), METHOD(Web, GoForward), METHOD(Web, GetDevToolsProtocolEventReceiver),
            METHOD(Web, Stop), METHOD(Web, add_NewWindowRequested), METHOD(Web, remove_NewWindowRequested),
            METHOD(Web, add_DocumentTitleChanged), METHOD(Web, remove_DocumentTitleChanged),
            METHOD(Web, get_DocumentTitle), METHOD(Web, AddHostObjectToScript),
            METHOD(Web, RemoveHostObjectFromScript), METHOD(Web, OpenDevToolsWindow),
            METHOD(Web, add_ContainsFullScreenElementChanged),
            METHOD(Web, remove_ContainsFullScreenElementChanged),
            METHOD(Web, get_ContainsFullScreenElement), METHOD(Web, add_WebResourceRequested),
            METHOD(Web, remove_WebResourceRequested), METHOD(Web, AddWebResourceRequestedFilter),
            METHOD(Web, RemoveWebResourceRequestedFilter), METHOD(Web, add_WindowCloseRequested),
            METHOD(Web, remove_WindowCloseRequested)}),
        declared<Set>("ICoreWebView2Settings", IID_ICoreWebView2Settings, {
            METHOD(Set, get_IsScriptEnabled), METHOD(Set, put_IsScriptEnabled),
            METHOD(Set, get_IsWebMessageEnabled), METHOD(Set, put_IsWebMessageEnabled),
            METHOD(Set, get_AreDefaultScriptDialogsEnabled), METHOD(Set, put_AreDefaultScriptDialogsEnabled),
            METHOD(Set, get_IsStatusBarEnabled), METHOD(Set, put_IsStatusBarEnabled),
            METHOD(Set, get_AreDevToolsEnabled), METHOD(Set, put_AreDevToolsEnabled),
            METHOD(Set, get_AreDefaultContextMenusEnabled), METHOD(Set, put_AreDefaultContextMenusEnabled),
            METHOD(Set, get_AreHostObjectsAllowed), METHOD(Set, put_AreHostObjectsAllowed),
            METHOD(Set, get_IsZoomControlEnabled), METHOD(Set, put_IsZoomControlEnabled),
            METHOD(Set, get_IsBuiltInErrorPageEnabled), METHOD(Set, put_IsBuiltInErrorPageEnabled)}),
        declared<Msg>("ICoreWebView2WebMessageReceivedEventArgs", IID_ICoreWebView2WebMessageReceivedEventArgs, {
            METHOD(Msg, get_Source), METHOD(Msg, get_WebMessageAsJson), METHOD(Msg, TryGetWebMessageAsString)}),
        declared<Perm>("ICoreWebView2PermissionRequestedEventArgs", IID_ICoreWebView2PermissionRequestedEventArgs, {
            METHOD(Perm, get_Uri), METHOD(Perm, get_PermissionKind), METHOD(Perm, get_IsUserInitiated),
            METHOD(Perm, get_State), METHOD(Perm, put_State), METHOD(Perm, GetDeferral)}),
        declared<EnvDone>("ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler",
                          IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                          {METHOD(EnvDone, Invoke)}),
        declared<CtlDone>("ICoreWebView2CreateCoreWebView2ControllerCompletedHandler",
                          IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                          {METHOD(CtlDone, Invoke)}),
        declared<MsgHandler>("ICoreWebView2WebMessageReceivedEventHandler",
                             IID_ICoreWebView2WebMessageReceivedEventHandler, {METHOD(MsgHandler, Invoke)}),
        declared<PermHandler>("ICoreWebView2PermissionRequestedEventHandler",
                              IID_ICoreWebView2PermissionRequestedEventHandler, {METHOD(PermHandler, Invoke)}),
        declared<ScriptAdded>("ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler",
                              IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              {METHOD(ScriptAdded, Invoke)}),
        declared<ScriptDone>("ICoreWebView2ExecuteScriptCompletedHandler",
                             IID_ICoreWebView2ExecuteScriptCompletedHandler, {METHOD(ScriptDone, Invoke)}),
        declared<Opt>("ICoreWebView2EnvironmentOptions", IID_ICoreWebView2EnvironmentOptions, {
            METHOD(Opt, get_AdditionalBrowserArguments), METHOD(Opt, put_AdditionalBrowserArguments),
            METHOD(Opt, get_Language), METHOD(Opt, put_Language),
            METHOD(Opt, get_TargetCompatibleBrowserVersion), METHOD(Opt, put_TargetCompatibleBrowserVersion),
            METHOD(Opt, get_AllowSingleSignOnUsingOSPrimaryAccount),
            METHOD(Opt, put_AllowSingleSignOnUsingOSPrimaryAccount)}),
        declared<Def>("ICoreWebView2Deferral", IID_ICoreWebView2Deferral, {METHOD(Def, Complete)}),
    };
}

#undef METHOD

// Same shape as abi_facts::EnumValue, but the number is filled in by the compiler from the
// declared enumerator.
struct DeclaredEnumValue {
    const char* name;
    long value;
};

// Each row writes the enumerator twice, as text for the lookup and as the constant itself. The two
// must match: a row pairing one name with another enumerator would test the wrong value.
const DeclaredEnumValue declaredEnumValues[] = {
    {"COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC", COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC},
    {"COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT", COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT},
    {"COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS", COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS},
    {"COREWEBVIEW2_PERMISSION_STATE_DEFAULT", COREWEBVIEW2_PERMISSION_STATE_DEFAULT},
    {"COREWEBVIEW2_PERMISSION_STATE_ALLOW", COREWEBVIEW2_PERMISSION_STATE_ALLOW},
    {"COREWEBVIEW2_PERMISSION_STATE_DENY", COREWEBVIEW2_PERMISSION_STATE_DENY},
    {"COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION", COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION},
    {"COREWEBVIEW2_PERMISSION_KIND_MICROPHONE", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE},
    {"COREWEBVIEW2_PERMISSION_KIND_CAMERA", COREWEBVIEW2_PERMISSION_KIND_CAMERA},
    {"COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION", COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION},
    {"COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS", COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS},
    {"COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS", COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS},
    {"COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ", COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ},
    {"COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS",
     COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS},
    {"COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE", COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE},
    {"COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY", COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY},
    {"COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS", COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS},
    {"COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES",
     COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES},
    {"COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT", COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT},
};

// Prints a GUID in the form the facts table uses. The first two bytes of Data4 make up the fourth
// group and the other six the last one. The cast makes the argument fit %lX whatever type the
// headers give Data1.
std::string iidText(const GUID& g) {
    // The text is always 32 hex digits and 4 hyphens, so 37 bytes with the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// Running totals, changed only by check() and read by main for the summary and the exit status.
int passed = 0;
int failed = 0;

// Records a result and carries on, so one run lists every mismatch instead of stopping at the
// first. The caller builds the message before the call even when the check passes, so that
// expression has to be valid in both cases.
void check(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL %s\n", what.c_str());
    }
}

// Because name is a std::string, == compares the text and not the addresses. The pointer returned
// refers into the constant table and needs no freeing; null means that there is no such row.
const abi_facts::Interface* factsFor(const std::string& name) {
    for (const abi_facts::Interface& facts : abi_facts::interfaces)
        if (name == facts.name) return &facts;
    return nullptr;
}

// The result points into the given facts, so it is valid as long as they are. Null tells the
// caller that the table lacks the method.
const abi_facts::Method* methodIn(const abi_facts::Interface& facts, const std::string& name) {
    for (const abi_facts::Method& method : facts.methods)
        if (name == method.name) return &method;
    return nullptr;
}

}  // namespace

// Runs the comparison in both directions for interfaces and methods, then checks the called slots
// and the enum values.
int main() {
    // Built once and kept until the end: the called-slot check below holds pointers into these
    // vectors, so they must not be changed after this.
    std::vector<DeclaredInterface> interfaces = declaredInterfaces();
    for (const DeclaredInterface& declared : interfaces) {
        const abi_facts::Interface* expected = factsFor(declared.name);
        if (!expected) {
            check(false, declared.name + ": not in the facts table");
            // Without a row there is nothing to compare with, and the checks below would
            // dereference null. The missing row counts as a single failure.
            continue;
        }
        check(expected->iid == iidText(declared.iid),
              declared.name + ": IID " + iidText(declared.iid) + ", table " + expected->iid);
        // Catches what the per-method checks cannot, such as an extra virtual method declared
        // after the last known one, which moves no other slot.
        check(expected->slots == declared.slots,
              declared.name + ": " + std::to_string(declared.slots) + " slots declared, table says " +
                  std::to_string(expected->slots));
        // Tests the table against itself: a controller list with a row dropped would have 25
        // entries beside a stated count of 26.
        check(static_cast<int>(expected->methods.size()) == expected->slots,
              declared.name + ": table lists " + std::to_string(expected->methods.size()) + " slots");
        for (const DeclaredMethod& method : declared.methods) {
            const abi_facts::Method* slot = methodIn(*expected, method.name);
            // The null test has to come first, and the message repeats it because it is built
            // either way. A non-virtual member reports -1, which matches no row and so fails here.
            check(slot && slot->slot == method.slot,
                  declared.name + "::" + method.name + ": declared in slot " + std::to_string(method.slot) +
                      ", table " + (slot ? std::to_string(slot->slot) : "lacks it"));
        }
        // The reverse direction: without it, a method forgotten in declaredInterfaces() would
        // simply never be compared, as the slot count comes from the vtable and would still agree.
        for (const abi_facts::Method& method : expected->methods) {
            bool listed = false;
            for (const DeclaredMethod& own : declared.methods) listed = listed || own.name == method.name;
            check(listed, declared.name + "::" + method.name + ": in the table but not checked here");
        }
    }
    // Every interface the table holds must be declared.
    for (const abi_facts::Interface& facts : abi_facts::interfaces) {
        bool listed = false;
        for (const DeclaredInterface& declared : interfaces) listed = listed || declared.name == facts.name;
        check(listed, std::string(facts.name) + ": in the table but not declared");
    }

    // The slots the program calls, restated on their own; they must agree too.
    for (const abi_facts::CalledSlot& row : abi_facts::calledSlots) {
        // Stays null when the interface or the method is not declared, and the check below then
        // counts that as a failure.
        const DeclaredMethod* method = nullptr;
        for (const DeclaredInterface& declared : interfaces)
            if (declared.name == row.interfaceName)
                for (const DeclaredMethod& m : declared.methods)
                    if (m.name == row.method) method = &m;
        check(method && method->slot == row.slot, std::string("called slot ") + row.interfaceName +
                                                      "::" + row.method + " " + std::to_string(row.slot));
    }

    // Goes from the declared values to the table only, so a table row without a counterpart here
    // is left alone.
    for (const DeclaredEnumValue& value : declaredEnumValues) {
        const abi_facts::EnumValue* found = nullptr;
        for (const abi_facts::EnumValue& fact : abi_facts::enumValues)
            if (std::strcmp(fact.name, value.name) == 0) found = &fact;
        // The message shows the declared value; a missing row and a differing number read the same
        // in the output.
        check(found && found->value == value.value, std::string(value.name) + " = " + std::to_string(value.value));
    }

    std::printf("abi: %d passed, %d failed\n", passed, failed);
    // Any number of failures gives exit status 1, so a script can rely on the status without
    // reading the output.
    return failed == 0 ? 0 : 1;
}
