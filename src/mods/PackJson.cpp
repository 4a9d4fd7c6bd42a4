/*
 * Turns untrusted JSON text into checked C++ values for code that must refuse bad input with a
 * readable reason. ParseJsonObject guards size and depth, then builds the document; the field
 * readers look up one key each through Field and check its type and bounds. A failed check throws
 * EJsonProblem, and the parser's own exceptions are converted to it, so a caller reading text
 * needs one catch.
 */
#include "mods/PackJson.h"

#include "mods/PackFormat.h"

namespace packs {

namespace {
// The deepest nesting of arrays and objects in text, counted without parsing, so that a text of
// millions of brackets is refused before the parser builds anything of it.
int NestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    // Brackets inside strings don't nest, so quotes are tracked, and a backslash hides the next
    // character: in "a\"[" the escaped quote doesn't end the string. {"a":[1]} gives 2. Unmatched
    // closers may take depth below zero, but the parser stops at such a closer anyway.
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > MaxJsonDepth) {
                return deepest;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string ParseMessage(const nlohmann::json::exception& error) {
    std::string message = error.what();
    if (const size_t end = message.find("] ");
        message.starts_with("[json.") && end != message.npos) {
        message.erase(0, end + 2);
    }
    return message;
}

std::string Quoted(const char* key) {
    return std::string("'") + key + "'";
}

// The reference points into object, so the document must outlive it; the same holds for
// ArrayField.
const TJson& Field(const TJson& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        throw EJsonProblem(Quoted(key) + " is missing");
    }
    return *it;
}
} // namespace

TJson ParseJsonObject(std::string_view text, int64_t maxBytes) {
    if (static_cast<int64_t>(text.size()) > maxBytes) {
        throw EJsonProblem("larger than " + std::to_string(maxBytes) + " bytes");
    }
    // Must stay ahead of the parse, which would otherwise build the nested values first.
    if (NestingDepth(text) > MaxJsonDepth) {
        throw EJsonProblem("nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
    }
    TJson document;
    try {
        document = TJson::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw EJsonProblem("not valid JSON (" + ParseMessage(e) + ")");
    }
    if (!document.is_object()) {
        throw EJsonProblem("not a JSON object");
    }
    return document;
}

const TJson& ArrayField(const TJson& object, const char* key, size_t maxItems) {
    const TJson& field = Field(object, key);
    if (!field.is_array()) {
        throw EJsonProblem(Quoted(key) + " must be a list");
    }
    if (field.size() > maxItems) {
        throw EJsonProblem(Quoted(key) + " holds more than " + std::to_string(maxItems) + " items");
    }
    return field;
}

int64_t IntegerField(const TJson& object, const char* key, int64_t min, int64_t max) {
    const TJson& field = Field(object, key);
    int64_t value = 0;
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so this test comes first. Values that can't be accepted become max + 1 or min - 1 and
    // fail the range check below: with 1 to 100, 200 becomes 101 and 2.0, a float, becomes 0.
    // Callers need a max from 0 to below INT64_MAX and a min above INT64_MIN.
    if (field.is_number_unsigned()) {
        const auto unsignedValue = field.get<uint64_t>();
        value = unsignedValue > static_cast<uint64_t>(max) ? max + 1
                                                           : static_cast<int64_t>(unsignedValue);
    } else if (field.is_number_integer()) {
        value = field.get<int64_t>();
    } else {
        value = min - 1;
    }
    if (value < min || value > max) {
        throw EJsonProblem(Quoted(key) + " must be a whole number from " + std::to_string(min) +
                           " to " + std::to_string(max));
    }
    return value;
}

std::string StringField(const TJson& object, const char* key, size_t maxBytes, bool required,
                        bool multiline) {
    // Only a missing key counts as absent; an optional field present as null is refused as not a
    // text.
    const auto it = object.find(key);
    if (it == object.end() && !required) {
        return {};
    }
    const TJson& field = Field(object, key);
    if (!field.is_string()) {
        throw EJsonProblem(Quoted(key) + " must be a text");
    }
    const std::string& text = field.get_ref<const std::string&>();
    if (text.size() > maxBytes) {
        throw EJsonProblem(Quoted(key) + " is longer than " + std::to_string(maxBytes) + " bytes");
    }
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        const bool allowed = multiline && (c == '\n' || c == '\t');
        if ((byte < 0x20 || byte == 0x7F) && !allowed) {
            throw EJsonProblem(Quoted(key) + " holds a control character");
        }
    }
    return text;
}

TSha256 HashField(const TJson& object, const char* key) {
    const TJson& field = Field(object, key);
    // A value of another type and a string that FromHex rejects both fall through to the same
    // refusal.
    if (field.is_string()) {
        if (const auto hash = TSha256::FromHex(field.get_ref<const std::string&>())) {
            return *hash;
        }
    }
    throw EJsonProblem(Quoted(key) + " must be a SHA-256 digest of 64 hexadecimal digits");
}

// Keys keep their insertion order. dump throws type_error for strings that aren't UTF-8, which
// callers must handle.
std::string JsonText(const TOrderedJson& document) {
    return document.dump(2) + "\n";
}

} // namespace packs
