#pragma once
// A small reader for JSON documents from the web host: object members, arrays and values as
// text. Parsing copies the document into plain values, so nothing here outlives the text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tov {

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    /// Documents nested deeper than this are refused.
    static constexpr int MAX_DEPTH = 64;

    /// Reads a whole UTF-8 document; nothing (and `error` set, when given) if it is not JSON.
    static std::optional<JsonValue> parse(std::string_view text, std::string* error = nullptr);

    JsonValue() = default;

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isString() const { return kind_ == Kind::String; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    /// The member `key` of an object; nullptr when this is no object or has no such member.
    const JsonValue* member(std::string_view key) const;
    /// Elements of an array (empty for anything else).
    const std::vector<JsonValue>& items() const { return items_; }
    /// Members of an object in document order (empty for anything else).
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }
    std::size_t size() const { return isArray() ? items_.size() : members_.size(); }

    /// A value as text: a string's content, a number as written in its shortest form (integers
    /// without a fraction), "true"/"false", "null"; empty for arrays and objects.
    const std::string& text() const { return text_; }

private:
    friend struct JsonBuilder;
    Kind kind_ = Kind::Null;
    std::string text_ = "null";
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

} // namespace tov
