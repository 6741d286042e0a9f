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

} // namespace tov
