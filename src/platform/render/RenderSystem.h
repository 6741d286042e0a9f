#pragma once
// Drawing as a system of the engine: owns the renderer (OpenGL or the null one) and draws the
// frame in the render phase, after the interface system has built this frame's draw list in the
// late-update phase, which it puts on top.

#include "platform/System.h"
#include "platform/render/Renderer.h"

#include <memory>

namespace tov {

class RenderSystem : public System {
public:
    /// Draws with `renderer` (must not be null).
    RenderSystem(Engine& engine, std::unique_ptr<Renderer> renderer);
    void render() override;

    Renderer& renderer() const { return *renderer_; }

private:
    std::unique_ptr<Renderer> renderer_;
};

} // namespace tov
