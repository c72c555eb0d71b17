#pragma once
// A strict JSON reader (RFC 8259) over UTF-8 text, for texts that pages send.
//
// It never recurses: nesting is tracked on a fixed stack, so any text is read
// in time linear in its size, and arrays and objects nested deeper than
// jsonMaxDepth are refused with a fault rather than exhausting memory or the
// call stack. Strings must be valid UTF-8 without control characters; numbers
// are checked for their form only, whatever their size.
//
// A fault is described as "<what> at offset <byte offset>", for example
// "unexpected character 'x' at offset 12" or "unexpected end of input at offset 0".

#include <cstddef>
#include <string>
#include <string_view>

// Most arrays and objects one text may hold inside one another; the outermost
// counts as the first level. Far beyond what pages send, small enough for a
// fixed stack.
inline constexpr int jsonMaxDepth = 1000;

enum class JsonType { null, boolean, number, string, array, object };

// Where a value stands in the text: its first byte and one past its last.
struct JsonSpan {
    JsonType type = JsonType::null;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A cursor over one text. Each read skips white space first, then reads and
// checks what it names; on a fault it returns false and keeps the first
// fault's description in error(), and later reads fail at once.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }
    std::size_t offset() const { return at_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // The next byte after white space, or -1 at the end of the text.
    int peek();

    // One whole value of any type, checked to its end. `depth` is the number
    // of arrays and objects already open around it.
    bool readValue(JsonSpan& value, int depth = 0);

    // A string, its escapes resolved; an escaped surrogate that is not part
    // of a pair becomes U+FFFD.
    bool readString(std::string& decoded);

    // Stepping through an object or array, for readers that pick values out:
    // begin reads the opening bracket; then, with first true on the first call
    // only, next returns true with the next member's key read (and its ':') or
    // with the next element ready to read, and false at the closing bracket
    // (which it reads) or on a fault.
    bool beginObject(int depth = 0);
    bool nextMember(std::string& key, bool first);
    bool beginArray(int depth = 0);
    bool nextElement(bool first);

    // Only white space up to the end of the text.
    bool readEnd();

    // Records a fault found by the caller, such as a value of the wrong type.
    bool fail(std::string_view what, std::size_t offset);

private:
    void skipWhiteSpace();
    bool unexpected();
    bool scanString(std::string* decoded);
    bool scanNumber();
    bool scanLiteral(std::string_view word);
    bool scanScalar(JsonType& type);
    bool open(char bracket, int depth);
    // Past the closer (false) or, after the first item, past a comma (true).
    bool nextItem(char closer, bool first);

    std::string_view text_;
    std::size_t at_ = 0;
    std::string error_;
};

// True when the text is exactly one JSON value with only JSON white space
// around it; otherwise false, with the fault's description in `error` when given.
bool validateJson(std::string_view text, std::string* error = nullptr);
