/*
 * Converts component fields and operations to and from data values, and reaches them by name. The
 * codecs convert one type each and report failure as a text, where empty means success. The
 * by-name functions at the end find a descriptor through the class and its registered bases, then
 * run the function stored in it, which uses those codecs. Object and template names are resolved
 * through a FieldContext, by default the one that searches the running scene. Action lists use
 * both halves: they are checked against the registry when read and looked up again by name on each
 * invoke.
 */
#include "platform/Registry.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Transform.h"

#include <cstdio>
#include <limits>
#include <sstream>

namespace tov {

// ----------------------------------------------------------------------------------- codecs

namespace {
std::string expected(const char* what, const Value& v) { return std::string("expected ") + what + ", got " + v.typeName(); }

// Reads n consecutive floats starting at in. Most vector-like codecs pass the address of their
// first member, so those members must stay adjacent floats in the order of the data.
Value numbersValue(const float* in, size_t n) {
    std::vector<Value> items;
    for (size_t i = 0; i < n; ++i) items.push_back(Value::number(in[i]));
    return Value::array(std::move(items));
}

// Needs an array of exactly n numbers. Elements are stored as they are checked, so [1, 2, "a"]
// with n = 3 returns false with out[0] and out[1] already overwritten; registered field setters
// read into a copy for this reason.
bool numbers(const Value& v, size_t n, float* out) {
    if (!v.isArray() || v.items().size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v.items()[i].isNumber()) return false;
        out[i] = static_cast<float>(v.items()[i].asNumber());
    }
    return true;
}
} // namespace

Value FieldCodec<bool>::write(const bool& v) { return Value::boolean(v); }

std::string FieldCodec<bool>::read(const Value& v, FieldContext&, bool& out) {
    if (!v.isBool()) return expected("true or false", v);
    out = v.asBool();
    return {};
}

Value FieldCodec<int>::write(const int& v) { return Value::number(v); }

std::string FieldCodec<int>::read(const Value& v, FieldContext&, int& out) {
    // A number that is not whole is quoted in the message, because its type name alone would not
    // show what is wrong with it.
    if (!v.isInteger()) return v.isNumber() ? "expected a whole number, got " + std::to_string(v.asNumber()) : expected("a whole number", v);
    double d = v.asNumber();
    // The range is tested on the double before the cast, since converting an out-of-range double
    // to int is undefined behaviour.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return "number out of range for a 32-bit integer";
    out = static_cast<int>(d);
    return {};
}

Value FieldCodec<float>::write(const float& v) { return Value::number(v); }

std::string FieldCodec<float>::read(const Value& v, FieldContext&, float& out) {
    if (!v.isNumber()) return expected("a number", v);
    out = static_cast<float>(v.asNumber());
    return {};
}

Value FieldCodec<double>::write(const double& v) { return Value::number(v); }

std::string FieldCodec<double>::read(const Value& v, FieldContext&, double& out) {
    if (!v.isNumber()) return expected("a number", v);
    out = v.asNumber();
    return {};
}

Value FieldCodec<std::string>::write(const std::string& v) { return Value::string(v); }

std::string FieldCodec<std::string>::read(const Value& v, FieldContext&, std::string& out) {
    // Null reads as the empty string; writing the field back then gives an empty string, not null.
    if (v.isNull()) {
        out.clear();
        return {};
    }
    if (!v.isString()) return expected("a string", v);
    out = v.asString();
    return {};
}

Value FieldCodec<Vec2>::write(const Vec2& v) { return numbersValue(&v.x, 2); }

std::string FieldCodec<Vec2>::read(const Value& v, FieldContext&, Vec2& out) {
    if (!numbers(v, 2, &out.x)) return expected("an array of 2 numbers", v);
    return {};
}

Value FieldCodec<Vec3>::write(const Vec3& v) { return numbersValue(&v.x, 3); }

std::string FieldCodec<Vec3>::read(const Value& v, FieldContext&, Vec3& out) {
    if (!numbers(v, 3, &out.x)) return expected("an array of 3 numbers", v);
    return {};
}

Value FieldCodec<Quat>::write(const Quat& q) {
    // Copied in an explicit x, y, z, w order, so the data form does not depend on how Quat lays
    // out its members.
    const float xyzw[4] = {q.x, q.y, q.z, q.w};
    return numbersValue(xyzw, 4);
}

