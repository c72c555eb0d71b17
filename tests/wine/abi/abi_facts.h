// The WebView2 ABI facts that abi_test.exe holds the declarations in
// client/webview2/webview2_win32.h to. Written out once from the ABI notes the
// declarations were made from (Microsoft's published IDL and the generated
// bindings that agree with it), and kept apart from webview2.h on purpose:
// the test compares two separate writings of the same facts.
//
// Per interface: its IID, the number of vtable slots, and every slot in order
// (slots 0-2 are IUnknown). Then the slots the client calls, listed again on
// their own as a second reading, and the enum values.

#pragma once

#include <vector>

namespace abi_facts {

struct Method {
    const char* name;
    // Zero-based index into the vtable, not a byte offset. In a 64-bit build slot 6 lies 48 bytes
    // into the table; in a 32-bit build it lies 24 bytes in, so the index holds for both.
    int slot;
};

// Everything the test knows about one interface. The name is the key: abi_test.cpp matches it
// against its declared interfaces in both directions, so a row without a declaration fails just as
// a declaration without a row does.
struct Interface {
    const char* name;
    // The comparison is an exact text match against a GUID printed with upper-case hex digits and
    // zero padding, so a lower-case letter or a dropped leading zero here would fail even if the
    // value were the same.
    const char* iid;  // as written in the IDL, without braces
    // Total number of entries including the three from IUnknown, hence one more than the highest
    // slot number: ICoreWebView2Deferral ends with Complete in slot 3 and has 4 slots. It is
    // stated separately from the method list so that the test can hold the two against each other.
    int slots;
    // Must have exactly as many rows as the slot count above. Rows are found by name and carry
    // their own number, so their position in the list is only for the reader; the number is what
    // gets compared.
    std::vector<Method> methods;
};

// A slot named by interface and method together, since the method name alone is not unique:
// get_Source sits in slot 4 of ICoreWebView2 but in slot 3 of
// ICoreWebView2WebMessageReceivedEventArgs.
struct CalledSlot {
    const char* interfaceName;
    const char* method;
    int slot;
};

// An enumerator and its number. The name is the full enumerator, prefix included, because values
// repeat between the enums: 1 stands for a focus reason, a permission state and a permission kind.
struct EnumValue {
    const char* name;
    long value;
};

// Being inline, this is one object however many sources include the header, and being const it
// never reallocates, so pointers into it stay valid while the test runs. When a method is added,
// its row, the slot count and the METHOD list in abi_test.cpp have to change together; otherwise
// one of the checks fails. The numbers must not be copied from what the test prints, as that would
// turn the comparison into the declarations agreeing with themselves.
inline const std::vector<Interface> interfaces = {
    {"ICoreWebView2Environment", "B96D755E-0319-4E92-A296-23436F46A1FC", 8, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"CreateCoreWebView2Controller", 3},
        {"CreateWebResourceResponse", 4},
        {"get_BrowserVersionString", 5},
        {"add_NewBrowserVersionAvailable", 6},
        {"remove_NewBrowserVersionAvailable", 7},
    }},
    {"ICoreWebView2Controller", "4D00C0D1-9434-4EB6-8078-8697A560334F", 26, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"get_IsVisible", 3},
        {"put_IsVisible", 4},
        {"get_Bounds", 5},
        {"put_Bounds", 6},
        {"get_ZoomFactor", 7},
        {"put_ZoomFactor", 8},
        {"add_ZoomFactorChanged", 9},
        {"remove_ZoomFactorChanged", 10},
        {"SetBoundsAndZoomFactor", 11},
        {"MoveFocus", 12},
        {"add_MoveFocusRequested", 13},
        {"remove_MoveFocusRequested", 14},
        {"add_GotFocus", 15},
        {"remove_GotFocus", 16},
        {"add_LostFocus", 17},
        {"remove_LostFocus", 18},
        {"add_AcceleratorKeyPressed", 19},
        {"remove_AcceleratorKeyPressed", 20},
        {"get_ParentWindow", 21},
        {"put_ParentWindow", 22},
        {"NotifyParentWindowPositionChanged", 23},
        {"Close", 24},
        {"get_CoreWebView2", 25},
    }},
    {"ICoreWebView2", "76ECEACB-0462-4D94-AC83-423A6793775E", 61, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"get_Settings", 3},
        {"get_Source", 4},
        {"Navigate", 5},
        {"NavigateToString", 6},
        {"add_NavigationStarting", 7},
        {"remove_NavigationStarting", 8},
        {"add_ContentLoading", 9},
        {"remove_ContentLoading", 10},
        {"add_SourceChanged", 11},
        {"remove_SourceChanged", 12},
        {"add_HistoryChanged", 13},
        {"remove_HistoryChanged", 14},
        {"add_NavigationCompleted", 15},
        {"remove_NavigationCompleted", 16},
        {"add_FrameNavigationStarting", 17},
        {"remove_FrameNavigationStarting", 18},
        {"add_FrameNavigationCompleted", 19},
        {"remove_FrameNavigationCompleted", 20},
        {"add_ScriptDialogOpening", 21},
        {"remove_ScriptDialogOpening", 22},
        {"add_PermissionRequested", 23},
        {"remove_PermissionRequested", 24},
        {"add_ProcessFailed", 25},
        {"remove_ProcessFailed", 26},
        {"AddScriptToExecuteOnDocumentCreated", 27},
        {"RemoveScriptToExecuteOnDocumentCreated", 28},
        {"ExecuteScript", 29},
        {"CapturePreview", 30},
        {"Reload", 31},
        {"PostWebMessageAsJson", 32},
        {"PostWebMessageAsString", 33},
        {"add_WebMessageReceived", 34},
        {"remove_WebMessageReceived", 35},
        {"CallDevToolsProtocolMethod", 36},
        {"get_BrowserProcessId", 37},
        {"get_CanGoBack", 38},
        {"get_CanGoForward", 39},
        {"GoBack", 40},
        {"GoForward", 41},
        {"GetDevToolsProtocolEventReceiver", 42},
        {"Stop", 43},
        {"add_NewWindowRequested", 44},
        {"remove_NewWindowRequested", 45},
        {"add_DocumentTitleChanged", 46},
        {"remove_DocumentTitleChanged", 47},
        {"get_DocumentTitle", 48},
        {"AddHostObjectToScript", 49},
        {"RemoveHostObjectFromScript", 50},
        {"OpenDevToolsWindow", 51},
        {"add_ContainsFullScreenElementChanged", 52},
        {"remove_ContainsFullScreenElementChanged", 53},
        {"get_ContainsFullScreenElement", 54},
        {"add_WebResourceRequested", 55},
        {"remove_WebResourceRequested", 56},
        {"AddWebResourceRequestedFilter", 57},
        {"RemoveWebResourceRequestedFilter", 58},
        {"add_WindowCloseRequested", 59},
        {"remove_WindowCloseRequested", 60},
    }},
    {"ICoreWebView2Settings", "E562E4F0-D7FA-43AC-8D71-C05150499F00", 21, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"get_IsScriptEnabled", 3},
        {"put_IsScriptEnabled", 4},
        {"get_IsWebMessageEnabled", 5},
        {"put_IsWebMessageEnabled", 6},
        {"get_AreDefaultScriptDialogsEnabled", 7},
        {"put_AreDefaultScriptDialogsEnabled", 8},
        {"get_IsStatusBarEnabled", 9},
        {"put_IsStatusBarEnabled", 10},
        {"get_AreDevToolsEnabled", 11},
        {"put_AreDevToolsEnabled", 12},
        {"get_AreDefaultContextMenusEnabled", 13},
        {"put_AreDefaultContextMenusEnabled", 14},
        {"get_AreHostObjectsAllowed", 15},
        {"put_AreHostObjectsAllowed", 16},
        {"get_IsZoomControlEnabled", 17},
        {"put_IsZoomControlEnabled", 18},
        {"get_IsBuiltInErrorPageEnabled", 19},
        {"put_IsBuiltInErrorPageEnabled", 20},
    }},
    {"ICoreWebView2WebMessageReceivedEventArgs", "0F99A40C-E962-4207-9E92-E3D542EFF849", 6, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"get_Source", 3},
        {"get_WebMessageAsJson", 4},
        {"TryGetWebMessageAsString", 5},
    }},
    {"ICoreWebView2PermissionRequestedEventArgs", "973AE2EF-FF18-4894-8FB2-3C758F046810", 9, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"get_Uri", 3},
        {"get_PermissionKind", 4},
        {"get_IsUserInitiated", 5},
        {"get_State", 6},
        {"put_State", 7},
        {"GetDeferral", 8},
    }},
    {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler", "4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D", 4, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"Invoke", 3},
    }},
    {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler", "6C4819F3-C9B7-4260-8127-C9F5BDE7F68C", 4, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"Invoke", 3},
    }},
    {"ICoreWebView2WebMessageReceivedEventHandler", "57213F19-00E6-49FA-8E07-898EA01ECBD2", 4, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"Invoke", 3},
    }},
    {"ICoreWebView2PermissionRequestedEventHandler", "15E1C6A3-C72A-4DF3-91D7-D097FBEC6BFD", 4, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"Invoke", 3},
    }},
    {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler", "B99369F3-9B11-47B5-BC6F-8E7895FCEA17", 4, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"Invoke", 3},
    }},
    {"ICoreWebView2ExecuteScriptCompletedHandler", "49511172-CC67-4BCA-9923-137112F4C4CC", 4, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"Invoke", 3},
    }},
    {"ICoreWebView2EnvironmentOptions", "2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5", 11, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"get_AdditionalBrowserArguments", 3},
        {"put_AdditionalBrowserArguments", 4},
        {"get_Language", 5},
        {"put_Language", 6},
        {"get_TargetCompatibleBrowserVersion", 7},
        {"put_TargetCompatibleBrowserVersion", 8},
        {"get_AllowSingleSignOnUsingOSPrimaryAccount", 9},
        {"put_AllowSingleSignOnUsingOSPrimaryAccount", 10},
    }},
    {"ICoreWebView2Deferral", "C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0", 4, {
        {"QueryInterface", 0},
        {"AddRef", 1},
        {"Release", 2},
        {"Complete", 3},
    }},
};

