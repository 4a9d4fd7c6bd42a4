#pragma once
// JSON from a pack or from the journal, read as hostile text: its size and nesting bounded
// before it is parsed, then read field by field, each refusal with its reason
// ("'texture' must be a whole number from 0 to 1048576"). The readers of the manifest and of
// the journal prefix what they were reading.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "mods/TextureHash.h"

namespace packs {

using TJson = nlohmann::json;
using TOrderedJson = nlohmann::ordered_json;

// Why a JSON text was refused.
class EJsonProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The parsed text; raises EJsonProblem when it is larger than maxBytes, nested deeper than
// MaxJsonDepth, not valid JSON, or not an object.
TJson ParseJsonObject(std::string_view text, int64_t maxBytes);

// Fields of an object; each raises EJsonProblem naming the key when the field is missing (and
// required) or of another type or range.
const TJson& ArrayField(const TJson& object, const char* key, size_t maxItems);
int64_t IntegerField(const TJson& object, const char* key, int64_t min, int64_t max);
// A string of at most maxBytes; control bytes are refused, but for line feeds and tabs when
// multiline is true. A missing optional field gives "".
std::string StringField(const TJson& object, const char* key, size_t maxBytes, bool required,
                        bool multiline = false);
TSha256 HashField(const TJson& object, const char* key);

// JSON text of a document, two blanks an indent.
std::string JsonText(const TOrderedJson& document);

} // namespace packs
