/*
 * Turns scene and template JSON into a tree of plain descriptions, then turns that tree into live
 * objects. Once the text is valid JSON with an "objects" array, problems are collected in a list
 * and the walk goes on, so one run can report several. Building takes two passes: createObject
 * makes objects and components and queues their field values, and resolveFields sets those values
 * afterwards, so a reference may name an object that comes later in the file. A template runs both
 * passes for itself, nested in the first pass of the file that uses it.
 */
#include "platform/SceneLoader.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Registry.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tov {

using Json = nlohmann::ordered_json;

namespace {

// Limits on what one file may ask for. The shipped scenes nest 16 brackets deep at most.
constexpr int kMaxNesting = 128;

// Recurses once per array or object level. Integers become doubles, so they are exact only up to
// 2^53: 9007199254740993 arrives as 9007199254740992. JSON null falls to the default case and
// gives an empty Value.
Value toValue(const Json& j) {
    switch (j.type()) {
    case Json::value_t::boolean: return Value::boolean(j.get<bool>());
    case Json::value_t::number_integer: return Value::number(static_cast<double>(j.get<std::int64_t>()));
    case Json::value_t::number_unsigned: return Value::number(static_cast<double>(j.get<std::uint64_t>()));
    case Json::value_t::number_float: return Value::number(j.get<double>());
    case Json::value_t::string: return Value::string(j.get<std::string>());
    case Json::value_t::array: {
        std::vector<Value> items;
        for (auto& e : j) items.push_back(toValue(e));
        return Value::array(std::move(items));
    }
    case Json::value_t::object: {
        std::vector<std::pair<std::string, Value>> members;
        for (auto it = j.begin(); it != j.end(); ++it) members.emplace_back(it.key(), toValue(it.value()));
        return Value::object(std::move(members));
    }
    default: return Value();
    }
}

// Goes through toValue so that messages use the type names of Value; this converts the whole
// subtree, which is acceptable on an error path.
const char* jsonTypeName(const Json& j) { return toValue(j).typeName(); }

// Wants exactly n numbers. `out` is written as the elements are checked, so [1, "a", 3] leaves
// out[0] = 1 and returns false; use the result only on true.
bool readVec(const Json& j, int n, float* out) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return false;
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return true;
}

// Holds references to the label and the error list, so both must outlive it.
class Parser {
public:
    Parser(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}

    void fail(const std::string& path, const std::string& problem) {
        errors_.push_back(file_ + ": object '" + path + "': " + problem);
    }

