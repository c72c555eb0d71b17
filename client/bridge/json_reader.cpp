/*
 * Checks JSON text in place and hands out decoded strings and value positions on request. One
 * position, at_, moves only forward, and a step that meets a fault records it in error_ and
 * returns false. Reading calls such as readValue and nextMember refuse to go on after that, so a
 * caller may run a series of them and test at the end. readValue skims a whole value with all its
 * nesting in one call, while beginObject, beginArray, nextMember and nextElement let the caller go
 * through a container item by item.
 */
#include "client/bridge/json_reader.h"

#include <cstdint>

#include "client/text/utf.h"

namespace {

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string hexByte(unsigned char byte) {
    constexpr char digits[] = "0123456789abcdef";
    return {'0', 'x', digits[byte >> 4], digits[byte & 15]};
}

// Printable ASCII is shown as itself, anything else as its byte value.
std::string describe(unsigned char byte) {
    if (byte >= 0x20 && byte < 0x7f) return std::string("character '") + char(byte) + "'";
    return "byte " + hexByte(byte);
}

// Length of the well-formed UTF-8 sequence at `at`, or 0 when there is none
// (overlong forms, encoded surrogates and values past U+10FFFF are not).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const Utf8Lead sequence = utf8Lead(static_cast<unsigned char>(text[at]));
    const std::size_t length = sequence.length;
    // Only the second byte's bounds depend on the lead byte, and they are what rules out overlong
    // forms and surrogates; later bytes take the plain 0x80 to 0xbf set in the loop.
    unsigned char low = sequence.low, high = sequence.high;  // bounds of the second byte
    if (length <= 1) return length;
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (byte < low || byte > high) return 0;
        low = 0x80, high = 0xbf;
    }
    return length;
}

void appendUtf8(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, writeUtf8(bytes, c));
}

// The four hex digits of a \u escape starting at `at`, or -1.
long hex4(std::string_view text, std::size_t at) {
    if (text.size() - at < 4) return -1;
    long value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int digit = hexValue(text[at + i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isHighSurrogate(long unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLowSurrogate(long unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

}  // namespace

// Keeps the first fault, since later ones may only follow from it. Returning false lets callers
// record a fault and return in one statement.
bool JsonReader::fail(std::string_view what, std::size_t offset) {
    if (error_.empty()) error_ = std::string(what) + " at offset " + std::to_string(offset);
    return false;
}

bool JsonReader::unexpected() {
    if (at_ >= text_.size()) return fail("unexpected end of input", text_.size());
    return fail("unexpected " + describe(static_cast<unsigned char>(text_[at_])), at_);
}

// Inline: called around every bracket and value, and a call each time doubled
// the time of deeply nested texts.
inline void JsonReader::skipWhiteSpace() {
    while (at_ < text_.size() && isWhiteSpace(text_[at_])) ++at_;
}

// The byte goes through unsigned char so that 0xff gives 255 and can't be taken for the -1 that
// marks the end.
int JsonReader::peek() {
    skipWhiteSpace();
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1;
}

// At the opening quote. Without `decoded` the string is only checked.
bool JsonReader::scanString(std::string* decoded) {
    ++at_;
    for (;;) {
        // Plain ASCII is gathered into a run and appended at once; quotes, escapes, control bytes
        // and non-ASCII end the run and are handled below.
        const std::size_t run = at_;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++at_;
        }
        if (decoded) decoded->append(text_.substr(run, at_ - run));
        if (at_ >= text_.size()) return unexpected();

        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c == '"') {
            ++at_;
            return true;
        }
        if (c < 0x20) return fail("control character " + hexByte(c) + " in a string", at_);
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(text_, at_);
            if (length == 0) return fail("invalid UTF-8 in a string", at_);
            if (decoded) decoded->append(text_.substr(at_, length));
            at_ += length;
            continue;
        }

        // An escape.
        const std::size_t escape = at_++;
        if (at_ >= text_.size()) return unexpected();
        const char kind = text_[at_++];
        char plain = 0;
        switch (kind) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': break;
            default:
                if (kind > 0x20 && kind < 0x7f) return fail(std::string("invalid escape '\\") + kind + "'", escape);
                return fail("invalid escape", escape);
        }
        if (kind != 'u') {
            if (decoded) *decoded += plain;
            continue;
        }
        const long unit = hex4(text_, at_);
        if (unit < 0) {
            if (text_.size() - at_ < 4) {
                for (; at_ < text_.size(); ++at_)
                    if (hexValue(text_[at_]) < 0) return fail("invalid \\u escape", escape);
                return unexpected();
            }
            return fail("invalid \\u escape", escape);
        }
        at_ += 4;
        // A check needs no character, so halves of pairs are not matched and a lone one passes; a
        // second escape is checked on its own turn.
        if (!decoded) continue;
        // A pair of escaped surrogates is one character; either half alone is
        // not a character at all.
        if (isHighSurrogate(unit) && text_.size() - at_ >= 6 && text_[at_] == '\\' && text_[at_ + 1] == 'u') {
            const long second = hex4(text_, at_ + 2);
            if (isLowSurrogate(second)) {
                at_ += 6;
                appendUtf8(*decoded, 0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(second) - 0xdc00));
                continue;
            }
        }
        appendUtf8(*decoded, isHighSurrogate(unit) || isLowSurrogate(unit) ? 0xfffd : char32_t(unit));
    }
}

// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool JsonReader::scanNumber() {
    auto digitHere = [this] { return at_ < text_.size() && isDigit(text_[at_]); };
    auto skipDigits = [this] {
        while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    };
    // Read without a bounds test: scanScalar calls this only with at_ on a minus sign or a digit.
    if (text_[at_] == '-') ++at_;
    if (!digitHere()) return unexpected();
    // A leading zero ends the integer part, so 012 is scanned as 0 and the code after it meets the
    // 1 where a comma, a closer or the end belongs.
    if (text_[at_] == '0') ++at_;
    else skipDigits();
    if (at_ < text_.size() && text_[at_] == '.') {
        ++at_;
        if (!digitHere()) return unexpected();
        skipDigits();
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
        ++at_;
        if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
        if (!digitHere()) return unexpected();
        skipDigits();
    }
    return true;
}

// at_ advances letter by letter, so the fault names the byte that differs: "nul]" is refused at
// the bracket, offset 3.
bool JsonReader::scanLiteral(std::string_view word) {
    for (char c : word) {
        if (at_ >= text_.size() || text_[at_] != c) return unexpected();
        ++at_;
    }
    return true;
}

bool JsonReader::scanScalar(JsonType& type) {
    if (at_ >= text_.size()) return unexpected();
    switch (text_[at_]) {
        case '"': type = JsonType::string; return scanString(nullptr);
        case 't': type = JsonType::boolean; return scanLiteral("true");
        case 'f': type = JsonType::boolean; return scanLiteral("false");
        case 'n': type = JsonType::null; return scanLiteral("null");
        default:
            if (text_[at_] != '-' && !isDigit(text_[at_])) return unexpected();
            type = JsonType::number;
            return scanNumber();
    }
}

