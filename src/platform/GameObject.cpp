/*
 * Implements a scene object's activation, component attachment and the free functions that forward
 * to an engine. Activation compares the effective state before and after a change, then walks the
 * subtree and has the engine switch the components of each affected object. Both ways of adding a
 * component end in attachComponent, which takes ownership before notifying the engine.
 */
#include "platform/GameObject.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"

namespace tov {

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (on == activeSelf_) return;
    // Must be read before the flag changes. Under an inactive parent, setActive(true) gives false
    // before and after, so no hooks run.
    bool was = activeInHierarchy();
    activeSelf_ = on;
    hierarchyActivationMaybeChanged(was);
}

void GameObject::hierarchyActivationMaybeChanged(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive || building_) return;
    // Walk the subtree: objects whose own flag is off stay inactive either way.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Not pushing the children prunes the whole branch. The starting object is exempt because
        // its own flag is off when it is being deactivated.
        if (o != this && !o->activeSelf_) continue;  // stays inactive either way
        if (now) o->everActive_ = true;
        // Copy: a hook may add or remove components.
        std::vector<Component*> comps;
        for (auto& c : o->components_) comps.push_back(c.get());
        for (Component* c : comps) {
            // A hook run earlier in this loop may have requested this component's destruction.
            if (c->destroyRequested_) continue;
            if (now) engine_->activateComponent(*c);
            else engine_->deactivateComponent(*c);
        }
        // A parent's components are handled before its children's; the stack takes siblings last
        // to first.
        for (Transform* ch : o->transform_.children()) stack.push_back(&ch->gameObject());
    }
}

void GameObject::onParentChanged() {}

void GameObject::setLayerRecursively(int newLayer) {
    layer = newLayer;
    for (Transform* c : transform_.children()) c->gameObject().setLayerRecursively(newLayer);
}

void GameObject::attachComponent(std::unique_ptr<Component> c, unsigned hooks) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->hooks_ = hooks;
    raw->info_ = ComponentRegistry::instance().find(std::type_index(typeid(*raw)));
    components_.push_back(std::move(c));
    // Comes last, so the engine receives a component whose owner, hooks and info are set.
    engine_->componentAttached(*raw);
}

Component* GameObject::addComponent(std::string_view className) {
    const ComponentInfo* info = ComponentRegistry::instance().find(className);
    // A registered class without a create function fails like an unknown one.
    if (!info || !info->create) {
        Log::error("Can't add component '" + std::string(className) + "' to '" + name +
                   "': no such component class is registered");
        return nullptr;
    }
    auto c = info->create();
    Component* raw = c.get();
    attachComponent(std::move(c), info->hooks);
    return raw;
}

GameObject* GameObject::create(std::string n, Transform* parent) {
    return Engine::instance().createObject(std::move(n), parent);
}

GameObject* GameObject::find(std::string_view nameOrPath) { return Engine::instance().find(nameOrPath); }

GameObject* GameObject::findWithTag(std::string_view t) { return Engine::instance().findWithTag(t); }

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view t) {
    return Engine::instance().findGameObjectsWithTag(t);
}

void destroy(Object* target) {
    // Checked before the engine lookup, so null is harmless even when no engine exists.
    if (!target) return;
    Engine::instance().destroy(target);
}

void dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    object->engine().markPersistent(object);
}

} // namespace tov
