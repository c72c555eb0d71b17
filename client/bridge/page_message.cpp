#include "client/bridge/page_message.h"

#include "client/bridge/json_reader.h"

PostedMessage readPostedMessage(const std::optional<std::string>& posted) {
    if (posted) {
        JsonReader reader(*posted);
        std::string text;
        if (reader.readString(text) && reader.peek() == -1) return {std::move(text), *posted};
    }
    return {{}, "\"\""};
}
