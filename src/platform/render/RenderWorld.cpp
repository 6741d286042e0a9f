/*
 * Keeps lists of pointers to components it does not own. They enter through componentAttached(),
 * which the constructor also calls for those already present, and leave through remove(). Each
 * component's renderWorld_ points back to the world that lists it, so it must be set and cleared
 * together with the list entry.
 */
#include "platform/render/RenderWorld.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace tov {

namespace {
// Shifts later entries down, so the rest keep their creation order, at the cost of a pass over the
// list.
template <class T>
void eraseFrom(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

RenderWorld::RenderWorld(Engine& engine) : System(engine) {
    for (GameObject* o : engine.allObjects())
        for (auto& c : o->components()) componentAttached(*c);
}

RenderWorld::~RenderWorld() {
    // Components may outlive the world; without this their destructors would call remove() on a
    // dead object.
    for (MeshRenderer* r : renderers_) r->renderWorld_ = nullptr;
    for (Camera* c : cameras_) c->renderWorld_ = nullptr;
    for (Light* l : lights_) l->renderWorld_ = nullptr;
    for (RenderSettings* s : settings_) s->renderWorld_ = nullptr;
}

void RenderWorld::componentAttached(Component& component) {
    if (auto* r = dynamic_cast<MeshRenderer*>(&component)) {
        // A second entry would overwrite listIndex_, and the single remove() would then leave a
        // dangling pointer behind.
        if (r->renderWorld_) return;
        r->renderWorld_ = this;
        r->listIndex_ = renderers_.size();
        renderers_.push_back(r);
    } else if (auto* c = dynamic_cast<Camera*>(&component)) {
        if (c->renderWorld_) return;
        c->renderWorld_ = this;
        cameras_.push_back(c);
    } else if (auto* l = dynamic_cast<Light*>(&component)) {
        if (l->renderWorld_) return;
        l->renderWorld_ = this;
        lights_.push_back(l);
    } else if (auto* s = dynamic_cast<RenderSettings*>(&component)) {
        if (s->renderWorld_) return;
        s->renderWorld_ = this;
        settings_.push_back(s);
    }
}

RenderWorld* RenderWorld::current() {
    Engine* engine = Engine::current();
    return engine ? engine->find<RenderWorld>() : nullptr;
}

void RenderWorld::remove(MeshRenderer& renderer) {
    // Swap-remove: the last renderer takes this one's place.
    const size_t i = renderer.listIndex_;
    // The index alone proves nothing, as it starts at 0 for an unlisted renderer; comparing the
    // pointer keeps another one from being evicted.
    if (i >= renderers_.size() || renderers_[i] != &renderer) return;
    // Removing B from A, B, C, D puts D in slot 1 and leaves A, D, C. If the renderer is itself
    // last, it is written over itself and popped.
    MeshRenderer* last = renderers_.back();
    renderers_[i] = last;
    last->listIndex_ = i;
    renderers_.pop_back();
    renderer.renderWorld_ = nullptr;
}

void RenderWorld::remove(Camera& camera) {
    eraseFrom(cameras_, &camera);
    camera.renderWorld_ = nullptr;
}

void RenderWorld::remove(Light& light) {
    eraseFrom(lights_, &light);
    light.renderWorld_ = nullptr;
}

void RenderWorld::remove(RenderSettings& settings) {
    eraseFrom(settings_, &settings);
    settings.renderWorld_ = nullptr;
}

} // namespace tov
