#pragma once
// The component registry: every component class registers by name with a short description, its
// fields (set from scene and template files, read and written by name at run time) and its
// operations (called by name with checked arguments from buttons, animation events, timed calls
// and the network). The description is a static member of the class, so private members can be
// listed; the registration is one line in the class's .cpp:
//
//   class Spin : public Component {
//   public:
//       float speed = 90.f;
//       void reverse();
//       void turnTo(float degrees, bool instantly);
//       static void describe(ComponentDescription<Spin>& d);
//   private:
//       float angle_ = 0.f;
//   };
//
//   TOV_COMPONENT(Spin, "turns its object at a constant rate");
//   void Spin::describe(ComponentDescription<Spin>& d) {
//       d.field("speed", &Spin::speed, "degrees per second about the local y axis")
//        .field("angle", &Spin::angle_, "current angle (run-time state)")
//        .method("reverse", &Spin::reverse)
//        .method("turnTo", &Spin::turnTo);
//   }
//
// Fields and operations keep their declaration order; a class's registered base (d.base("Name"))
// contributes its fields and operations first. Object references are written as the object's
// full path from its scene root ("Level/Gestures"), which is also how a scene file names an object
// of its own. At run time the same paths are resolved in the running scene (sceneFieldContext()).

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Value.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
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

/// "Root/Child/Grandchild": the names from the object's scene root down to it.
std::string objectPath(const GameObject& object);

/// What a field reader needs from the file being loaded.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    /// The object at `path` ("Root/Child/Grandchild") in the file being loaded; nullptr + error.
    virtual GameObject* resolveObject(std::string_view path, std::string& error) = 0;
    /// Whether a template of that name can be loaded; false + error.
    virtual bool templateExists(std::string_view name, std::string& error) = 0;
};

/// Resolves full object paths in the running scene (roots and objects kept across loads, active or
/// not) and templates through the running engine: the context of run-time field sets and calls.
FieldContext& sceneFieldContext();

/// Optional names for the values of an enumeration used as a field.
template <class E>
struct EnumNames {
    static constexpr std::pair<const char*, int>* values = nullptr;
    static constexpr int count = 0;
};

/// How a field type is read from a data value and written back to one. `read` returns an error
/// text, empty when it worked (and leaves `out` as it was on error, except for partial aggregates:
/// the registry reads into a copy); `write` is its inverse: read(write(x)) gives x back.
template <class T, class Enable = void>
struct FieldCodec;

