#include "client/window/bridge.h"

#include <charconv>
#include <utility>

#include "client/window/json_reader.h"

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
    // Written out: with the implicit constructor GCC clears the three fields'
    // records in one block store, a twentieth of a small message's decoding.
    Candidate() {}
    bool present = false;
    JsonSpan value;
    std::vector<std::string> elements;  // raw texts, when the value is an array given as "params"
};

// A field takes the last member with its exact key; only when there is none,
// the last member whose key differs from it in letter case alone.
struct FieldValue {
    Candidate exact;
    Candidate other;
    Candidate& chosen() { return exact.present ? exact : other; }
};

// The array of "params" at the reader's cursor, noting where each element stands.
void readElements(JsonReader& reader, Candidate& candidate) {
    candidate.value.type = JsonType::array;
    candidate.value.begin = reader.offset();
    if (!reader.beginArray(1)) return;
    candidate.elements.reserve(8);  // one allocation for the usual few params
    for (bool first = true; reader.nextElement(first); first = false) {
        JsonSpan element;
        if (!reader.readValue(element, 2)) return;
        candidate.elements.emplace_back(reader.text().substr(element.begin, element.end - element.begin));
    }
    candidate.value.end = reader.offset();
}

// An integer literal: no fraction and no exponent, within 64 signed bits.
bool readId(std::string_view number, std::int64_t& id) {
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
        for (bool first = true; reader.nextMember(key, first); first = false) {
            const Claim claim = claimOf(key);
            Candidate candidate;
            candidate.present = true;
            if (claim.field == Field::params && reader.peek() == '[') readElements(reader, candidate);
            else reader.readValue(candidate.value, 1);
            if (reader.failed()) break;
            if (claim.field == Field::none) continue;
            FieldValue& field = claim.field == Field::id ? id : claim.field == Field::method ? method : params;
            (claim.exact ? field.exact : field.other) = std::move(candidate);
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
    if (message.type != JsonType::object && message.type != JsonType::null)
        typesFit = reader.fail("the call message must be an object or null", message.begin);

    const Candidate& idValue = id.chosen();
    if (typesFit && idValue.present && idValue.value.type != JsonType::null) {
        if (idValue.value.type != JsonType::number || !readId(textOf(json, idValue.value), call.id))
            typesFit = reader.fail("\"id\" must be an integer in the signed 64-bit range", idValue.value.begin);
    }

    const Candidate& methodValue = method.chosen();
    if (typesFit && methodValue.present && methodValue.value.type != JsonType::null) {
        if (methodValue.value.type == JsonType::string)
            JsonReader(textOf(json, methodValue.value)).readString(call.method);
        else
            typesFit = reader.fail("\"method\" must be a string", methodValue.value.begin);
    }

    Candidate& paramsValue = params.chosen();
    if (typesFit && paramsValue.present && paramsValue.value.type != JsonType::null) {
        if (paramsValue.value.type == JsonType::array) {
            call.params = std::move(paramsValue.elements);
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