// Tries the plain four-number array, then an object's "euler" key, then its "quat" key. An "euler"
// that does not fit falls through, so a valid "quat" beside it is still used. The numbers land in
// locals first, which leaves out untouched on error.
std::string FieldCodec<Quat>::read(const Value& v, FieldContext&, Quat& out) {
    float q[4];
    Vec3 e;
    if (numbers(v, 4, q)) {
        out = quatXYZW(q[0], q[1], q[2], q[3]);
        return {};
    }
    if (v.isObject()) {
        if (const Value* eu = v.member("euler"); eu && numbers(*eu, 3, &e.x)) {
            out = quatFromEuler(e);
            return {};
        }
        if (const Value* qu = v.member("quat"); qu && numbers(*qu, 4, q)) {
            out = quatXYZW(q[0], q[1], q[2], q[3]);
            return {};
        }
    }
    return expected("[x, y, z, w] or {\"euler\": [x, y, z]}", v);
}

Value FieldCodec<Color>::write(const Color& c) { return numbersValue(&c.r, 4); }

std::string FieldCodec<Color>::read(const Value& v, FieldContext&, Color& out) {
    // Starting at 1 leaves alpha opaque when the array has three channels. The length check in
    // numbers() lets at most one of the two attempts write anything.
    float c[4] = {1, 1, 1, 1};
    if (numbers(v, 3, c) || numbers(v, 4, c)) {
        out = {c[0], c[1], c[2], c[3]};
        return {};
    }
    if (v.isString()) {
        const std::string& s = v.asString();
        unsigned r, g, b, a = 255;
        // The length picks the form: 7 characters keep the alpha of 255, 9 read it from the last
        // pair. "#ff8000" scans as 255, 128, 0 and becomes about (1, 0.502, 0, 1).
        if ((s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
            (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4)) {
            out = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
            return {};
        }
    }
    return expected("[r, g, b(, a)] with channels 0..1 or \"#rrggbb(aa)\"", v);
}

Value FieldCodec<Bounds>::write(const Bounds& b) {
    return Value::object({{"center", numbersValue(&b.center.x, 3)}, {"extents", numbersValue(&b.extents.x, 3)}});
}

std::string FieldCodec<Bounds>::read(const Value& v, FieldContext&, Bounds& out) {
    // A value that is not an object gives null pointers here, so it ends in the same error as a
    // missing key. Both keys are required.
    const Value* c = v.isObject() ? v.member("center") : nullptr;
    const Value* e = v.isObject() ? v.member("extents") : nullptr;
    if (!c || !e || !numbers(*c, 3, &out.center.x) || !numbers(*e, 3, &out.extents.x))
        return expected("{\"center\": [x, y, z], \"extents\": [x, y, z]}", v);
    return {};
}

Value FieldCodec<Template>::write(const Template& t) { return t ? Value::string(t.name) : Value(); }

std::string FieldCodec<Template>::read(const Value& v, FieldContext& ctx, Template& out) {
    if (v.isNull()) {
        out = {};
        return {};
    }
    if (!v.isString()) return expected("a template name", v);
    std::string err;
    // Checked before the name is stored, so a misspelt template is reported when the data is read
    // and not first when something instantiates it.
    if (!ctx.templateExists(v.asString(), err)) return err;
    out.name = v.asString();
    return {};
}

Value FieldCodec<Ref<GameObject>>::write(const Ref<GameObject>& ref) {
    return ref ? Value::string(objectPath(*ref)) : Value();
}

// Null clears the reference, whereas a path that resolves to nothing is an error and leaves out as
// it was.
std::string FieldCodec<Ref<GameObject>>::read(const Value& v, FieldContext& ctx, Ref<GameObject>& out) {
    if (v.isNull()) {
        out.reset();
        return {};
    }
    if (!v.isString()) return expected("the path of an object", v);
    std::string err;
    GameObject* go = ctx.resolveObject(v.asString(), err);
    if (!go) return err;
    out.reset(go);
    return {};
}

// Builds the list aside and moves it into out only when every entry has passed, so one bad action
// rejects the whole array. The move replaces the entire ActionList, including listeners that code
// had added to out.
std::string FieldCodec<ActionList>::read(const Value& v, FieldContext& ctx, ActionList& out) {
    if (!v.isArray()) return expected("an array of actions", v);
    ActionList list;
    for (size_t i = 0; i < v.items().size(); ++i) {
        const Value& a = v.items()[i];
        std::string where = "action " + std::to_string(i) + ": ";
        const Value* target = a.isObject() ? a.member("target") : nullptr;
        const Value* comp = a.isObject() ? a.member("component") : nullptr;
        const Value* method = a.isObject() ? a.member("method") : nullptr;
        if (!target || !target->isString() || !comp || !comp->isString() || !method || !method->isString())
            return where + "expected {\"target\": path, \"component\": class, \"method\": name}";
        // Refusing unknown keys makes a misspelt "arg" fail here; otherwise the call would quietly
        // receive the event's value instead.
        for (auto& [k, _] : a.members())
            if (k != "target" && k != "component" && k != "method" && k != "arg") return where + "unknown key '" + k + "'";
        PersistentCall call;
        std::string err;
        GameObject* go = ctx.resolveObject(target->asString(), err);
        if (!go) return where + err;
        // Only the class and its operation are checked at this point. Whether the target object
        // carries such a component is found out in invoke().
        const ComponentInfo* info = ComponentRegistry::instance().find(comp->asString());
        if (!info) return where + "unknown component '" + comp->asString() + "'";
        const MethodInfo* m = info->findMethod(method->asString());
        if (!m) return where + "component '" + comp->asString() + "' has no operation '" + method->asString() + "'";
        const Value* arg = a.member("arg");
        bool argOk = true;
        // An operation without parameters refuses an "arg". With one parameter, a missing or null
        // "arg" passes and means that the event's value is used later; another value is test-read
        // against the parameter type and the result thrown away.
        if (m->arity() == 0) argOk = !arg;
        else if (m->arity() > 1) return where + "operation '" + method->asString() + "' takes " + std::to_string(m->arity()) +
                                   " arguments; an action passes at most one";
        else argOk = !arg || arg->isNull() || m->checkArgument(0, *arg, ctx).empty();
        if (!argOk)
            return where + "operation '" + method->asString() + "' " +
                   (m->arity() == 0 ? "takes no \"arg\"" : "needs an \"arg\" of its argument type");
        call.takesArgument = m->arity() == 1;
        call.target.reset(go);
        call.component = comp->asString();
        call.method = method->asString();
        // Kept as plain data, so a path or template name in it is resolved anew on each call, in
        // the running scene.
        if (arg) call.argument = *arg;
        list.calls.push_back(std::move(call));
    }
    out = std::move(list);
    return {};
}

Value FieldCodec<ActionList>::write(const ActionList& list) {
    std::vector<Value> out;
    for (const PersistentCall& c : list.calls) {
        std::vector<std::pair<std::string, Value>> m{{"target", FieldCodec<Ref<GameObject>>::write(c.target)},
                                                     {"component", Value::string(c.component)},
                                                     {"method", Value::string(c.method)}};
        // Leaving out a null argument keeps operations without parameters readable again, since
        // read() refuses an "arg" for them.
        if (!c.argument.isNull()) m.emplace_back("arg", c.argument);
        out.push_back(Value::object(std::move(m)));
    }
    return Value::array(std::move(out));
}

// Runs the persistent calls first, then the listeners. Each entry stands alone: a missing target
// or component, or a std::exception, ends that entry and the rest still run.
void ActionList::invoke(const Value& eventValue) const {
    // Copies: an action may change the list it belongs to (or destroy its owner).
    auto callsCopy = calls;
    auto listenersCopy = listeners;
    for (const PersistentCall& c : callsCopy) {
        GameObject* go = c.target.get();
        if (!go) continue;
        const ComponentInfo* info = ComponentRegistry::instance().find(c.component);
        Component* target = nullptr;
        // Takes the first component with this descriptor, or with another descriptor of the same
        // name. Base classes are not followed, so an action that names a base class does not match
        // a component registered under a derived name.
        if (info)
            for (auto& comp : go->components())
                if (comp->info() && (comp->info() == info || comp->info()->name == info->name)) {
                    target = comp.get();
                    break;
                }
        if (!target) {
            Log::warning("Action " + c.component + "." + c.method + ": '" + go->name + "' has no " + c.component);
            continue;
        }
        try {
            // Stops a null from reaching the codec: strings and references accept null as empty,
            // so the operation would run with a value that nobody supplied.
            if (c.takesArgument && c.argument.isNull() && eventValue.isNull()) {
                Log::error("Action " + c.component + "." + c.method + " needs an argument and got none");
                continue;
            }
            // A fixed argument wins over the event's value. An operation without parameters is
            // called without either.
            callMethod(*target, c.method, c.argument.isNull() ? eventValue : c.argument);
        } catch (const std::exception& e) {
            Log::error("Action " + c.component + "." + c.method + " failed: " + e.what());
        }
    }
    for (auto& fn : listenersCopy) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::error(std::string("An action listener failed: ") + e.what());
        }
    }
}