// The test compares these rows with the slots computed from the declarations, not with the table
// above. A slot mistyped in one of the two lists therefore shows up as a failure in that list
// alone, while a wrong declaration fails in both. For example, if put_Bounds were declared one
// place too late it would report slot 7, against the 6 written here and the 6 in the table. A row
// whose interface or method is not declared fails as well.
inline const std::vector<CalledSlot> calledSlots = {
    {"ICoreWebView2Environment", "CreateCoreWebView2Controller", 3},
    {"ICoreWebView2Controller", "put_Bounds", 6},
    {"ICoreWebView2Controller", "MoveFocus", 12},
    {"ICoreWebView2Controller", "NotifyParentWindowPositionChanged", 23},
    {"ICoreWebView2Controller", "get_CoreWebView2", 25},
    {"ICoreWebView2", "get_Settings", 3},
    {"ICoreWebView2", "NavigateToString", 6},
    {"ICoreWebView2", "add_PermissionRequested", 23},
    {"ICoreWebView2", "AddScriptToExecuteOnDocumentCreated", 27},
    {"ICoreWebView2", "ExecuteScript", 29},
    {"ICoreWebView2", "PostWebMessageAsString", 33},
    {"ICoreWebView2", "add_WebMessageReceived", 34},
    {"ICoreWebView2Settings", "put_AreDevToolsEnabled", 12},
    {"ICoreWebView2Settings", "put_AreDefaultContextMenusEnabled", 14},
    {"ICoreWebView2WebMessageReceivedEventArgs", "TryGetWebMessageAsString", 5},
    {"ICoreWebView2PermissionRequestedEventArgs", "put_State", 7},
};

