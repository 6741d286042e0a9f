#pragma once
// Scene and template files. A file is JSON:
//
//   { "objects": [
//       { "name": "Main Camera", "tag": "MainCamera", "layer": "Default", "active": true,
//         "position": [0, 5, -10], "rotation": [30, 0, 0], "scale": [1, 1, 1],
//         "components": [ { "type": "Camera", "fieldOfView": 60 } ],
//         "children": [ ... ] },
//       { "template": "LevelBasics", "name": "Level Basics", "position": [0, 0, 0] } ] }
//
// "rotation" is Euler degrees [x, y, z] or {"quat": [x, y, z, w]}; "scale" a vector or one number.
// A component's members other than "type" and "enabled" are its registered fields. References to
// objects are paths inside the same file, starting at one of its top objects ("Canvas/Panel").
// An object with "template" is an instance of assets/templates/<name>.json; its name, tag, layer,
// active flag and pose replace the template root's. A template file holds one top object.

#include "platform/Math.h"
#include "platform/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

class Engine;
class GameObject;
class Transform;
struct ComponentInfo;

struct ComponentEntry {
    std::string type;
    const ComponentInfo* info = nullptr;
    bool enabled = true;
    std::vector<std::pair<std::string, Value>> fields;
};

struct ObjectDescription {
    std::string name = "GameObject";
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    std::optional<Vec3> scale;
    std::string templateName;  // non-empty: an instance of that template
    std::vector<ComponentEntry> components;
    std::vector<ObjectDescription> children;
};

struct SceneDescription {
    std::string file;  // where it came from, for error messages
    std::string name;
    std::vector<ObjectDescription> objects;
};

/// Reads and checks a scene or template file: JSON syntax, keys, known component classes and
/// field names, layers. False with `error` naming the file, the object and the problem.
bool parseSceneFile(const std::string& path, SceneDescription& out, std::string& error);
bool parseSceneText(std::string_view text, const std::string& fileLabel, SceneDescription& out, std::string& error);

/// Creates the objects of a description without running their lifecycle, sets their fields and
/// resolves references; the engine then activates them (or discards them on error).
class SceneBuilder {
public:
    /// One build creates at most this many objects, template instances included; past it the
    /// build fails (a template that holds itself, directly or through others, ends here).
    static constexpr std::size_t kMaxObjectsPerLoad = 100000;

    explicit SceneBuilder(Engine& engine) : engine_(engine) {}
    /// Builds under `parent` (nullptr: scene roots). False with every problem found in `error`.
    bool build(const SceneDescription& desc, Transform* parent, std::vector<GameObject*>& roots, std::string& error);
    /// Every object created, in creation order (template instances included).
    const std::vector<GameObject*>& created() const { return created_; }
    /// Deletes what was built, without lifecycle calls (nothing of it ever ran).
    void discard();

private:
    friend class FileContext;
    GameObject* createObject(const ObjectDescription& d, Transform* parent, const std::string& path,
                             const std::string& file, int depth, std::vector<std::string>& errors,
                             std::vector<struct PendingFields>& pending);

    Engine& engine_;
    std::vector<GameObject*> created_;
    std::string overLimitError_;  // set once the object budget is spent
};

} // namespace tov
