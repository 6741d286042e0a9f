#pragma once
// The component registry: every component class registers by name with a short description, its
// fields (settable from scene and template files) and its operations (reachable from buttons,
// animation events and timed calls by name). A new component is one class plus one registration:
//
//   TOV_COMPONENT(Spin, "turns its object at a constant rate")
//       .field("speed", &Spin::speed, "degrees per second about the local y axis")
//       .method("reverse", &Spin::reverse);

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace tov {

/// RGBA colour, each channel 0..1.
struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    friend bool operator==(const Color&, const Color&) = default;
};

/// A template (prefab) by name: the file assets/templates/<name>.json.
struct Template {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
};

/// Creates an instance of a template in the current scene, under `parent` if given. Returns its
/// root, or nullptr (with the error logged) when the template cannot be loaded.
GameObject* instantiate(const Template& t, Transform* parent = nullptr);
GameObject* instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);

/// What a field reader needs from the file being loaded.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    /// The object at `path` ("Root/Child/Grandchild") in the file being loaded; nullptr + error.
    virtual GameObject* resolveObject(std::string_view path, std::string& error) = 0;
    /// Whether a template of that name can be loaded; false + error.
    virtual bool templateExists(std::string_view name, std::string& error) = 0;
};

/// Optional names for the values of an enumeration used as a field.
template <class E>
struct EnumNames {
    static constexpr std::pair<const char*, int>* values = nullptr;
    static constexpr int count = 0;
};

/// How a field type is read from a file value. Each returns an error text, empty when it worked.
template <class T, class Enable = void>
struct FieldCodec;

template <> struct FieldCodec<bool> {
    static constexpr const char* typeName = "bool";
    static std::string read(const Value& v, FieldContext&, bool& out);
};
template <> struct FieldCodec<int> {
    static constexpr const char* typeName = "int";
    static std::string read(const Value& v, FieldContext&, int& out);
};
template <> struct FieldCodec<float> {
    static constexpr const char* typeName = "float";
    static std::string read(const Value& v, FieldContext&, float& out);
};
template <> struct FieldCodec<double> {
    static constexpr const char* typeName = "double";
    static std::string read(const Value& v, FieldContext&, double& out);
};
template <> struct FieldCodec<std::string> {
    static constexpr const char* typeName = "string";
    static std::string read(const Value& v, FieldContext&, std::string& out);
};
template <> struct FieldCodec<Vec2> {
    static constexpr const char* typeName = "vec2";
    static std::string read(const Value& v, FieldContext&, Vec2& out);
};
template <> struct FieldCodec<Vec3> {
    static constexpr const char* typeName = "vec3";
    static std::string read(const Value& v, FieldContext&, Vec3& out);
};
template <> struct FieldCodec<Quat> {
    static constexpr const char* typeName = "quat ([x, y, z, w] or {\"euler\": [x, y, z]})";
    static std::string read(const Value& v, FieldContext&, Quat& out);
};
template <> struct FieldCodec<Color> {
    static constexpr const char* typeName = "color ([r, g, b(, a)] or \"#rrggbb(aa)\")";
    static std::string read(const Value& v, FieldContext&, Color& out);
};
template <> struct FieldCodec<Bounds> {
    static constexpr const char* typeName = "bounds ({\"center\": [...], \"extents\": [...]})";
    static std::string read(const Value& v, FieldContext&, Bounds& out);
};
template <> struct FieldCodec<Value> {
    static constexpr const char* typeName = "any";
    static std::string read(const Value& v, FieldContext&, Value& out) { out = v; return {}; }
};
template <> struct FieldCodec<Template> {
    static constexpr const char* typeName = "template";
    static std::string read(const Value& v, FieldContext& ctx, Template& out);
};
template <> struct FieldCodec<Ref<GameObject>> {
    static constexpr const char* typeName = "object";
    static std::string read(const Value& v, FieldContext& ctx, Ref<GameObject>& out);
};