// Looked up by name, starting from the enumerators that abi_test.cpp lists. A row here that the
// test does not list is never read, which is why the last one can stand without a declaration. The
// other way round is strict: an enumerator listed in the test but absent here fails. The numbers
// restart at 0 for each enum, so the order of rows carries no meaning.
inline const std::vector<EnumValue> enumValues = {
    {"COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC", 0},
    {"COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT", 1},
    {"COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS", 2},
    {"COREWEBVIEW2_PERMISSION_STATE_DEFAULT", 0},
    {"COREWEBVIEW2_PERMISSION_STATE_ALLOW", 1},
    {"COREWEBVIEW2_PERMISSION_STATE_DENY", 2},
    {"COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION", 0},
    {"COREWEBVIEW2_PERMISSION_KIND_MICROPHONE", 1},
    {"COREWEBVIEW2_PERMISSION_KIND_CAMERA", 2},
    {"COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION", 3},
    {"COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS", 4},
    {"COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS", 5},
    {"COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ", 6},
    {"COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS", 7},
    {"COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE", 8},
    {"COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY", 9},
    {"COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS", 10},
    {"COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES", 11},
    {"COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT", 12},
    {"COREWEBVIEW2_PERMISSION_KIND_PERSISTENT_STORAGE", 13},  // prerelease only; not declared by the client
};

}  // namespace abi_facts
