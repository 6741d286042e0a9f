#pragma once
// The OpenGL 3.3 core renderer: a directional sun with a soft shadow map, hemisphere ambient
// light, a sky gradient, flat or smooth shading, pictures on meshes, render-to-texture cameras and
// the interface draw list on top. Meshes are drawn instanced: one draw per mesh (and picture) and
// camera, whatever the number of objects using it.
//
// Needs a current OpenGL 3.3 core context (the window's) for its whole life.

#include "platform/render/Renderer.h"

#include <memory>
#include <optional>
#include <string>

namespace tov {

/// How the renderer starts; setQuality changes it later.
struct GLRendererOptions {
    int multisample = 4;  // samples per pixel of the 3D view (smooth edges); 0 or 1: none
    std::optional<GraphicsQuality> quality;  // when set: start with this preset instead (multisample ignored)
};

class GLRenderer : public Renderer {
public:
    /// Compiles the shaders and makes the fixed resources. nullptr with `error` when the context
    /// cannot do it.
    static std::unique_ptr<GLRenderer> create(std::string& error, const GLRendererOptions& options = {});
    /// Where the driver's binaries of the shader programs are kept from run to run (checked
    /// before use; see gl/ProgramCache.h); empty: compile every program (the default).
    static void setProgramCacheFolder(const std::string& folder);
    ~GLRenderer() override;

    void render(const UiDrawList* ui) override;
    /// Reads the window's back buffer (call before swapping).
    bool capture(Image& out) override;
    std::string description() const override;
    /// Takes the preset of `choice` (Auto: Low on a software rasteriser, High elsewhere).
    void setQuality(GraphicsQuality choice) override;
    /// The preset in use (after create without a quality: High's, with the options' multisampling).
    const QualityPreset& preset() const;
    /// Draws with the settings of `p` from the next frame on (benchmarks and tests compare
    /// variants of the presets with it; `p.level` only names it).
    void setPreset(const QualityPreset& p);
    /// Samples per pixel in use (0: no multisampling).
    int multisample() const;
    /// Whether the last frame drew the shadow map (false: it kept the one before, or had none).
    bool shadowMapRedrawn() const;

    /// The texture (OpenGL name) a render-to-texture camera drew into, 0 when it has none yet.
    unsigned cameraTexture(const Camera* camera) const;
    /// Reads the picture a render-to-texture camera drew last (rows top to bottom).
    bool captureCamera(const Camera* camera, Image& out) const;

private:
    GLRenderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tov