    // Reads one object and, by recursion, its children. Errors never stop it: a bad entry still
    // yields a description, and the caller rejects the whole file because the error list is not
    // empty.
    ObjectDescription object(const Json& j, const std::string& parentPath, size_t index) {
        ObjectDescription d;
        std::string path = parentPath.empty() ? "" : parentPath + "/";
        if (!j.is_object()) {
            errors_.push_back(file_ + ": entry " + std::to_string(index) + (parentPath.empty() ? "" : " under '" + parentPath + "'") +
                              ": expected an object description, got " + jsonTypeName(j));
            return d;
        }
        bool named = false;
        // The name and template are read ahead of the other keys, wherever they stand in the file,
        // because the path in later messages is built from them: "Panel" under "Canvas" reports as
        // "Canvas/Panel".
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) {
                errors_.push_back(file_ + ": entry " + std::to_string(index) + ": \"name\" must be a string");
            } else {
                d.name = it->get<std::string>();
                named = true;
            }
        }
        if (auto it = j.find("template"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) fail(path + d.name, "\"template\" must be a template name");
            else d.templateName = it->get<std::string>();
            // An unnamed instance is called after its template, so {"template": "LevelBasics"} is
            // found under the name "LevelBasics", not "GameObject".
            if (!named) d.name = d.templateName;
        }
        path += d.name;
        // References are split at '/', so an object named "A/B" could not be reached by a path.
        if (d.name.find('/') != std::string::npos) fail(path, "an object name cannot contain '/'");

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            if (key == "name" || key == "template") continue;
            if (key == "tag") {
                if (v.is_string()) d.tag = v.get<std::string>();
                else fail(path, "\"tag\" must be a string");
            } else if (key == "layer") {
                if (v.is_string()) {
                    int l = Layers::nameToLayer(v.get<std::string>());
                    if (l < 0) fail(path, "unknown layer '" + v.get<std::string>() + "'");
                    else d.layer = l;
                } else if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < Layers::kCount) {
                    d.layer = v.get<int>();
                } else {
                    fail(path, "\"layer\" must be a layer name or a number from 0 to 31");
                }
            } else if (key == "active") {
                if (v.is_boolean()) d.active = v.get<bool>();
                else fail(path, std::string("\"active\" must be true or false, got ") + jsonTypeName(v));
            } else if (key == "position") {
                Vec3 p;
                if (readVec(v, 3, &p.x)) d.position = p;
                else fail(path, "\"position\" must be an array of 3 numbers");
            } else if (key == "rotation") {
                Vec3 e;
                Vec4 q;
                // A bare array is tried first and must have three numbers, so four numbers without
                // "quat" are an error. When an object has both valid forms, "quat" wins.
                // contains() has to come before v["quat"], since indexing a const object by an
                // absent key is undefined.
                if (readVec(v, 3, &e.x)) d.rotation = quatFromEuler(e);
                else if (v.is_object() && v.contains("quat") && readVec(v["quat"], 4, &q.x)) d.rotation = quatXYZW(q.x, q.y, q.z, q.w);
                else if (v.is_object() && v.contains("euler") && readVec(v["euler"], 3, &e.x)) d.rotation = quatFromEuler(e);
                else fail(path, "\"rotation\" must be Euler degrees [x, y, z] or {\"quat\": [x, y, z, w]}");
            } else if (key == "scale") {
                Vec3 s;
                // One number scales all axes alike: 2 becomes (2, 2, 2).
                if (v.is_number()) d.scale = Vec3(v.get<float>());
                else if (readVec(v, 3, &s.x)) d.scale = s;
                else fail(path, "\"scale\" must be a number or an array of 3 numbers");
            } else if (key == "components") {
                if (!v.is_array()) {
                    fail(path, "\"components\" must be an array");
                    continue;
                }
                for (auto& cj : v) component(cj, path, d);
            } else if (key == "children") {
                if (!v.is_array()) {
                    fail(path, "\"children\" must be an array");
                    continue;
                }
                size_t i = 0;
                for (auto& child : v) d.children.push_back(object(child, path, i++));
            } else {
                // A misspelt key such as "postion" is an error, so it cannot silently leave the
                // default in place.
                fail(path, "unknown key '" + key + "'");
            }
        }
        return d;
    }

    // Checks the class and the field names only. Whether a value suits its field is decided by the
    // field's setter in resolveFields.
    void component(const Json& j, const std::string& path, ObjectDescription& d) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            fail(path, "a component must be an object with a \"type\" naming its class");
            return;
        }
        ComponentEntry c;
        c.type = j["type"].get<std::string>();
        c.info = ComponentRegistry::instance().find(c.type);
        if (!c.info) {
            fail(path, "unknown component '" + c.type + "'");
            return;
        }
        // createObject calls create() without testing it, so classes that lack one have to be
        // stopped here.
        if (!c.info->create) {
            fail(path, "component '" + c.type + "' cannot be created on its own");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            if (key == "enabled") {
                if (it.value().is_boolean()) c.enabled = it.value().get<bool>();
                else fail(path, "component '" + c.type + "': \"enabled\" must be true or false");
                continue;
            }
            // resolveFields uses the result of findField untested, so only names that are found
            // here may enter c.fields. The message lists the known fields to help with typing
            // errors.
            if (!c.info->findField(key)) {
                std::string known;
                for (auto* f : c.info->allFields()) known += (known.empty() ? "" : ", ") + f->name;
                fail(path, "component '" + c.type + "': unknown field '" + key + "'" +
                               (known.empty() ? " (it has no fields)" : " (fields: " + known + ")"));
                continue;
            }
            c.fields.emplace_back(key, toValue(it.value()));
        }
        d.components.push_back(std::move(c));
    }

private:
    const std::string& file_;
    std::vector<std::string>& errors_;
};

