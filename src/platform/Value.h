#pragma once
// A parsed data value (the field values of scene and template files), independent of the JSON
// library so that component registrations need not include it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tov {

class Value {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Value() = default;
    static Value boolean(bool b) { Value v; v.type_ = Type::Bool; v.bool_ = b; return v; }
    static Value number(double d) { Value v; v.type_ = Type::Number; v.number_ = d; return v; }
    static Value string(std::string s) { Value v; v.type_ = Type::String; v.string_ = std::move(s); return v; }
    static Value array(std::vector<Value> items = {}) { Value v; v.type_ = Type::Array; v.array_ = std::move(items); return v; }
    static Value object(std::vector<std::pair<std::string, Value>> members = {}) {
        Value v; v.type_ = Type::Object; v.object_ = std::move(members); return v;
    }

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }
    /// A number without a fractional part.
    bool isInteger() const;

    bool asBool() const { return bool_; }
    double asNumber() const { return number_; }
    const std::string& asString() const { return string_; }
    const std::vector<Value>& items() const { return array_; }
    const std::vector<std::pair<std::string, Value>>& members() const { return object_; }
    /// Member of an object value, or nullptr.
    const Value* member(std::string_view name) const;

    /// "null", "a boolean", "a number", "a string", "an array", "an object".
    static const char* typeName(Type t);
    const char* typeName() const { return typeName(type_); }

    /// Same type and same contents (numbers compare as doubles, object members in order).
    friend bool operator==(const Value& a, const Value& b);

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0.0;
    std::string string_;
    std::vector<Value> array_;
    std::vector<std::pair<std::string, Value>> object_;
};

/// Appends every string in `v` (itself, or inside its arrays and objects, at any depth) to `out`.
void collectStrings(const Value& v, std::vector<std::string>& out);

/// Where JSON text nests deeper than allowed, found by scanning the text before any parser sees it
/// (so neither the parser nor anything walking its result recurses past the limit).
struct NestingProblem {
    std::size_t line = 0;  // 1-based, of the first bracket past the limit
    int limit = 0;
    /// "nested deeper than 128 levels (line 7)".
    std::string message() const;
};

/// Scans JSON text for brackets ([ and {) nested deeper than `maxDepth`. Strings and comments are
/// skipped, so brackets inside them do not count. Nothing when the text stays within the limit.
std::optional<NestingProblem> findDeepNesting(std::string_view text, int maxDepth);

} // namespace tov