// ----------------------------------------------------------------------------------- registry

const FieldInfo* ComponentInfo::findField(std::string_view field) const {
    // Walks from this class towards its bases, so a derived field hides a base field of the same
    // name. Bases are linked by name and looked up at each step; an unregistered base ends the
    // search as if there were none. The chain must not loop, or a search for an unknown name would
    // not end.
    for (const ComponentInfo* c = this; c;) {
        for (auto& f : c->fields)
            if (f.name == field) return &f;
        c = c->baseName.empty() ? nullptr : ComponentRegistry::instance().find(c->baseName);
    }
    return nullptr;
}

const MethodInfo* ComponentInfo::findMethod(std::string_view method) const {
    // Takes the same path as findField(). Only the name is compared, so of two entries with one
    // name in a class the first registered is returned.
    for (const ComponentInfo* c = this; c;) {
        for (auto& m : c->methods)
            if (m.name == method) return &m;
        c = c->baseName.empty() ? nullptr : ComponentRegistry::instance().find(c->baseName);
    }
    return nullptr;
}

std::vector<const FieldInfo*> ComponentInfo::allFields() const {
    // The recursion collects the bases before this class appends its own, so C derived from B
    // derived from A lists A, B, C. A hidden base field stays in the list. The pointers refer into
    // the fields vectors and become invalid if one of those grows.
    std::vector<const FieldInfo*> out;
    if (!baseName.empty())
        if (auto* b = ComponentRegistry::instance().find(baseName)) out = b->allFields();
    for (auto& f : fields) out.push_back(&f);
    return out;
}

