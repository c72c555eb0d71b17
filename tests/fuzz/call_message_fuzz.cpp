// libFuzzer target for the page bridge: any bytes go through decodeCallMessage,
// directly and as a page would send them (through UTF-16), and what comes out
// is checked against properties that hold for every input. A broken property
// aborts, which the fuzzer reports as a crash with the input saved.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/text/utf.h"
#include "client/bridge/bridge.h"
#include "client/bridge/json_reader.h"

namespace {

// Tests with a plain branch instead of assert, so the properties are still checked in builds that
// define NDEBUG.
void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Takes text as UTF-8 when a trip through UTF-16 gives back the same bytes, so the answer rests on
// the converters themselves.
bool isUtf8(std::string_view text) { return utf16ToUtf8(utf8ToUtf16(text)) == text; }

void checkDecoding(std::string_view text) {
    const CallDecoding decoded = decodeCallMessage(text);
    std::string jsonError;
    const bool json = validateJson(text, &jsonError);
    if (!decoded.valid) {
        // "<what> at offset <n>", n within the text.
        const std::size_t at = decoded.error.rfind(" at offset ");
        require(at != std::string::npos && at > 0, "a refusal names its fault and offset");
        // The marker " at offset " is 11 characters long, so "x at offset 12" leaves "12".
        const std::string offset = decoded.error.substr(at + 11);
        // Must come before std::stoull, which throws when the string does not start with a number.
        require(!offset.empty() && offset.find_first_not_of("0123456789") == std::string::npos, "offset is a number");
        // An offset equal to the size is allowed: it points at the end, where a text that stops
        // too early goes wrong.
        require(std::stoull(offset) <= text.size(), "offset within the text");
        // Well-formed JSON can still be refused for not being a call, so the two error texts are
        // compared only when validateJson fails as well.
        if (!json) require(decoded.error == jsonError, "a malformed text is refused for the reader's fault");
        return;
    }

    require(json, "a valid call message is valid JSON");
    require(decoded.error.empty(), "no error for a valid call");
    require(isUtf8(decoded.message.method), "the method is UTF-8");
    const std::string_view params = decoded.message.params;
    // Empty params are exempt, since an empty view need not point into the text. Otherwise both
    // ends must lie inside it, which a view of a temporary copy would break.
    require(params.empty() || (params.data() >= text.data() && params.data() + params.size() <= text.data() + text.size()),
            "the params are a view into the text");
    require(params.empty() || (params.front() == '[' && params.back() == ']' && validateJson(params)),
            "the params are one JSON array");
    for (std::string_view param : paramElements(params)) {
        require(validateJson(param), "each param is one JSON value");
        require(param.data() >= params.data() && param.data() + param.size() <= params.data() + params.size(),
                "each param is part of the array");
        // The four JSON white space characters are the space and three control characters below
        // it, so one comparison at each end is enough.
        require(!param.empty() && param.front() > ' ' && param.back() > ' ', "params carry no white space around them");
    }

    // A 64-bit number takes at most 20 characters with its sign, so 32 bytes leave room for the
    // terminator.
    char number[32];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(decoded.message.id));
    const std::string expected =
        std::string("window._rpc[") + number + "].resolve(null); window._rpc[" + number + "] = undefined";
    require(replyScript(decoded.message.id, "null") == expected, "reply script for the id");
}

void checkConversions(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // UTF-8 in: the result converts back to UTF-8 and round-trips from there on.
    const std::u16string wide = utf8ToUtf16(bytes);
    // One ASCII byte gives one unit and a four-byte sequence gives two, so more units than bytes
    // would mean that something was added.
    require(wide.size() <= bytes.size(), "no more UTF-16 units than bytes");
    const std::string narrow = utf16ToUtf8(wide);
    require(utf8ToUtf16(narrow) == wide, "UTF-16 from UTF-8 round-trips");
    require(isUtf8(narrow), "converted text is UTF-8");
    require(!isUtf8(bytes) || narrow == bytes, "valid UTF-8 is kept as it is");

    // The same bytes as UTF-16 units, as a page's message would arrive.
    std::u16string units(size / 2, u'\0');
    // Joins two bytes with the low one first, so 3d d8 becomes 0xd83d. An odd last byte is left
    // out by size / 2.
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    const std::string fromUnits = utf16ToUtf8(units);
    require(isUtf8(fromUnits), "UTF-8 from any UTF-16");
    const std::u16string back = utf8ToUtf16(fromUnits);
    // Walks back in step with units: a pair takes two places in both, and a lone surrogate takes
    // one place in both.
    std::size_t j = 0;
    for (std::size_t i = 0; i < units.size(); ++i, ++j) {
        const char16_t unit = units[i];
        const bool high = unit >= 0xd800 && unit <= 0xdbff;
        const bool low = unit >= 0xdc00 && unit <= 0xdfff;
        require(j < back.size(), "no unit lost");
        if (high && i + 1 < units.size() && units[i + 1] >= 0xdc00 && units[i + 1] <= 0xdfff) {
            require(j + 1 < back.size() && back[j] == unit && back[j + 1] == units[i + 1], "pairs are kept");
            // Steps over the low half, which the next turn would otherwise judge as a lone
            // surrogate.
            ++i;
            ++j;
        } else {
            require(back[j] == (high || low ? 0xfffd : unit), "lone surrogates become U+FFFD, the rest stays");
        }
    }
    require(j == back.size(), "nothing added");
    checkDecoding(fromUnits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The raw bytes go in first, so that malformed UTF-8 reaches the decoder; on the way through
    // UTF-16 it would have been replaced.
    checkDecoding(std::string_view(reinterpret_cast<const char*>(data), size));
    checkConversions(data, size);
    return 0;
}
