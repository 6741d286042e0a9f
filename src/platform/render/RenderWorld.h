#pragma once
// What an engine has to draw: its mesh renderers, cameras, lights and render settings, each list
// in the order the components were made. A system of the engine (engine.add<RenderWorld>()):
// every such component added to one of its objects joins the lists there and leaves them when it
// is deleted. The lists hold components whatever their state; the queries that draw (Camera::
// allCameras(), drawableRenderers(), resolveLighting()) keep the enabled ones on active objects.
//
// The static lists MeshRenderer::all(), Light::all() and RenderSettings::all() read the lists of
// the current engine's render world (empty without one).

#include "platform/System.h"

#include <vector>

namespace tov {

class Camera;
class Light;
class MeshRenderer;
class RenderSettings;

class RenderWorld : public System {
public:
    /// Takes in the components already on the engine's objects (in creation order).
    explicit RenderWorld(Engine& engine);
    /// The components still listed forget this world.
    ~RenderWorld() override;

    void componentAttached(Component& component) override;

    const std::vector<MeshRenderer*>& meshRenderers() const { return renderers_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<RenderSettings*>& renderSettings() const { return settings_; }

    /// The render world of the current engine, or nullptr when there is no engine or it has none.
    static RenderWorld* current();

    // Called by the components when they are deleted.
    void remove(MeshRenderer& renderer);
    void remove(Camera& camera);
    void remove(Light& light);
    void remove(RenderSettings& settings);

private:
    std::vector<MeshRenderer*> renderers_;  // swap-removed (their order only decides draw order)
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
};

} // namespace tov