// Puts one problem on each line, up to the cap: 53 problems give 50 lines and "... and 3 more
// problems".
std::string joinErrors(const std::vector<std::string>& errors) {
    // A hostile file can produce a problem per object; the first ones say enough.
    constexpr std::size_t kMaxReported = 50;
    std::string out;
    for (std::size_t i = 0; i < errors.size() && i < kMaxReported; ++i) out += (out.empty() ? "" : "\n") + errors[i];
    if (errors.size() > kMaxReported) out += "\n... and " + std::to_string(errors.size() - kMaxReported) + " more problems";
    return out;
}

} // namespace

// Resets `out` first and fills it along the way, so after a false result it may hold a partial
// description that must not be built.
bool parseSceneText(std::string_view text, const std::string& fileLabel, SceneDescription& out, std::string& error) {
    out = SceneDescription{};
    out.file = fileLabel;
    // Checked on the text first: the parser, toValue and the object walk below all recurse.
    if (auto deep = findDeepNesting(text, kMaxNesting)) {
        error = fileLabel + ": " + deep->message();
        return false;
    }
    Json root;
    try {
        root = Json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const Json::exception& e) {  // syntax, and numbers too large for a double (1e400)
        error = fileLabel + ": malformed JSON: " + e.what();
        return false;
    }
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        error = fileLabel + ": expected an object with an \"objects\" array";
        return false;
    }
    std::vector<std::string> errors;
    // Unknown top-level keys are noted without returning, so the problems inside the objects are
    // reported in the same run.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "objects") errors.push_back(fileLabel + ": unknown key '" + it.key() + "'");
    Parser parser(out.file, errors);
    size_t i = 0;
    // The empty parent path marks a top object: its path then starts with its own name, with no
    // leading '/'.
    for (auto& o : root["objects"]) out.objects.push_back(parser.object(o, "", i++));
    if (!errors.empty()) {
        error = joinErrors(errors);
        return false;
    }
    return true;
}

// The path doubles as the label in messages. An empty file opens well but gives empty text, which
// is not valid JSON, so the result is false.
bool parseSceneFile(const std::string& path, SceneDescription& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseSceneText(ss.str(), path, out, error);
}

// ----------------------------------------------------------------------------------- building

struct PendingFields {
    GameObject* object;
    Component* component;
    // Points into the description tree, which must stay alive and unmoved until resolveFields has
    // run.
    const ComponentEntry* desc;
    std::string path;
    std::string file;
};

// Looks references up among the top objects of one file. Each template instance gets a context of
// its own, so two instances of a template never refer to each other's objects. SceneBuilder's
// header names this class and PendingFields, which is why both stay outside the unnamed
// namespaces.
class FileContext : public FieldContext {
public:
    FileContext(Engine& engine, std::vector<GameObject*> roots) : engine_(engine), roots_(std::move(roots)) {}

    // Splits at the first '/': "Canvas/Panel/Title" looks for a root "Canvas" and then for
    // "Panel/Title" below it. Plain "Canvas" leaves an empty rest, for which find() answers the
    // root itself.
    GameObject* resolveObject(std::string_view path, std::string& error) override {
        std::string_view p = path;
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (GameObject* r : roots_) {
            if (r->name != first) continue;
            // When roots share a name, a miss under one moves on to the next, so the first root
            // that has the whole path wins.
            if (Transform* t = r->transform().find(rest)) return &t->gameObject();
        }
        error = "dangling reference: there is no object '" + std::string(path) + "' in this file";
        return nullptr;
    }

    bool templateExists(std::string_view name, std::string& error) override {
        return engine_.templateDescription(std::string(name), error) != nullptr;
    }

private:
    Engine& engine_;
    std::vector<GameObject*> roots_;
};

namespace {
// Must run after all objects of the file exist. A failing setter adds its message and the
// remaining fields are still set.
void resolveFields(std::vector<PendingFields>& pending, FieldContext& ctx, std::vector<std::string>& errors) {
    for (auto& p : pending)
        for (auto& [name, value] : p.desc->fields) {
            const FieldInfo* f = p.desc->info->findField(name);
            std::string err = f->set(*p.component, value, ctx);
            if (!err.empty())
                errors.push_back(p.file + ": object '" + p.path + "', component '" + p.desc->type + "', field '" +
                                 name + "': " + err);
        }
}
} // namespace