std::vector<const MethodInfo*> ComponentInfo::allMethods() const {
    std::vector<const MethodInfo*> out;
    if (!baseName.empty())
        if (auto* b = ComponentRegistry::instance().find(baseName)) out = b->allMethods();
    for (auto& m : methods) out.push_back(&m);
    return out;
}

// With float and bool parameters, turnTo reads "turnTo(float, bool)"; an int result adds " ->
// int".
std::string MethodInfo::signature() const {
    std::string s = name + "(";
    for (size_t i = 0; i < argTypes.size(); ++i) s += (i ? ", " : "") + argTypes[i];
    s += ")";
    if (!resultType.empty()) s += " -> " + resultType;
    return s;
}

ComponentRegistry& ComponentRegistry::instance() {
    // Built on first use, so registrations made during static initialisation find it ready
    // whatever order the source files are initialised in.
    static ComponentRegistry r;
    return r;
}

// The info lives on the heap, owned by byName_, with a plain pointer in byType_. Its address
// therefore stays fixed as the maps grow, and ComponentDescription can keep filling it through the
// returned reference. Names must be unique: adding a second class under a name destroys the first
// info, which ends the life of every pointer to it.
ComponentInfo& ComponentRegistry::add(ComponentInfo info) {
    auto entry = std::make_unique<ComponentInfo>(std::move(info));
    ComponentInfo* raw = entry.get();
    byType_[raw->type] = raw;
    byName_[raw->name] = std::move(entry);
    return *raw;
}

