/*
 * Answers questions about a parsed value tree and checks raw JSON text for excessive nesting.
 * Comparison and string collection recurse once per level of the tree, so the text scan, which
 * uses a counter instead of recursion, is meant to run before parsing and bound that depth.
 */
#include "platform/Value.h"

#include <cmath>

namespace tov {

bool Value::isInteger() const {
    // Infinity equals its own floor, so it needs the finite check. 3.0 passes and 3.5 does not;
    // 1e300 passes too, so the result says nothing about fitting an int.
    return type_ == Type::Number && std::isfinite(number_) && std::floor(number_) == number_;
}

const Value* Value::member(std::string_view name) const {
    // With duplicate names the first member wins.
    for (auto& [k, v] : object_)
        if (k == name) return &v;
    return nullptr;
}

const char* Value::typeName(Type t) {
    switch (t) {
    case Type::Null: return "null";
    case Type::Bool: return "a boolean";
    case Type::Number: return "a number";
    case Type::String: return "a string";
    case Type::Array: return "an array";
    case Type::Object: return "an object";
    }
    return "?";
}

bool operator==(const Value& a, const Value& b) {
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
    case Value::Type::Null: return true;
    case Value::Type::Bool: return a.bool_ == b.bool_;
    case Value::Type::Number: return a.number_ == b.number_;
    case Value::Type::String: return a.string_ == b.string_;
    case Value::Type::Array: return a.array_ == b.array_;
    case Value::Type::Object: return a.object_ == b.object_;
    }
    return false;
}

std::string NestingProblem::message() const {
    return "nested deeper than " + std::to_string(limit) + " levels (line " + std::to_string(line) + ")";
}

std::optional<NestingProblem> findDeepNesting(std::string_view text, int maxDepth) {
    int depth = 0;
    std::size_t line = 1;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            // A string runs to the next quote that no backslash escapes.
            for (++i; i < n && text[i] != '"'; ++i) {
                // Skips the escaped character, so an escaped quote does not end the string.
                if (text[i] == '\\') ++i;
                else if (text[i] == '\n') ++line;
            }
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
            --i;  // the newline is counted above
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            for (i += 2; i < n && !(text[i] == '*' && i + 1 < n && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') ++line;
            // Moves from the closing star to its slash, which the outer loop then steps over.
            ++i;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[]]" passes and the third bracket of "[[[" is reported.
            if (++depth > maxDepth) return NestingProblem{line, maxDepth};
        } else if (c == ']' || c == '}') {
            // Stray closing brackets must not take the depth below 0, or later nesting could
            // exceed the limit unnoticed.
            if (depth > 0) --depth;
        }
    }
    return std::nullopt;
}

// Goes depth first in stored order; member names are not collected, only values.
void collectStrings(const Value& v, std::vector<std::string>& out) {
    if (v.isString()) out.push_back(v.asString());
    else if (v.isArray())
        for (const Value& item : v.items()) collectStrings(item, out);
    else if (v.isObject())
        for (const auto& [key, item] : v.members()) collectStrings(item, out);
}

} // namespace tov
