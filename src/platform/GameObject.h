#pragma once
// A scene object: name, tag, layer, active flag, transform and a list of components.
// Objects are owned by the engine; game code holds raw pointers for the moment, Ref<> to keep,
// and ObjectId (id()) to name an object stably (engine().findObject).

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/ObjectId.h"
#include "platform/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

class Engine;
struct Template;

class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    /// This object's stable id in its engine (see ObjectId.h): engine().findObject(id()) finds
    /// it until it is destroyed, and nothing after that.
    ObjectId id() const { return id_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const;
    void setActive(bool on);
    bool compareTag(std::string_view t) const { return tag == t; }
    /// Sets the layer of this object and every object below it (inactive ones included).
    void setLayerRecursively(int newLayer);

    // --- components ---
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c), componentHooksOf<T>());
        return raw;
    }
    /// Adds a component by its registered class name; nullptr (and an error logged) if unknown.
    Component* addComponent(std::string_view className);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// First T on this object or below it, depth first; inactive objects only with `includeInactive`.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (auto* t = c->gameObject().template getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every T on this object and below it, depth first in hierarchy order.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().template getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Kept alive when a new scene is loaded (a root object; a child is detached first).
    bool isPersistent() const { return persistent_; }
    /// Destroy has been asked for; the object goes at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }
    Engine& engine() const { return *engine_; }

    // --- the scene of the running engine ---
    /// A new empty object in the current scene, optionally under `parent`.
    static GameObject* create(std::string name = "GameObject", Transform* parent = nullptr);
    /// Active object by name, or by path "A/B/C" (A anywhere in the hierarchy) or "/A/B/C" (A a root).
    static GameObject* find(std::string_view nameOrPath);
    /// First active object with the tag, in creation order.
    static GameObject* findWithTag(std::string_view tag);
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);

private:
    friend class Engine;
    friend class Transform;
    friend class SceneBuilder;
    GameObject(Engine& engine, std::string name);

    void attachComponent(std::unique_ptr<Component> c, unsigned hooks);
    void onParentChanged();
    void hierarchyActivationMaybeChanged(bool wasActive);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (Transform* c : transform_.children())
            c->gameObject().template collectInChildren<T>(out, includeInactive);
    }

    Engine* engine_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool persistent_ = false;
    bool destroyRequested_ = false;
    bool building_ = false;  // being built by the scene loader: lifecycle calls wait
    bool everActive_ = false;
    bool dying_ = false;
    std::uint64_t serial_ = 0;  // creation order
    ObjectId id_;
};

/// Destroys an object (with everything below it) or a component at the end of the frame.
void destroy(Object* target);
inline void destroy(Object& target) { destroy(&target); }
/// Keeps a root object (and its children) alive across scene loads.
void dontDestroyOnLoad(GameObject* object);

} // namespace tov