const ComponentInfo* ComponentRegistry::find(std::string_view name) const {
    // The map compares with std::less<>, so the string_view is looked up without building a
    // std::string.
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

// Matches the exact type: an unregistered class gives nullptr even when its base is registered.
const ComponentInfo* ComponentRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ComponentInfo*> ComponentRegistry::all() const {
    // Comes out sorted by name, as byName_ is an ordered map, not in order of registration.
    std::vector<const ComponentInfo*> out;
    for (auto& [_, c] : byName_) out.push_back(c.get());
    return out;
}

// Lists what each class declares itself; inherited entries appear under the base, whose name
// follows the colon.
std::string ComponentRegistry::describe() const {
    std::ostringstream os;
    for (auto& [name, c] : byName_) {
        os << name;
        if (!c->baseName.empty()) os << " : " << c->baseName;
        os << " - " << c->description << "\n";
        for (auto& f : c->fields) os << "    " << f.name << " (" << f.typeName << ")" << (f.description.empty() ? "" : ": ") << f.description << "\n";
        for (auto& m : c->methods) os << "    " << m.signature() << "\n";
    }
    return os.str();
}

// ----------------------------------------------------------------------------------- by name

namespace detail {
std::string argumentError(std::string_view cls, std::string_view method, size_t index, size_t count, const char* type,
                          const std::string& problem) {
    // The index counts from 0 but is printed from 1, so index 0 with a count of 2 reads "argument
    // 1 of 2".
    return std::string(cls) + "." + std::string(method) + ": argument " + std::to_string(index + 1) + " of " +
           std::to_string(count) + " (" + type + "): " + problem;
}

std::string countError(std::string_view cls, std::string_view method, size_t expected, size_t given) {
    return std::string(cls) + "." + std::string(method) + " takes " + std::to_string(expected) + " argument" +
           (expected == 1 ? "" : "s") + ", got " + std::to_string(given);
}
} // namespace detail

// Starts with the object's own name and puts each parent's name in front while climbing. Root
// names must be free of slashes for the path to resolve again, since resolveObject() splits at the
// first one.
std::string objectPath(const GameObject& object) {
    std::string path = object.name;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

namespace {
// Holds no state: each call asks for the current engine, so the one shared instance follows a
// change of engine and reports an error when there is none.
class SceneContext : public FieldContext {
public:
    GameObject* resolveObject(std::string_view path, std::string& error) override {
        if (Engine* engine = Engine::current()) {
            // "Level/Gestures" splits into the root name "Level" and the rest "Gestures"; without
            // a slash the rest is empty.
            size_t slash = path.find('/');
            std::string_view first = path.substr(0, slash);
            std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            // Roots may share a name, so one that lacks the rest of the path does not end the
            // search and the next match is tried. Roots already marked for destruction are passed
            // over.
            for (GameObject* root : engine->rootObjects()) {
                if (root->name != first || root->destroyRequested()) continue;
                if (Transform* t = root->transform().find(rest)) return &t->gameObject();
            }
        }
        error = "there is no object '" + std::string(path) + "' in the scene";
        return nullptr;
    }
    bool templateExists(std::string_view name, std::string& error) override {
        Engine* engine = Engine::current();
        if (!engine) {
            error = "no engine to load templates from";
            return false;
        }
        return engine->templateDescription(std::string(name), error) != nullptr;
    }
};

// Error texts need a class name even when info() is null.
std::string className(const Component& c) { return c.info() ? c.info()->name : std::string("Component"); }
} // namespace

FieldContext& sceneFieldContext() {
    static SceneContext ctx;
    return ctx;
}

// Treats a component without info() as having no operations; otherwise the stored call checks the
// arguments and runs. Exceptions thrown by the operation pass through to the caller, and
// ActionList::invoke() relies on its own try block for them.
bool callMethod(Component& c, std::string_view method, std::span<const Value> args, std::string* error, Value* result,
                FieldContext* ctx) {
    const MethodInfo* m = c.info() ? c.info()->findMethod(method) : nullptr;
    if (!m) {
        if (error) *error = className(c) + " has no operation '" + std::string(method) + "'";
        return false;
    }
    std::string err = m->call(c, args, ctx ? *ctx : sceneFieldContext(), result);
    if (!err.empty()) {
        if (error) *error = std::move(err);
        return false;
    }
    return true;
}

// False means only that the operation does not exist. Rejected arguments still give true, so the
// result does not prove that the operation ran.
bool callMethod(Component& c, std::string_view method, const Value& argument) {
    const MethodInfo* m = c.info() ? c.info()->findMethod(method) : nullptr;
    if (!m) return false;
    std::string err;
    // The arity picks an empty list or a view of the one argument. An operation with two
    // parameters is refused by the count check: "takes 2 arguments, got 1".
    bool ok = m->arity() == 0 ? callMethod(c, method, std::span<const Value>{}, &err)
                              : callMethod(c, method, std::span<const Value>(&argument, 1), &err);
    if (!ok) Log::error("Calling " + className(c) + "." + std::string(method) + " failed: " + err);
    return true;
}

bool setField(Component& c, std::string_view field, const Value& value, std::string* error, FieldContext* ctx) {
    const FieldInfo* f = c.info() ? c.info()->findField(field) : nullptr;
    std::string err = f ? f->set(c, value, ctx ? *ctx : sceneFieldContext())
                        : className(c) + " has no field '" + std::string(field) + "'";
    // Codec messages do not say which field they concern, so the class and field go in front:
    // "Spin.speed: expected a number, got a string". The missing-field text already names both.
    if (!err.empty() && f) err = className(c) + "." + std::string(field) + ": " + err;
    if (!err.empty() && error) *error = err;
    return err.empty();
}

// A null result alone does not prove failure, since an empty reference is also written as null.
// Pass an empty error string to tell them apart; it stays untouched on success.
Value getField(const Component& c, std::string_view field, std::string* error) {
    const FieldInfo* f = c.info() ? c.info()->findField(field) : nullptr;
    if (!f) {
        if (error) *error = className(c) + " has no field '" + std::string(field) + "'";
        return {};
    }
    return f->get(c);
}

} // namespace tov
