#include "client/bridge/page_message.h"

#include <cstring>

#include "client/bridge/json_reader.h"

PostedText readPostedText(std::string_view posted, std::string& decoded) {
    JsonReader reader(posted);
    JsonSpan literal;
    // The whole literal is checked (UTF-8, escapes, no control characters) before its text is used.
    if (!reader.readValue(literal) || literal.type != JsonType::string || reader.peek() != -1) return {};
    const std::string_view inside = posted.substr(literal.begin + 1, literal.end - literal.begin - 2);
    if (std::memchr(inside.data(), '\\', inside.size()) == nullptr) return {true, inside};
    // Escapes only shorten a string: its written length is room enough.
    decoded.clear();
    decoded.reserve(inside.size());
    JsonReader(posted.substr(literal.begin, literal.end - literal.begin)).readString(decoded);
    return {true, decoded};
}