template <> struct FieldCodec<bool> {
    static constexpr const char* typeName = "bool";
    static std::string read(const Value& v, FieldContext&, bool& out);
    static Value write(const bool& v);
};
template <> struct FieldCodec<int> {
    static constexpr const char* typeName = "int";
    static std::string read(const Value& v, FieldContext&, int& out);
    static Value write(const int& v);
};
template <> struct FieldCodec<float> {
    static constexpr const char* typeName = "float";
    static std::string read(const Value& v, FieldContext&, float& out);
    static Value write(const float& v);
};
template <> struct FieldCodec<double> {
    static constexpr const char* typeName = "double";
    static std::string read(const Value& v, FieldContext&, double& out);
    static Value write(const double& v);
};
template <> struct FieldCodec<std::string> {
    static constexpr const char* typeName = "string";
    static std::string read(const Value& v, FieldContext&, std::string& out);
    static Value write(const std::string& v);
};
template <> struct FieldCodec<Vec2> {
    static constexpr const char* typeName = "vec2";
    static std::string read(const Value& v, FieldContext&, Vec2& out);
    static Value write(const Vec2& v);
};
template <> struct FieldCodec<Vec3> {
    static constexpr const char* typeName = "vec3";
    static std::string read(const Value& v, FieldContext&, Vec3& out);
    static Value write(const Vec3& v);
};
template <> struct FieldCodec<Quat> {
    static constexpr const char* typeName = "quat ([x, y, z, w] or {\"euler\": [x, y, z]})";
    static std::string read(const Value& v, FieldContext&, Quat& out);
    static Value write(const Quat& v);
};
template <> struct FieldCodec<Color> {
    static constexpr const char* typeName = "color ([r, g, b(, a)] or \"#rrggbb(aa)\")";
    static std::string read(const Value& v, FieldContext&, Color& out);
    static Value write(const Color& v);
};
template <> struct FieldCodec<Bounds> {
    static constexpr const char* typeName = "bounds ({\"center\": [...], \"extents\": [...]})";
    static std::string read(const Value& v, FieldContext&, Bounds& out);
    static Value write(const Bounds& v);
};
template <> struct FieldCodec<Value> {
    static constexpr const char* typeName = "any";
    static std::string read(const Value& v, FieldContext&, Value& out) { out = v; return {}; }
    static Value write(const Value& v) { return v; }
};
template <> struct FieldCodec<Template> {
    static constexpr const char* typeName = "template";
    static std::string read(const Value& v, FieldContext& ctx, Template& out);
    static Value write(const Template& v);
};
template <> struct FieldCodec<Ref<GameObject>> {
    static constexpr const char* typeName = "object";
    static std::string read(const Value& v, FieldContext& ctx, Ref<GameObject>& out);
    static Value write(const Ref<GameObject>& v);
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
    static Value write(const Ref<T>& ref) {
        T* c = ref.get();
        return c ? FieldCodec<Ref<GameObject>>::write(Ref<GameObject>(&c->gameObject())) : Value();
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
    /// By name where the enumeration has names, else as its number.
    static Value write(const E& e) {
        for (int i = 0; i < EnumNames<E>::count; ++i)
            if (EnumNames<E>::values[i].second == static_cast<int>(e)) return Value::string(EnumNames<E>::values[i].first);
        return Value::number(static_cast<double>(static_cast<int>(e)));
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
    static Value write(const std::vector<T>& items) {
        std::vector<Value> out;
        out.reserve(items.size());
        for (const T& item : items) out.push_back(FieldCodec<T>::write(item));
        return Value::array(std::move(out));
    }
};

/// One entry of a click or event action list: call `method` of the `component` class on the
/// `target` object, with `argument` when the operation takes one. An operation with an argument
/// and no "arg" in the file gets the event's own value (the text of an input field, say).
struct PersistentCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    Value argument;
    bool takesArgument = false;  // the operation takes one argument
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
    /// The persistent calls only (listeners added from code have no data form).
    static Value write(const ActionList& list);
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::string description;
    /// Reads `v` into the field; on error the field keeps its value and the error is returned.
    std::function<std::string(Component&, const Value&, FieldContext&)> set;
    /// The field's value as data (FieldCodec::write).
    std::function<Value(const Component&)> get;
};

struct MethodInfo {
    std::string name;
    std::vector<std::string> argTypes;  // codec type names, in parameter order
    std::string resultType;             // empty: returns nothing (or nothing with a data form)
    /// Checks the count and every argument, then calls; nothing is called on error. `result`
    /// (optional) receives the return value as data.
    std::function<std::string(Component&, std::span<const Value>, FieldContext&, Value* result)> call;
    /// Checks one argument against its parameter type without calling anything.
    std::function<std::string(size_t index, const Value&, FieldContext&)> checkArgument;

    size_t arity() const { return argTypes.size(); }
    /// "name(int, string)".
    std::string signature() const;
};

struct ComponentInfo {
    std::string name;
    std::string description;
    std::string baseName;  // registered base class whose fields and operations are inherited
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    unsigned hooks = 0;
    std::vector<FieldInfo> fields;    // this class's own, in declaration order
    std::vector<MethodInfo> methods;  // this class's own, in declaration order

    /// By name, in this class or its registered bases (the nearest wins).
    const FieldInfo* findField(std::string_view field) const;
    const MethodInfo* findMethod(std::string_view method) const;
    /// Fields of this class and its registered bases, base fields first.
    std::vector<const FieldInfo*> allFields() const;
    /// Operations of this class and its registered bases, base operations first.
    std::vector<const MethodInfo*> allMethods() const;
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

// --- by name, with data values (actions, timed calls, the network) ---------------------------

/// Calls operation `method` with `args`. False, with `error` set (when given) and nothing called,
/// when the class has no such operation, the count differs or an argument has the wrong type:
///   "Spin.turnTo: argument 1 of 2 (float): expected a number, got a string".
/// Object and template arguments are resolved with `ctx` (default: the running scene).
bool callMethod(Component& c, std::string_view method, std::span<const Value> args, std::string* error = nullptr,
                Value* result = nullptr, FieldContext* ctx = nullptr);
/// The one-argument form of buttons and animation events: an operation without parameters is
/// called without `argument`, one with a single parameter gets it (checked). False when there is
/// no such operation; wrong arguments are logged as errors.
bool callMethod(Component& c, std::string_view method, const Value& argument = {});
/// Sets a registered field from data; false with `error` (the field unchanged) when it fails.
bool setField(Component& c, std::string_view field, const Value& value, std::string* error = nullptr,
              FieldContext* ctx = nullptr);
/// A registered field's value as data; null with `error` when there is no such field.
Value getField(const Component& c, std::string_view field, std::string* error = nullptr);

// --- describing a class -----------------------------------------------------------------------

namespace detail {
template <class T>
concept HasWrite = requires(const T& t) { { FieldCodec<T>::write(t) } -> std::same_as<Value>; };

template <class T>
std::string checkedRead(const Value& v, FieldContext& ctx, T& out) {
    T copy = out;  // aggregates may fail half-way: the target only changes when all of it fits
    std::string err = FieldCodec<T>::read(v, ctx, copy);
    if (err.empty()) out = std::move(copy);
    return err;
}

std::string argumentError(std::string_view cls, std::string_view method, size_t index, size_t count,
                          const char* type, const std::string& problem);
std::string countError(std::string_view cls, std::string_view method, size_t expected, size_t given);
} // namespace detail

/// What a class's describe() fills in: its fields and operations, in declaration order.
template <class C>
class ComponentDescription {
public:
    explicit ComponentDescription(ComponentInfo& info) : info_(&info) {}

    /// Inherit the fields and operations registered for the base class `baseName`.
    ComponentDescription& base(const char* baseName) {
        info_->baseName = baseName;
        return *this;
    }

    /// A field (public or private member of C or of a base) with get and set by data.
    template <class M, class B>
    ComponentDescription& field(const char* name, M B::*member, const char* description = "") {
        static_assert(std::is_base_of_v<B, C>, "the member must belong to the class or a base");
        static_assert(detail::HasWrite<M>, "the field type needs a FieldCodec with read and write");
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<M>::typeName;
        f.description = description;
        f.set = [member](Component& c, const Value& v, FieldContext& ctx) {
            return detail::checkedRead<M>(v, ctx, static_cast<C&>(c).*member);
        };
        f.get = [member](const Component& c) { return FieldCodec<M>::write(static_cast<const C&>(c).*member); };
        info_->fields.push_back(std::move(f));
        return *this;
    }

    /// An operation of any arity whose parameter types have a FieldCodec.
    template <class R, class B, class... A>
    ComponentDescription& method(const char* name, R (B::*fn)(A...)) {
        return addMethod<R, std::remove_cvref_t<A>...>(name, [fn](C& self, std::remove_cvref_t<A>&... args) {
            return (self.*fn)(args...);
        });
    }
    template <class R, class B, class... A>
    ComponentDescription& method(const char* name, R (B::*fn)(A...) const) {
        return addMethod<R, std::remove_cvref_t<A>...>(name, [fn](C& self, std::remove_cvref_t<A>&... args) {
            return (self.*fn)(args...);
        });
    }

private:
    template <class R, class... A, class Fn>
    ComponentDescription& addMethod(const char* name, Fn fn) {
        static_assert(std::is_base_of_v<Component, C>);
        static_assert((detail::HasWrite<A> && ...), "every parameter type needs a FieldCodec");
        MethodInfo m;
        m.name = name;
        m.argTypes = {std::string(FieldCodec<A>::typeName)...};
        if constexpr (!std::is_void_v<R> && detail::HasWrite<std::remove_cvref_t<R>>)
            m.resultType = FieldCodec<std::remove_cvref_t<R>>::typeName;
        std::string cls = info_->name;
        m.checkArgument = [](size_t index, const Value& v, FieldContext& ctx) -> std::string {
            std::string err = "no such argument";
            size_t i = 0;
            ((i++ == index ? (void)(err = readInto<A>(v, ctx)) : (void)0), ...);
            return err;
        };
        m.call = [fn, cls, method = std::string(name)](Component& c, std::span<const Value> values, FieldContext& ctx,
                                                      Value* result) -> std::string {
            constexpr size_t n = sizeof...(A);
            if (values.size() != n) return detail::countError(cls, method, n, values.size());
            std::tuple<A...> args{};
            std::string err;
            readAll<A...>(values, ctx, args, cls, method, err, std::index_sequence_for<A...>{});
            if (!err.empty()) return err;
            C& self = static_cast<C&>(c);
            if constexpr (std::is_void_v<R>) {
                std::apply([&](auto&... a) { fn(self, a...); }, args);
                if (result) *result = Value();
            } else {
                auto r = std::apply([&](auto&... a) { return fn(self, a...); }, args);
                if (result) {
                    if constexpr (detail::HasWrite<std::remove_cvref_t<R>>) *result = FieldCodec<std::remove_cvref_t<R>>::write(r);
                    else *result = Value();
                }
            }
            return {};
        };
        info_->methods.push_back(std::move(m));
        return *this;
    }

    template <class T>
    static std::string readInto(const Value& v, FieldContext& ctx) {
        T probe{};
        return FieldCodec<T>::read(v, ctx, probe);
    }

    template <class... A, size_t... I>
    static void readAll([[maybe_unused]] std::span<const Value> values, [[maybe_unused]] FieldContext& ctx, std::tuple<A...>& args, const std::string& cls,
                        const std::string& method, std::string& err, std::index_sequence<I...>) {
        // Every argument is checked before anything is called; the first bad one is reported.
        ((err.empty() ? (void)(err = readOne<A>(values[I], ctx, std::get<I>(args), cls, method, I, sizeof...(A))) : (void)0),
         ...);
    }

    template <class T>
    static std::string readOne(const Value& v, FieldContext& ctx, T& out, const std::string& cls, const std::string& method,
                               size_t index, size_t count) {
        std::string problem = FieldCodec<T>::read(v, ctx, out);
        return problem.empty() ? problem : detail::argumentError(cls, method, index, count, FieldCodec<T>::typeName, problem);
    }

    ComponentInfo* info_;
};

/// Adds class C to the registry and lets C::describe (when it has one) list its fields and
/// operations. Made at static-initialisation time by TOV_COMPONENT.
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
        ComponentInfo& added = ComponentRegistry::instance().add(std::move(info));
        ComponentDescription<C> d(added);
        // A describe() found in a base only would not fit: such a class must describe itself.
        if constexpr (requires { &C::describe; }) C::describe(d);
    }
};

#define TOV_CAT_INNER(a, b) a##b
#define TOV_CAT(a, b) TOV_CAT_INNER(a, b)
/// Registers a component class under its own name; its static describe() lists the rest.
#define TOV_COMPONENT(Class, description)                                                          \
    [[maybe_unused]] static const ::tov::ComponentRegistration<Class> TOV_CAT(tovRegistration_, __LINE__)( \
        #Class, description)

} // namespace tov
