#pragma once
// The edge-smoothing pass of the presets without multisampling: the screen cameras draw into a
// picture of the window's size (with its own depth buffer), which one full-screen draw then
// copies onto the window, smoothing the stair-steps along geometric edges
// (shaders/edges.frag.glsl). The interface is drawn after it, sharp.

#include <epoxy/gl.h>

#include <string>

namespace tov::gl {

class EdgePass {
public:
    ~EdgePass();
    /// The framebuffer the screen cameras draw into this frame (w x h pixels), made or resized
    /// as needed; 0 when it cannot be made (then they draw onto the window, unsmoothed).
    GLuint target(int w, int h);
    /// Draws the picture onto the bound framebuffer (the window), smoothed.
    void draw();
    /// Lets go the picture (a preset without the pass).
    void release();

private:
    bool build();
    GLuint prog_ = 0, vao_ = 0;
    GLint texel_ = -1, scene_ = -1;
    bool failed_ = false;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

} // namespace tov::gl
