#include "platform/Registry.h"

#include "platform/Log.h"

#include <cstdio>
#include <limits>
#include <sstream>

namespace tov {

// ----------------------------------------------------------------------------------- codecs

namespace {
std::string expected(const char* what, const Value& v) { return std::string("expected ") + what + ", got " + v.typeName(); }

bool numbers(const Value& v, size_t n, float* out) {
    if (!v.isArray() || v.items().size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v.items()[i].isNumber()) return false;
        out[i] = static_cast<float>(v.items()[i].asNumber());
    }
    return true;
}
} // namespace

std::string FieldCodec<bool>::read(const Value& v, FieldContext&, bool& out) {
    if (!v.isBool()) return expected("true or false", v);
    out = v.asBool();
    return {};
}

std::string FieldCodec<int>::read(const Value& v, FieldContext&, int& out) {
    if (!v.isInteger()) return v.isNumber() ? "expected a whole number, got " + std::to_string(v.asNumber()) : expected("a whole number", v);
    double d = v.asNumber();
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return "number out of range for a 32-bit integer";
    out = static_cast<int>(d);
    return {};
}

std::string FieldCodec<float>::read(const Value& v, FieldContext&, float& out) {
    if (!v.isNumber()) return expected("a number", v);
    out = static_cast<float>(v.asNumber());
    return {};
}

std::string FieldCodec<double>::read(const Value& v, FieldContext&, double& out) {
    if (!v.isNumber()) return expected("a number", v);
    out = v.asNumber();
    return {};
}

std::string FieldCodec<std::string>::read(const Value& v, FieldContext&, std::string& out) {
    if (v.isNull()) {
        out.clear();
        return {};
    }
    if (!v.isString()) return expected("a string", v);
    out = v.asString();
    return {};
}

std::string FieldCodec<Vec2>::read(const Value& v, FieldContext&, Vec2& out) {
    if (!numbers(v, 2, &out.x)) return expected("an array of 2 numbers", v);
    return {};
}

std::string FieldCodec<Vec3>::read(const Value& v, FieldContext&, Vec3& out) {
    if (!numbers(v, 3, &out.x)) return expected("an array of 3 numbers", v);
    return {};
}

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

std::string FieldCodec<Color>::read(const Value& v, FieldContext&, Color& out) {
    float c[4] = {1, 1, 1, 1};
    if (numbers(v, 3, c) || numbers(v, 4, c)) {
        out = {c[0], c[1], c[2], c[3]};
        return {};
    }
    if (v.isString()) {
        const std::string& s = v.asString();
        unsigned r, g, b, a = 255;
        if ((s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
            (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4)) {
            out = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
            return {};
        }
    }
    return expected("[r, g, b(, a)] with channels 0..1 or \"#rrggbb(aa)\"", v);
}

std::string FieldCodec<Bounds>::read(const Value& v, FieldContext&, Bounds& out) {
    const Value* c = v.isObject() ? v.member("center") : nullptr;
    const Value* e = v.isObject() ? v.member("extents") : nullptr;
    if (!c || !e || !numbers(*c, 3, &out.center.x) || !numbers(*e, 3, &out.extents.x))
        return expected("{\"center\": [x, y, z], \"extents\": [x, y, z]}", v);
    return {};
}

std::string FieldCodec<Template>::read(const Value& v, FieldContext& ctx, Template& out) {
    if (v.isNull()) {
        out = {};
        return {};
    }
    if (!v.isString()) return expected("a template name", v);
    std::string err;
    if (!ctx.templateExists(v.asString(), err)) return err;
    out.name = v.asString();
    return {};
}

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
        for (auto& [k, _] : a.members())
            if (k != "target" && k != "component" && k != "method" && k != "arg") return where + "unknown key '" + k + "'";
        PersistentCall call;
        std::string err;
        GameObject* go = ctx.resolveObject(target->asString(), err);
        if (!go) return where + err;
        const ComponentInfo* info = ComponentRegistry::instance().find(comp->asString());
        if (!info) return where + "unknown component '" + comp->asString() + "'";
        const MethodInfo* m = info->findMethod(method->asString());
        if (!m) return where + "component '" + comp->asString() + "' has no operation '" + method->asString() + "'";
        const Value* arg = a.member("arg");
        bool argOk = true;
        switch (m->arg) {
        case MethodArg::None: argOk = !arg; break;
        case MethodArg::Int: argOk = !arg || arg->isInteger(); break;
        case MethodArg::Float: argOk = !arg || arg->isNumber(); break;
        case MethodArg::String: argOk = !arg || arg->isString(); break;
        case MethodArg::Bool: argOk = !arg || arg->isBool(); break;
        }
        if (!argOk)
            return where + "operation '" + method->asString() + "' " +
                   (m->arg == MethodArg::None ? "takes no \"arg\"" : "needs an \"arg\" of its argument type");
        call.takesArgument = m->arg != MethodArg::None;
        call.target.reset(go);
        call.component = comp->asString();
        call.method = method->asString();
        if (arg) call.argument = *arg;
        list.calls.push_back(std::move(call));
    }
    out = std::move(list);
    return {};
}

