#pragma once
// The page bridge: call messages that pages post, and the script that answers them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CallMessage {
    std::int64_t id = 0;
    std::string method;
    std::vector<std::string> params;  // each element as its raw JSON text
};

struct CallDecoding {
    bool valid = false;
    CallMessage message;  // meaningful when valid
    std::string error;    // the reader's description of the fault when not valid
};

// Decodes a call message: one JSON object (or null) with optional "id",
// "method" and "params", keys matched exactly first, then without regard to case.
CallDecoding decodeCallMessage(std::string_view json);

// "window._rpc[<id>].resolve(<resultJson>); window._rpc[<id>] = undefined"
std::string replyScript(std::int64_t id, std::string_view resultJson);
