/*
 * Draws the opaque objects a camera sees into an offscreen buffer, each in a flat colour that
 * encodes a number, then reads the pixels back so that each one tells which object is in front
 * there. create() builds the program, and draw() does the rest: it sizes the buffers, uploads
 * meshes it has not met, numbers the renderers as it draws them and decodes the colours into the
 * caller's picture. Buffers and meshes stay in Impl between calls, so repeated draws of one size
 * reuse them. All of it needs a current OpenGL context.
 */
#include "platform/render/IdPass.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/Program.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <unordered_map>

namespace tov {

namespace {

// Neither text has a version line, because linkProgram puts one in front.
const char* kIdVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";
const char* kIdFragment = R"(
uniform vec4 uId;
out vec4 outColor;
void main() { outColor = uId; }
)";

struct GpuMesh {
    std::shared_ptr<const Mesh> source;  // kept while its buffers live
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

} // namespace

// Owns the OpenGL objects of the pass. Zero names mean not made yet, which is also the state when
// create() fails to link.
struct IdPass::Impl {
    GLuint prog = 0;
    GLint mvp = -1, id = -1;
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes;

    ~Impl() {
        for (auto& [_, g] : meshes) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colour) glDeleteRenderbuffers(1, &colour);
        if (depth) glDeleteRenderbuffers(1, &depth);
        if (prog) glDeleteProgram(prog);
    }

    // Makes the buffers on first use and gives them new storage when the size changes. draw() has
    // already turned away sizes of zero or less.
    void size(int w, int h) {
        if (fbo && w == width && h == height) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &colour);
            glGenRenderbuffers(1, &depth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        width = w;
        height = h;
    }

    // Uploads a mesh once per id, positions and indices only, since the pass needs no normals or
    // pictures. The reference outlives later insertions, as an unordered_map does not move its
    // elements.
    GpuMesh& gpu(const std::shared_ptr<const Mesh>& mesh) {
        auto [it, fresh] = meshes.try_emplace(mesh->id);
        GpuMesh& g = it->second;
        if (!fresh) return g;
        g.source = mesh;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->positions.size() * sizeof(Vec3)), mesh->positions.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
        // The vertex array records this binding, so it has to be made while g.vao is bound and
        // must not be undone before the vertex array is unbound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                     mesh->indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        g.indexCount = static_cast<GLsizei>(mesh->indices.size());
        return g;
    }
};

IdPass::IdPass() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
IdPass::~IdPass() = default;

std::unique_ptr<IdPass> IdPass::create(std::string& error) {
    std::unique_ptr<IdPass> pass(new IdPass());
    pass->impl_->prog = gl::linkProgram({"id pass vertex", kIdVertex}, {"id pass fragment", kIdFragment}, "", error);
    if (!pass->impl_->prog) return nullptr;
    pass->impl_->mvp = glGetUniformLocation(pass->impl_->prog, "uMvp");
    pass->impl_->id = glGetUniformLocation(pass->impl_->prog, "uId");
    return pass;
}

// Fills `out` even when there is nothing to draw: every id is then 0 and the renderer list is
// empty. A pixel's id n stands for out.renderers[n - 1].
void IdPass::draw(const Camera& camera, int width, int height, IdPicture& out) {
    Impl& d = *impl_;
    out.width = width;
    out.height = height;
    out.renderers.clear();
    out.ids.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    Engine* engine = Engine::current();
    if (!engine || width <= 0 || height <= 0) return;

    GLint before = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &before);
    d.size(width, height);
    // GL_FRAMEBUFFER binds for reading as well as drawing, so glReadPixels below reads this same
    // buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    glViewport(0, 0, width, height);
    // A leftover scissor rectangle or write mask would limit the clear too, and blending would mix
    // two ids into a wrong one.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Black decodes to id 0, which means no object.
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glUseProgram(d.prog);

    const Mat4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    for (MeshRenderer* r : camerasVisibleRenderers(camera, drawableRenderers(*engine))) {
        if (r->color.a < 0.999f || !r->mesh.mesh) continue;  // see-through: hides nothing
        out.renderers.push_back(r);
        // Taken after the push, so ids start at 1. Skipped renderers use none: if the second of
        // three is see-through, the third gets id 2.
        const std::uint32_t id = static_cast<std::uint32_t>(out.renderers.size());
        const Mat4& m = r->transform().localToWorldMatrix();
        const Mat4 mvp = viewProj * m;
        // as the scene pass: a mirroring transform turns the winding round
        glFrontFace(glm::determinant(glm::mat3(m)) < 0.f ? GL_CCW : GL_CW);
        glUniformMatrix4fv(d.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
        // Splits the id into three bytes, lowest in red, which 8-bit channels give back exactly.
        // Id 300 becomes red 44 and green 1, read back as 44 + 1 * 256. Only the low 24 bits fit.
        glUniform4f(d.id, static_cast<float>(id & 0xffu) / 255.f, static_cast<float>((id >> 8) & 0xffu) / 255.f,
                    static_cast<float>((id >> 16) & 0xffu) / 255.f, 1.f);
        GpuMesh& g = d.gpu(r->mesh.mesh);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glFrontFace(GL_CW);

    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Waits for the drawing to finish. Rows arrive bottom first: in a 4x3 picture ids[0] is the
    // bottom left pixel and ids[8] the top left one.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 0; i < out.ids.size(); ++i)
        out.ids[i] = static_cast<std::uint32_t>(rgba[i * 4]) | static_cast<std::uint32_t>(rgba[i * 4 + 1]) << 8 |
                     static_cast<std::uint32_t>(rgba[i * 4 + 2]) << 16;
    // leave the state as a fresh context has it, for whoever draws next
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(before));
}

} // namespace tov
