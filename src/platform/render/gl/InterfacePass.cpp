// The interface pass: the UI draw list clipped into runs of one picture each and drawn on top.

#include "platform/render/gl/InterfacePass.h"

#include "platform/Screen.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/Batches.h"
#include "platform/render/gl/Program.h"
#include "platform/render/shaders/Shaders.h"
#include "platform/ui/UiDraw.h"

namespace tov::gl {

bool InterfacePass::init(std::string& error) {
    if (!(program_ = linkProgram(shaders::kUiVert, shaders::kUiFrag, "", error))) return false;
    screen_ = glGetUniformLocation(program_, "uScreen");
    tex_ = glGetUniformLocation(program_, "uTex");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The byte offsets 0, 8 and 16 follow the field order of Vertex: position, texture
    // coordinates, colour. Changing that struct means changing these calls.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
    glBindVertexArray(0);
    return true;
}

InterfacePass::~InterfacePass() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

void InterfacePass::draw(const UiDrawList& ui, Batches& textures, const std::function<GLuint(const Camera*)>& cameraTexture,
                         FrameStats& stats) {
    const int w = Screen::width(), h = Screen::height();
    if (ui.quads.empty() || w <= 0 || h <= 0) return;
    // first and count are in vertices, six to a quad, as glDrawArrays takes them.
    struct Run {
        GLuint tex;
        size_t first, count;
    };
    std::vector<Run> runs;
    verts_.clear();
    for (const UiQuad& q : ui.quads) {
        // Plain coloured quads use the white picture, so they share the program with textured
        // ones. A camera's texture takes precedence over a sprite.
        GLuint tex = textures.whiteTexture();
        bool flipV = false;
        if (q.renderTexture) {
            tex = cameraTexture(q.renderTexture);
            if (!tex) continue;  // that camera has not drawn
            flipV = true;        // render textures have their first row at the bottom
        } else if (q.texture) {
            tex = textures.texture(q.texture, false);
        }
        // clip holds the minimum corner in x and y and the maximum corner in z and w.
        const Vec2 mn = glm::max(q.min, Vec2(q.clip.x, q.clip.y));
        const Vec2 mx = glm::min(q.max, Vec2(q.clip.z, q.clip.w));
        // Quads clipped away entirely leave before a run is opened, so they cannot split a batch.
        if (mx.x <= mn.x || mx.y <= mn.y) continue;
        const Vec2 size = q.max - q.min;
        // Maps a clipped corner back to its share of the full quad. A quad from x 0 to 100 clipped
        // at 25 gets t = 0.25, so with coordinates 0 to 1 its u starts at 0.25 and the picture is
        // cut, not squeezed.
        auto uvAt = [&](Vec2 p) {
            Vec2 t(size.x != 0.f ? (p.x - q.min.x) / size.x : 0.f, size.y != 0.f ? (p.y - q.min.y) / size.y : 0.f);
            Vec2 uv = q.uvMin + (q.uvMax - q.uvMin) * t;
            // Turned over after the interpolation, so clipping still removes the right part: v
            // 0.25 becomes 0.75.
            if (flipV) uv.y = 1.f - uv.y;
            return uv;
        };
        const Vec2 uv0 = uvAt(mn), uv1 = uvAt(mx);
        const Color& c = q.color;
        const Vertex a{mn.x, mn.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a};
        const Vertex b{mx.x, mn.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a};
        const Vertex d{mx.x, mx.y, uv1.x, uv1.y, c.r, c.g, c.b, c.a};
        const Vertex e{mn.x, mx.y, uv0.x, uv1.y, c.r, c.g, c.b, c.a};
        // Only neighbours are joined. Pictures A, A, B, A make three runs, because reordering them
        // would change which quad covers which.
        if (runs.empty() || runs.back().tex != tex) runs.push_back({tex, verts_.size(), 0});
        // The corners go round the rectangle, and the two triangles share the diagonal from a to
        // d.
        verts_.insert(verts_.end(), {a, b, d, a, d, e});
        runs.back().count += 6;
        stats.uiQuads++;
    }
    if (verts_.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: source 0.5 over 1 gives 0.5
    // + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screen_, static_cast<float>(w), static_cast<float>(h));
    glUniform1i(tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // All runs share one upload; each draw then picks its range.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
    for (const Run& r : runs) {
        glBindTexture(GL_TEXTURE_2D, r.tex);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        stats.drawCalls++;
    }
    glBindVertexArray(0);
    // Depth testing and culling go back on for the passes that follow.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

} // namespace tov::gl
