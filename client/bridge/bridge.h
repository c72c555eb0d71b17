#pragma once
// The page bridge: call messages that pages post, and the script that answers them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CallMessage {
    std::int64_t id = 0;
    std::string method;
    // The "params" array as written, brackets included, or empty when absent
    // or null: checked, but a view into the decoded text rather than a copy,
    // so a page's message costs no memory per element. Valid while that text is.
    std::string_view params;
};

struct CallDecoding {
    bool valid = false;
    CallMessage message;  // meaningful when valid
    std::string error;    // the reader's description of the fault when not valid
};

// Decodes a call message: one JSON object (or null) with optional "id",
// "method" and "params", keys matched exactly first, then without regard to case.
// Besides the method's text it allocates nothing that grows with the message.
CallDecoding decodeCallMessage(std::string_view json);

// The elements of a decoded "params" array, each as its raw JSON text (views
// into the same text).
std::vector<std::string_view> paramElements(std::string_view params);

// "window._rpc[<id>].resolve(<resultJson>); window._rpc[<id>] = undefined"
std::string replyScript(std::int64_t id, std::string_view resultJson);
