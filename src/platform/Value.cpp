#include "platform/Value.h"

#include <cmath>

namespace tov {

bool Value::isInteger() const {
    return type_ == Type::Number && std::isfinite(number_) && std::floor(number_) == number_;
}

const Value* Value::member(std::string_view name) const {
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

} // namespace tov
