#pragma once
// The interface pass: the frame's UI draw list over the whole window, blended, without depth.
// Quads are clipped to their clip rectangle here (their texture coordinates follow), so a clip
// never breaks a batch: consecutive quads with the same picture are one draw.

#include <epoxy/gl.h>

#include <functional>
#include <string>
#include <vector>

namespace tov {

class Camera;
struct FrameStats;
struct UiDrawList;

namespace gl {

class Batches;

class InterfacePass {
public:
    /// Builds the interface program and its vertex array; false with `error` when it does not build.
    bool init(std::string& error);
    ~InterfacePass();

    /// Draws `ui` onto the window's framebuffer, pictures from `textures`. `cameraTexture` gives
    /// the texture a render-to-texture camera drew into (0: none yet; such quads are left out).
    void draw(const UiDrawList& ui, Batches& textures, const std::function<GLuint(const Camera*)>& cameraTexture,
              FrameStats& stats);

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };

    GLuint program_ = 0;
    GLint screen_ = -1, tex_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> verts_;
};

} // namespace gl
} // namespace tov