/// A component reference is the path of the object that carries it.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* typeName = "component";
    static std::string read(const Value& v, FieldContext& ctx, Ref<T>& out) {
        Ref<GameObject> go;
        std::string err = FieldCodec<Ref<GameObject>>::read(v, ctx, go);
        if (!err.empty()) return err;
        if (!go) {
            out.reset();
            return {};
        }
        T* c = go->getComponent<T>();
        if (!c) return "object '" + v.asString() + "' has no component of the required type";
        out.reset(c);
        return {};
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* typeName = "enum";
    static std::string read(const Value& v, FieldContext&, E& out) {
        if (v.isInteger()) {
            out = static_cast<E>(static_cast<int>(v.asNumber()));
            return {};
        }
        if (v.isString()) {
            for (int i = 0; i < EnumNames<E>::count; ++i)
                if (v.asString() == EnumNames<E>::values[i].first) {
                    out = static_cast<E>(EnumNames<E>::values[i].second);
                    return {};
                }
            return "'" + v.asString() + "' is not a value of this enumeration";
        }
        return std::string("expected an enumeration value, got ") + v.typeName();
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* typeName = "list";
    static std::string read(const Value& v, FieldContext& ctx, std::vector<T>& out) {
        if (!v.isArray()) return std::string("expected an array, got ") + v.typeName();
        std::vector<T> items;
        items.reserve(v.items().size());
        for (size_t i = 0; i < v.items().size(); ++i) {
            T item{};
            std::string err = FieldCodec<T>::read(v.items()[i], ctx, item);
            if (!err.empty()) return "element " + std::to_string(i) + ": " + err;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return {};
    }
};

/// An argument kind of an operation callable from data (button actions, timed calls by name).
enum class MethodArg { None, Int, Float, String, Bool };

/// One entry of a click or event action list: call `method` of the `component` class on the
/// `target` object, with `argument` when the operation takes one. An operation with an argument
/// and no "arg" in the file gets the event's own value (the text of an input field, say).
struct PersistentCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    Value argument;
    bool takesArgument = false;
};

/// The actions of a button or event, run in order. Calls whose target is gone are skipped.
struct ActionList {
    std::vector<PersistentCall> calls;
    std::vector<std::function<void()>> listeners;  // added from code
    void addListener(std::function<void()> fn) { listeners.push_back(std::move(fn)); }
    void removeAllListeners() { listeners.clear(); }
    void invoke() const { invoke(Value{}); }
    /// Runs the actions; calls without a fixed argument receive `eventValue`.
    void invoke(const Value& eventValue) const;
};
template <> struct FieldCodec<ActionList> {
    static constexpr const char* typeName = "actions ([{\"target\", \"component\", \"method\", \"arg\"}])";
    static std::string read(const Value& v, FieldContext& ctx, ActionList& out);
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::string description;
    std::function<std::string(Component&, const Value&, FieldContext&)> set;
};

struct MethodInfo {
    std::string name;
    MethodArg arg = MethodArg::None;
    std::function<void(Component&, const Value&)> call;
};

struct ComponentInfo {
    std::string name;
    std::string description;
    std::string baseName;  // registered base class whose fields and operations are inherited
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    unsigned hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* findField(std::string_view field) const;
    const MethodInfo* findMethod(std::string_view method) const;
    /// Fields of this class and its registered bases, base fields first.
    std::vector<const FieldInfo*> allFields() const;
};

class ComponentRegistry {
public:
    static ComponentRegistry& instance();
    ComponentInfo& add(ComponentInfo info);
    const ComponentInfo* find(std::string_view name) const;
    const ComponentInfo* find(std::type_index type) const;
    std::vector<const ComponentInfo*> all() const;
    /// A listing of every class with its fields and operations (for --list-components).
    std::string describe() const;

private:
    std::map<std::string, std::unique_ptr<ComponentInfo>, std::less<>> byName_;
    std::map<std::type_index, ComponentInfo*> byType_;
};

/// Calls a registered operation by name with an optional argument; false when there is none.
bool callMethod(Component& c, std::string_view method, const Value& argument = {});

namespace detail {
template <class A> struct ArgKind;
template <> struct ArgKind<int> { static constexpr MethodArg kind = MethodArg::Int; static int get(const Value& v) { return static_cast<int>(v.asNumber()); } };
template <> struct ArgKind<float> { static constexpr MethodArg kind = MethodArg::Float; static float get(const Value& v) { return static_cast<float>(v.asNumber()); } };
template <> struct ArgKind<bool> { static constexpr MethodArg kind = MethodArg::Bool; static bool get(const Value& v) { return v.asBool(); } };
template <> struct ArgKind<std::string> { static constexpr MethodArg kind = MethodArg::String; static std::string get(const Value& v) { return v.asString(); } };
} // namespace detail

template <class C>
class ComponentRegistration {
public:
    ComponentRegistration(const char* name, const char* description) {
        ComponentInfo info;
        info.name = name;
        info.description = description;
        info.type = typeid(C);
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            info.create = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
        info.hooks = componentHooksOf<C>();
        info_ = &ComponentRegistry::instance().add(std::move(info));
    }

    /// Inherit the fields and operations registered for the base class `baseName`.
    ComponentRegistration& base(const char* baseName) {
        info_->baseName = baseName;
        return *this;
    }

    template <class M, class B>
    ComponentRegistration& field(const char* name, M B::*member, const char* description = "") {
        static_assert(std::is_base_of_v<B, C>, "the member must belong to the class or a base");
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<M>::typeName;
        f.description = description;
        f.set = [member](Component& c, const Value& v, FieldContext& ctx) {
            return FieldCodec<M>::read(v, ctx, static_cast<C&>(c).*member);
        };
        info_->fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class B>
    ComponentRegistration& method(const char* name, R (B::*fn)()) {
        MethodInfo m;
        m.name = name;
        m.call = [fn](Component& c, const Value&) { (static_cast<C&>(c).*fn)(); };
        info_->methods.push_back(std::move(m));
        return *this;
    }

    template <class R, class B, class A>
    ComponentRegistration& method(const char* name, R (B::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        MethodInfo m;
        m.name = name;
        m.arg = detail::ArgKind<Arg>::kind;
        m.call = [fn](Component& c, const Value& v) { (static_cast<C&>(c).*fn)(detail::ArgKind<Arg>::get(v)); };
        info_->methods.push_back(std::move(m));
        return *this;
    }

private:
    ComponentInfo* info_;
};

#define TOV_CAT_INNER(a, b) a##b
#define TOV_CAT(a, b) TOV_CAT_INNER(a, b)
/// Registers a component class under its own name; chain .field(...) and .method(...) after it.
#define TOV_COMPONENT(Class, description)                                                          \
    [[maybe_unused]] static ::tov::ComponentRegistration<Class> TOV_CAT(tovRegistration_, __LINE__) = \
        ::tov::ComponentRegistration<Class>(#Class, description)

} // namespace tov
