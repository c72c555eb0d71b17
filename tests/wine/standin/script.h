#pragma once
// What a test asks of the stand-in, read once from the file named by
// KORVANE_STANDIN_SCRIPT. One instruction a line, "#" starts a comment:
//
//   create HRESULT                  result of the creating call (default 0)
//   environment HRESULT [MS]        environment completion and its delay (0, 30)
//   environment-after-failure       deliver the completion after a failing creating call too
//   environment-inside              deliver it inside the creating call
//   controller HRESULT [MS]         controller completion and its delay (0, 30)
//   fail CALL HRESULT               get_Settings, put_AreDevToolsEnabled, ... return HRESULT
//                                   (CreateCoreWebView2Controller: refused, no completion)
//   throw CALL N                    the N-th call of CALL (ExecuteScript, PostWebMessageAsString,
//                                   TryGetWebMessageAsString, put_State) throws std::bad_alloc
//                                   into the program, as running out of memory inside it would
//   at ANCHOR+MS ACTION [ARGUMENT]  a page event or window action, MS after the anchor:
//                                   start (the creating call), parent
//                                   (CreateCoreWebView2Controller), ready (controller
//                                   completion delivered), navigate (NavigateToString)
//                                   or burst (the last burst's end)
//
// Actions: message TEXT, message-big LENGTH, message-nonstring, permission KIND,
// resize W H, move X Y, minimize, restore, close, activate, activate-other, probe,
// focus (logs where the keyboard focus is), ncpress (a non-client press),
// modal MS, burst FILE (burst.cpp). TEXT uses the escapes of the log (\uXXXX, \n, \\).

#include <windows.h>

#include <map>
#include <string>
#include <vector>

struct TimedAction {
    std::string anchor;
    int delayMs = 0;
    std::string action;
    std::string argument;
};

struct Script {
    HRESULT createResult = S_OK;
    HRESULT environmentResult = S_OK;
    int environmentDelayMs = 30;
    bool environmentAfterFailure = false;
    bool environmentInside = false;
    HRESULT controllerResult = S_OK;
    int controllerDelayMs = 30;
    std::map<std::string, HRESULT> failures;
    std::map<std::string, int> throwAt;  // call -> which of its calls throws (1 is the first)
    std::vector<TimedAction> actions;

    HRESULT resultOf(const std::string& call) const {
        auto found = failures.find(call);
        return found == failures.end() ? S_OK : found->second;
    }
};

const Script& script();

// Logs one call of `call`; when the script makes this call of it throw, logs
// that and throws std::bad_alloc, which the program's frame above gets.
void logCallOrThrow(const std::string& call, const std::string& arguments);
