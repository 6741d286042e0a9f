#pragma once
// Drawing as a system of the engine: owns the renderer (OpenGL or the null one) and draws the
// frame in the render phase, after the interface system has built this frame's draw list in the
// late-update phase, which it puts on top. Before each frame it hands the renderer the graphics
// quality: the stored setting (kGraphicsQualityKey), or the one forced for this run; a change
// shows in the very next frame. When a scene file has been read, the pictures it names are
// decoded together before its objects ask for them one by one.

#include "platform/System.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <optional>

namespace tov {

class RenderSystem : public System {
public:
    /// Draws with `renderer` (must not be null).
    RenderSystem(Engine& engine, std::unique_ptr<Renderer> renderer);
    void render() override;
    /// Reads the pictures the scene (and the templates it uses) names, several at once.
    void sceneDescribed(const SceneDescription& scene) override;

    Renderer& renderer() const { return *renderer_; }
    /// Draws with `quality` whatever the stored setting says (nothing: follow the setting again).
    void forceQuality(std::optional<GraphicsQuality> quality) { forced_ = quality; }
    /// The quality choice the renderer has now (Auto until the first frame).
    GraphicsQuality quality() const { return applied_.value_or(GraphicsQuality::Auto); }

private:
    std::unique_ptr<Renderer> renderer_;
    std::optional<GraphicsQuality> forced_;
    std::optional<GraphicsQuality> applied_;
};

} // namespace tov