// Creates one object with its subtree and queues its fields in `pending`. `depth` counts nested
// templates, not children, and is raised only on entering a template. It does not bound the number
// of objects: a template holding itself three times could reach 3^16, about 43 million, so the
// object budget is needed as well. Null comes back only when that budget is spent.
GameObject* SceneBuilder::createObject(const ObjectDescription& d, Transform* parent, const std::string& path,
                                       const std::string& file, int depth, std::vector<std::string>& errors,
                                       std::vector<PendingFields>& pending) {
    // The object budget of one load (see kMaxObjectsPerLoad); callers skip a null result.
    if (created_.size() >= kMaxObjectsPerLoad) {
        if (overLimitError_.empty())
            overLimitError_ = file + ": object '" + path + "': this load would create more than " +
                              std::to_string(kMaxObjectsPerLoad) + " objects (does a template contain itself?)";
        return nullptr;
    }
    GameObject* obj = nullptr;
    if (!d.templateName.empty()) {
        std::string err;
        // Depths 0 to 15 may expand a template, so a chain of templates is followed 16 levels down
        // and refused at the next.
        auto tdesc = depth < 16 ? engine_.templateDescription(d.templateName, err) : nullptr;
        if (depth >= 16) err = "templates nested too deep (does '" + d.templateName + "' contain itself?)";
        if (tdesc) {
            // The template's fields go in a separate list because their references are relative to
            // the template's root, not to the file that uses it.
            std::vector<PendingFields> own;
            const ObjectDescription& troot = tdesc->objects.front();
            obj = createObject(troot, parent, troot.name, tdesc->file, depth + 1, errors, own);
            if (!obj) return nullptr;  // over the object budget
            FileContext tctx(engine_, {obj});
            resolveFields(own, tctx, errors);
            // Renamed only after the template's fields are resolved: its own references start with
            // the root's original name and would no longer match.
            obj->name = d.name;
        } else {
            errors.push_back(file + ": object '" + path + "': " + err);
        }
    }
    // Also reached when a template could not be loaded; a plain object takes its place so that the
    // walk can find further problems. A template root was recorded by the inner call, so created_
    // holds it once.
    if (!obj) {
        obj = engine_.createObject(d.name, parent);
        obj->building_ = true;
        created_.push_back(obj);
    }
    // Only what the description states is applied. An instance without "position" keeps the
    // position of the template's root.
    if (d.tag) obj->tag = *d.tag;
    if (d.layer) obj->layer = *d.layer;
    if (d.active) obj->activeSelf_ = *d.active;
    if (d.position) obj->transform().setLocalPosition(*d.position);
    if (d.rotation) obj->transform().setLocalRotation(*d.rotation);
    if (d.scale) obj->transform().setLocalScale(*d.scale);

    // For an instance, these components and the children below are added to those of the template.
    // They use the outer `pending` list, so their references are resolved in the outer file.
    for (const ComponentEntry& cd : d.components) {
        auto c = cd.info->create();
        // The object takes ownership in attachComponent; the raw pointer is kept for the queue.
        Component* raw = c.get();
        raw->enabled_ = cd.enabled;
        obj->attachComponent(std::move(c), cd.info->hooks);
        pending.push_back({obj, raw, &cd, path, file});
    }
    for (const ObjectDescription& child : d.children)
        createObject(child, &obj->transform(), path + "/" + child.name, file, depth, errors, pending);
    return obj;
}

// Appends to `roots`; entries already there would count as targets for references too. On false
// the objects built so far remain until discard() is called.
bool SceneBuilder::build(const SceneDescription& desc, Transform* parent, std::vector<GameObject*>& roots,
                         std::string& error) {
    std::vector<std::string> errors;
    std::vector<PendingFields> pending;
    for (const ObjectDescription& od : desc.objects)
        if (GameObject* root = createObject(od, parent, od.name, desc.file, 0, errors, pending)) roots.push_back(root);
    // The context copies the list of roots, so it is made after the last root has been added.
    FileContext ctx(engine_, roots);
    resolveFields(pending, ctx, errors);
    // At the front it also stays within the number of problems that joinErrors prints.
    if (!overLimitError_.empty()) errors.insert(errors.begin(), overLimitError_);  // the cause of the rest
    if (!errors.empty()) {
        error = joinErrors(errors);
        return false;
    }
    return true;
}

// Clears the list as well, so created() does not hand out pointers to deleted objects.
void SceneBuilder::discard() {
    engine_.discardObjects(created_);
    created_.clear();
}

} // namespace tov
