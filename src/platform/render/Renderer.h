#pragma once
// Drawing one frame of the current engine: every enabled camera on an active object, in
// increasing depth, draws the enabled mesh renderers on active objects whose layer its culling
// mask has, into its viewport rectangle or its own texture; then the interface draw list goes
// over everything.
//
// GLRenderer (render/GLRenderer.h) does it with OpenGL; NullRenderer works out the same frame
// (which camera draws what) without any graphics, for headless runs and tests.

#include "platform/render/Quality.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {

class Camera;
class Engine;
class MeshRenderer;
struct Image;
struct UiDrawList;

/// The mesh renderers of `engine` that can be drawn at all: enabled, on an active object that is
/// not being destroyed, with a mesh.
std::vector<MeshRenderer*> drawableRenderers(const Engine& engine);
/// Of `renderers`, the ones `camera` draws: drawable, and on a layer in its culling mask
/// (-1 every layer, 0 none, bit n = layer n). Order is kept.
std::vector<MeshRenderer*> camerasVisibleRenderers(const Camera& camera, const std::vector<MeshRenderer*>& renderers);

/// What one frame drew.
struct FrameStats {
    struct CameraPass {
        Camera* camera = nullptr;
        int renderers = 0;  // mesh renderers it drew
    };
    std::vector<CameraPass> cameras;  // in the order they were drawn
    int drawCalls = 0;
    long long triangles = 0;
    int uiQuads = 0;
    bool shadowPass = false;
    // Of drawCalls and triangles, those of the sun's shadow pass (none in a frame that kept the map).
    int shadowDrawCalls = 0;
    long long shadowTriangles = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    /// Draws one frame of the current engine with the interface list `ui` (may be null) on top.
    virtual void render(const UiDrawList* ui) = 0;
    /// The pixels of the last frame (rows top to bottom). False when there are none to read.
    virtual bool capture(Image& out) = 0;
    /// A one-line description ("OpenGL 4.5 (Core Profile) Mesa ... llvmpipe", "no graphics").
    virtual std::string description() const = 0;
    /// Draws from the next frame on with the preset `choice` stands for (Auto: decided for the
    /// driver). A renderer that draws nothing ignores it.
    virtual void setQuality(GraphicsQuality choice) { (void)choice; }
    const FrameStats& lastFrame() const { return stats_; }

protected:
    FrameStats stats_;
};

/// Headless: decides the frame like the real renderer (cameras in order, what each one draws)
/// and draws nothing; no graphics library is touched.
class NullRenderer : public Renderer {
public:
    void render(const UiDrawList* ui) override;
    bool capture(Image& out) override { return false; }
    std::string description() const override { return "no graphics (headless)"; }
};

} // namespace tov
