/*
 * Turns a page's posted JSON text into a CallMessage and builds the script that answers it. The
 * decoder goes through the top object once with JsonReader, noting only where the value of each
 * wanted field begins and ends, and converts those spans after the whole text has passed. The
 * params view points into the caller's text, so that text must outlive the decoded message.
 * paramElements later splits the params view with a reader of its own.
 */
#include "client/bridge/bridge.h"

#include <charconv>
#include <utility>

#include "client/bridge/json_reader.h"

namespace {

enum class Field { none, id, method, params };

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A member whose key names one of the fields, as written or in another case.
struct Claim {
    Field field = Field::none;
    bool exact = false;
};

Claim claimOf(std::string_view key) {
    const std::pair<std::string_view, Field> names[] = {
        {"id", Field::id}, {"method", Field::method}, {"params", Field::params}};
    for (const auto& [name, field] : names) {
        if (key == name) return {field, true};
        if (equalsIgnoringAsciiCase(key, name)) return {field, false};
    }
    return {};
}

struct Candidate {
    bool present = false;
    JsonSpan value;
};

// A field takes the last member with its exact key; only when there is none,
// the last member whose key differs from it in letter case alone.
struct FieldValue {
    // In {"ID":1,"id":2,"Id":3} `exact` ends with the 2 and `other` with the 3, so 2 is chosen.
    Candidate exact;
    Candidate other;
    const Candidate& chosen() const { return exact.present ? exact : other; }
};

// An integer literal: no fraction and no exponent, within 64 signed bits.
bool readId(std::string_view number, std::int64_t& id) {
    // Without this test from_chars would store 1 for "1.5" before the end check refused it. 1e3 is
    // refused too, though its value is whole.
    if (number.find_first_of(".eE") != std::string_view::npos) return false;
    const auto [end, fault] = std::from_chars(number.data(), number.data() + number.size(), id);
    return fault == std::errc() && end == number.data() + number.size();
}

std::string_view textOf(std::string_view json, const JsonSpan& span) {
    return json.substr(span.begin, span.end - span.begin);
}

}  // namespace

CallDecoding decodeCallMessage(std::string_view json) {
    CallDecoding decoding;
    JsonReader reader(json);
    FieldValue id, method, params;

    // The whole text is read and checked before any field's type, so a
    // malformed text is always reported as such.
    JsonSpan message;
    if (reader.peek() == '{') {
        message.type = JsonType::object;
        message.begin = reader.offset();
        reader.beginObject();
        std::string key;
        // A false from nextMember means either the closing brace or a fault; readEnd below tells
        // them apart, as it fails after any earlier fault.
        for (bool first = true; reader.nextMember(key, first); first = false) {
            const Claim claim = claimOf(key);
            // Every value is checked where it stands, whatever its key.
            Candidate candidate;
            candidate.present = true;
            if (!reader.readValue(candidate.value, 1)) break;
            if (claim.field == Field::none) continue;
            FieldValue& field = claim.field == Field::id ? id : claim.field == Field::method ? method : params;
            (claim.exact ? field.exact : field.other) = candidate;
        }
    } else {
        reader.readValue(message);
    }
    if (!reader.readEnd()) {
        decoding.error = reader.error();
        return decoding;
    }

    CallMessage& call = decoding.message;
    bool typesFit = true;
    // readEnd has passed, so no error is recorded yet and the first type fault becomes the one
    // reported; typesFit then skips the later checks.
    if (message.type != JsonType::object && message.type != JsonType::null)
        typesFit = reader.fail("the call message must be an object or null", message.begin);

    const Candidate& idValue = id.chosen();
    // An exact null still counts as present, so {"id":null,"ID":5} leaves the id at 0.
    if (typesFit && idValue.present && idValue.value.type != JsonType::null) {
        if (idValue.value.type != JsonType::number || !readId(textOf(json, idValue.value), call.id))
            typesFit = reader.fail("\"id\" must be an integer in the signed 64-bit range", idValue.value.begin);
    }

    const Candidate& methodValue = method.chosen();
    if (typesFit && methodValue.present && methodValue.value.type != JsonType::null) {
        if (methodValue.value.type == JsonType::string) {
            // Escapes only shorten a string: its written length is room enough.
            const std::string_view written = textOf(json, methodValue.value);
            call.method.reserve(written.size());
            // The span includes its quotes and has passed the same scan once, so this second read
            // can't fail and its result is not tested.
            JsonReader(written).readString(call.method);
        } else {
            typesFit = reader.fail("\"method\" must be a string", methodValue.value.begin);
        }
    }

    const Candidate& paramsValue = params.chosen();
    if (typesFit && paramsValue.present && paramsValue.value.type != JsonType::null) {
        if (paramsValue.value.type == JsonType::array) {
            call.params = textOf(json, paramsValue.value);
        } else {
            typesFit = reader.fail("\"params\" must be an array", paramsValue.value.begin);
        }
    }

    decoding.valid = typesFit;
    if (!typesFit) {
        decoding.error = reader.error();
        decoding.message = {};
    }
    return decoding;
}

// "[1, [2,3]]" gives "1" and "[2,3]", without the space between. Empty input gives no elements,
// and a fault ends the list at the elements before it.
std::vector<std::string_view> paramElements(std::string_view params) {
    std::vector<std::string_view> elements;
    JsonReader reader(params);
    if (params.empty() || !reader.beginArray()) return elements;
    for (bool first = true; reader.nextElement(first); first = false) {
        JsonSpan element;
        if (!reader.readValue(element, 1)) break;
        elements.push_back(textOf(params, element));
    }
    return elements;
}

// resultJson goes into the script as written, so it must be one complete JSON value.
std::string replyScript(std::int64_t id, std::string_view resultJson) {
    const std::string number = std::to_string(id);
    std::string script;
    script.reserve(2 * number.size() + resultJson.size() + 48);
    script += "window._rpc[";
    script += number;
    script += "].resolve(";
    script += resultJson;
    script += "); window._rpc[";
    script += number;
    script += "] = undefined";
    return script;
}