// Goes through nested values in a loop with a fixed array in place of recursion, so stack use
// doesn't grow with the input. `depth` is the number of brackets the caller has already opened.
// For [1,{"a":2}] the level goes 1, 2, 1, 0, and the span ends at 11.
bool JsonReader::readValue(JsonSpan& value, int depth) {
    if (failed()) return false;
    skipWhiteSpace();
    value.begin = at_;
    // The brackets open inside this value, outermost first: true for an object.
    bool inObject[jsonMaxDepth];
    int level = 0;
    // A key, its colon and the white space around them, inside an object.
    auto memberKey = [this] {
        skipWhiteSpace();
        if (at_ >= text_.size() || text_[at_] != '"') return unexpected();
        if (!scanString(nullptr)) return false;
        skipWhiteSpace();
        if (at_ >= text_.size() || text_[at_] != ':') return unexpected();
        ++at_;
        return true;
    };

    for (;;) {
        // A value starts here.
        skipWhiteSpace();
        // 0 stands for the end of the text; a real zero byte takes the same path, and scanScalar
        // tells the two apart by at_.
        const char c = at_ < text_.size() ? text_[at_] : 0;
        if (c == '{' || c == '[') {
            // Also keeps level inside inObject, given a depth of zero or more. At depth 1 one
            // bracket fewer fits.
            if (depth + level >= jsonMaxDepth)
                return fail("nesting deeper than " + std::to_string(jsonMaxDepth), at_);
            const bool object = c == '{';
            if (level == 0) value.type = object ? JsonType::object : JsonType::array;
            inObject[level++] = object;
            ++at_;
            skipWhiteSpace();
            // Only here may a closer directly follow an opener's white space; after a comma a
            // value or key is required, so [1,] and {"a":1,} are refused.
            if (at_ < text_.size() && text_[at_] == (object ? '}' : ']')) {
                ++at_;
                --level;
            } else {
                // The key is consumed here, so the next turn starts at the member's value just as
                // it does at an array element.
                if (object && !memberKey()) return false;
                continue;
            }
        } else {
            JsonType type;
            if (!scanScalar(type)) return false;
            if (level == 0) value.type = type;
        }

        // A value has ended: close what ends with it, or go on to the next
        // element or member.
        for (;;) {
            if (level == 0) {
                value.end = at_;
                return true;
            }
            skipWhiteSpace();
            if (at_ >= text_.size()) return unexpected();
            const bool object = inObject[level - 1];
            if (text_[at_] == ',') {
                ++at_;
                if (object && !memberKey()) return false;
                break;
            }
            if (text_[at_] != (object ? '}' : ']')) return unexpected();
            ++at_;
            --level;
        }
    }
}

bool JsonReader::readString(std::string& decoded) {
    if (failed()) return false;
    // A fault inside the string leaves the part decoded so far in `decoded`.
    decoded.clear();
    if (peek() != '"') return unexpected();
    return scanString(&decoded);
}

bool JsonReader::open(char bracket, int depth) {
    if (failed()) return false;
    if (peek() != bracket) return unexpected();
    if (depth >= jsonMaxDepth) return fail("nesting deeper than " + std::to_string(jsonMaxDepth), at_);
    ++at_;
    return true;
}

bool JsonReader::beginObject(int depth) { return open('{', depth); }
bool JsonReader::beginArray(int depth) { return open('[', depth); }

// False means the closer was consumed or a fault was recorded. True promises no item: for "[1,]"
// it comes after the comma, and the read that follows refuses the bracket.
bool JsonReader::nextItem(char closer, bool first) {
    if (failed()) return false;
    const int c = peek();
    if (c == closer) {
        ++at_;
        return false;
    }
    if (!first) {
        if (c != ',') return unexpected();
        ++at_;
    }
    return true;
}

// Stops just past the colon, so the caller must read the value before asking for the next member.
bool JsonReader::nextMember(std::string& key, bool first) {
    if (!nextItem('}', first)) return false;
    if (!readString(key)) return false;
    if (peek() != ':') return unexpected();
    ++at_;
    return true;
}

bool JsonReader::nextElement(bool first) { return nextItem(']', first); }

bool JsonReader::readEnd() {
    if (failed()) return false;
    if (peek() != -1) return unexpected();
    return true;
}

// Both calls are needed: readValue alone would accept "1 2", stopping after the 1. `error` may be
// null and is left untouched for valid text.
bool validateJson(std::string_view text, std::string* error) {
    JsonReader reader(text);
    JsonSpan value;
    const bool valid = reader.readValue(value) && reader.readEnd();
    if (!valid && error) *error = reader.error();
    return valid;
}
