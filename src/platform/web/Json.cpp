#include "platform/web/Json.h"

#include "platform/Value.h"

#include <nlohmann/json.hpp>

namespace tov {

// Members keep the order they have in the document.
using Document = nlohmann::ordered_json;

struct JsonBuilder {
    /// Copies `j` into `out`; false when the document nests deeper than MAX_DEPTH.
    static bool build(const Document& j, int depth, JsonValue& out) {
        if (depth > JsonValue::MAX_DEPTH) return false;
        using K = JsonValue::Kind;
        switch (j.type()) {
        case Document::value_t::null:
            out.kind_ = K::Null;
            out.text_ = "null";
            return true;
        case Document::value_t::boolean:
            out.kind_ = K::Bool;
            out.text_ = j.get<bool>() ? "true" : "false";
            return true;
        case Document::value_t::number_integer:
            out.kind_ = K::Number;
            out.text_ = std::to_string(j.get<std::int64_t>());
            return true;
        case Document::value_t::number_unsigned:
            out.kind_ = K::Number;
            out.text_ = std::to_string(j.get<std::uint64_t>());
            return true;
        case Document::value_t::number_float:
            out.kind_ = K::Number;
            out.text_ = j.dump();  // shortest form that reads back the same, always with a fraction or exponent
            return true;
        case Document::value_t::string:
            out.kind_ = K::String;
            out.text_ = j.get_ref<const std::string&>();
            return true;
        case Document::value_t::array:
            out.kind_ = K::Array;
            out.text_.clear();
            out.items_.reserve(j.size());
            for (const auto& item : j) {
                out.items_.emplace_back();
                if (!build(item, depth + 1, out.items_.back())) return false;
            }
            return true;
        case Document::value_t::object:
            out.kind_ = K::Object;
            out.text_.clear();
            out.members_.reserve(j.size());
            for (auto it = j.begin(); it != j.end(); ++it) {
                out.members_.emplace_back(it.key(), JsonValue{});
                if (!build(it.value(), depth + 1, out.members_.back().second)) return false;
            }
            return true;
        default:  // binary values and the parser's discarded marker never come out of text
            return false;
        }
    }
};

std::optional<JsonValue> JsonValue::parse(std::string_view text, std::string* error) {
    // Refused on the text already, so that no deep document is ever built in memory.
    if (auto deep = findDeepNesting(text, MAX_DEPTH + 1)) {
        if (error) *error = "the document nests deeper than " + std::to_string(MAX_DEPTH) + " levels";
        return std::nullopt;
    }
    Document j;
    try {
        j = Document::parse(text.begin(), text.end());
    } catch (const Document::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    JsonValue value;
    if (!JsonBuilder::build(j, 0, value)) {
        if (error) *error = "the document nests deeper than " + std::to_string(MAX_DEPTH) + " levels";
        return std::nullopt;
    }
    return value;
}

const JsonValue* JsonValue::member(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (const auto& [name, value] : members_)
        if (name == key) return &value;
    return nullptr;
}

} // namespace tov