void ActionList::invoke(const Value& eventValue) const {
    // Copies: an action may change the list it belongs to (or destroy its owner).
    auto callsCopy = calls;
    auto listenersCopy = listeners;
    for (const PersistentCall& c : callsCopy) {
        GameObject* go = c.target.get();
        if (!go) continue;
        const ComponentInfo* info = ComponentRegistry::instance().find(c.component);
        Component* target = nullptr;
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
            if (c.takesArgument && c.argument.isNull() && eventValue.isNull()) {
                Log::error("Action " + c.component + "." + c.method + " needs an argument and got none");
                continue;
            }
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
    for (const ComponentInfo* c = this; c;) {
        for (auto& f : c->fields)
            if (f.name == field) return &f;
        c = c->baseName.empty() ? nullptr : ComponentRegistry::instance().find(c->baseName);
    }
    return nullptr;
}

const MethodInfo* ComponentInfo::findMethod(std::string_view method) const {
    for (const ComponentInfo* c = this; c;) {
        for (auto& m : c->methods)
            if (m.name == method) return &m;
        c = c->baseName.empty() ? nullptr : ComponentRegistry::instance().find(c->baseName);
    }
    return nullptr;
}

std::vector<const FieldInfo*> ComponentInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    if (!baseName.empty())
        if (auto* b = ComponentRegistry::instance().find(baseName)) out = b->allFields();
    for (auto& f : fields) out.push_back(&f);
    return out;
}

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry r;
    return r;
}

ComponentInfo& ComponentRegistry::add(ComponentInfo info) {
    auto entry = std::make_unique<ComponentInfo>(std::move(info));
    ComponentInfo* raw = entry.get();
    byType_[raw->type] = raw;
    byName_[raw->name] = std::move(entry);
    return *raw;
}

const ComponentInfo* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentInfo* ComponentRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ComponentInfo*> ComponentRegistry::all() const {
    std::vector<const ComponentInfo*> out;
    for (auto& [_, c] : byName_) out.push_back(c.get());
    return out;
}

std::string ComponentRegistry::describe() const {
    std::ostringstream os;
    for (auto& [name, c] : byName_) {
        os << name;
        if (!c->baseName.empty()) os << " : " << c->baseName;
        os << " - " << c->description << "\n";
        for (auto& f : c->fields) os << "    " << f.name << " (" << f.typeName << ")" << (f.description.empty() ? "" : ": ") << f.description << "\n";
        for (auto& m : c->methods) os << "    " << m.name << "()\n";
    }
    return os.str();
}

bool callMethod(Component& c, std::string_view method, const Value& argument) {
    const MethodInfo* m = c.info() ? c.info()->findMethod(method) : nullptr;
    if (!m) return false;
    m->call(c, argument);
    return true;
}

} // namespace tov
