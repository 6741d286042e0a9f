// The edge-smoothing pass: its picture of the window and the full-screen draw.

#include "platform/render/gl/EdgePass.h"

#include "platform/Log.h"
#include "platform/render/gl/Program.h"
#include "platform/render/shaders/Shaders.h"

namespace tov::gl {

// Needs the OpenGL context still current. The vertex array may be 0 here, a name that OpenGL
// ignores on deletion.
EdgePass::~EdgePass() {
    release();
    glDeleteVertexArrays(1, &vao_);
    if (prog_) glDeleteProgram(prog_);
}

// Builds the program on the first call that needs it. A failed build is remembered in failed_, so
// it is logged once and not tried again every frame.
bool EdgePass::build() {
    if (prog_) return true;
    if (failed_) return false;
    std::string error;
    if (!(prog_ = linkProgram(shaders::kEdgesVert, shaders::kEdgesFrag, "", error))) {
        Log::error("The edge-smoothing shader could not be built: " + error);
        failed_ = true;
        return false;
    }
    texel_ = glGetUniformLocation(prog_, "uTexel");
    scene_ = glGetUniformLocation(prog_, "uScene");
    // Holds no attributes, but a core profile refuses to draw without a vertex array bound.
    glGenVertexArrays(1, &vao_);
    return true;
}

// The caller must bind the result: a reused framebuffer is returned without being bound, and
// making or resizing one leaves framebuffer 0 bound.
GLuint EdgePass::target(int w, int h) {
    if (w <= 0 || h <= 0 || !build()) return 0;
    if (fbo_ && width_ == w && height_ == h) return fbo_;
    // The names are made once; a resize only gives them new storage, so the returned framebuffer
    // keeps its number.
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &color_);
        glGenRenderbuffers(1, &depth_);
    }
    width_ = w;
    height_ = h;
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and without them this texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::warning("The edge-smoothing picture could not be made (" + std::to_string(w) + "x" + std::to_string(h) + ")");
        release();
        failed_ = true;
        return 0;
    }
    return fbo_;
}

void EdgePass::draw() {
    if (!fbo_ || !prog_) return;
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(prog_);
    glUniform1i(scene_, 0);
    // One pixel in texture coordinates: 800x600 gives 0.00125 and about 0.00167.
    glUniform2f(texel_, 1.f / static_cast<float>(width_), 1.f / static_cast<float>(height_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Only culling and the depth test come back on; blending and the scissor test stay off for
    // whatever draws next.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
}

void EdgePass::release() {
    // The three names are made and deleted together, so fbo_ answers for all. The program stays,
    // ready for the next target().
    if (!fbo_) return;
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

} // namespace tov::gl
