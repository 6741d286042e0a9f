/*
 * Times a minimal OpenGL frame as a baseline: plainGL bakes the chosen meshes into a vertex
 * buffer, builds the programs and render targets, then draws the same frame once per benchmark
 * iteration. Unless full detail is asked for, inView drops renderers outside the view and
 * sameDetail picks the mesh version to bake. Camera, light, geometry and screen size are read only
 * before the timed loop, so later scene changes do not reach the picture. A GL context must be
 * current throughout. The nine-float vertex layout ties together the baking loop, the attribute
 * pointers and the shader locations, so they change together.
 */
#pragma once
// The plain OpenGL reference the render benchmarks compare the game's renderer with: every
// triangle a camera sees, transformed once into one vertex buffer and drawn in one call, with a
// one-light shader; optionally with multisampling and a shadow depth pass of the same triangles
// (four filtered taps, as the game's high preset), so that like is compared with like.
// Every frame ends with glFinish.

#include "platform/Engine.h"
#include "platform/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

namespace plain {

using namespace tov;

// The plain program's shaders; SHADOW adds the depth-map lookup (four filtered taps, as ours).
inline const char* kPlainVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightMatrix;
out vec3 vNormal;
out vec3 vColor;
out vec3 vLight;
void main() {
    vNormal = aNormal;
    vColor = aColor;
    vLight = (uLightMatrix * vec4(aPos, 1.0)).xyz;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
// The brightness factor runs from 0.35, for surfaces in shadow or facing away, to 1.0 for a lit
// surface facing the light. The four taps sit 0.75 texel off centre on both axes, each returning a
// depth comparison rather than a depth, so two passing taps out of four give lit = 0.5.
inline const char* kPlainFragment = R"(
in vec3 vNormal;
in vec3 vColor;
in vec3 vLight;
uniform vec3 uLight;
uniform sampler2DShadow uMap;
uniform vec2 uTexel;
out vec4 outColor;
void main() {
    float lit = 1.0;
#ifdef SHADOW
    vec2 o = uTexel * 0.75;
    lit = 0.25 * (texture(uMap, vec3(vLight.xy + vec2(-o.x, -o.y), vLight.z)) + texture(uMap, vec3(vLight.xy + vec2(o.x, -o.y), vLight.z))
                + texture(uMap, vec3(vLight.xy + vec2(-o.x, o.y), vLight.z)) + texture(uMap, vec3(vLight.xy + vec2(o.x, o.y), vLight.z)));
#endif
    outColor = vec4(vColor * (0.35 + 0.65 * lit * max(dot(normalize(vNormal), uLight), 0.0)), 1.0);
}
)";
inline const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); }
)";
inline const char* kDepthFragment = R"(
void main() {}
)";

// Links a program from two sources that carry no #version line of their own. Returns 0 when
// linking fails; a shader that does not compile shows up that way too, since compile status is not
// read separately. The caller owns the returned program.
inline GLuint plainProgram(const char* vs, const char* fs, bool shadow) {
    const std::string head = std::string("#version 330 core\n") + (shadow ? "#define SHADOW\n" : "");
    GLuint prog = glCreateProgram();
    for (auto [kind, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint sh = glCreateShader(kind);
        // The head goes first because GLSL wants #version ahead of everything else, and SHADOW
        // must be defined before the source tests it.
        const char* parts[2] = {head.c_str(), src};
        glShaderSource(sh, 2, parts, nullptr);
        glCompileShader(sh);
        glAttachShader(prog, sh);
        // An attached shader is only marked for deletion here; it goes away together with the
        // program.
        glDeleteShader(sh);
    }
    glLinkProgram(prog);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

/// The version of a renderer's mesh that our renderer draws for the main camera: the size
/// measure the renderer documents (the bounding box's diagonal in pixels) through Mesh::lodFor.
inline const Mesh& sameDetail(const Camera& cam, const MeshRenderer& r) {
    const Bounds b = r.bounds();
    const float depth = glm::dot(b.center - cam.transform().position(), cam.transform().forward());
    // Projected size of the bounding sphere: a half diagonal of 1 at depth 10, with a projection
    // factor of 1.732 and a height of 720, gives 2 * 1.732 * 720 * 0.5 / 10, about 125 pixels. The
    // floor on depth keeps centres at or behind the camera from dividing by zero or turning the
    // size negative; they count as huge instead.
    const float pixels = 2.f * glm::length(b.extents) * cam.projectionMatrix()[1][1] * Screen::height() * 0.5f / std::max(depth, 1e-3f);
    const auto* lod = r.mesh.mesh->lodFor(pixels);
    return lod ? **lod : *r.mesh.mesh;
}

/// Whether `r`'s bounds touch the camera's view (our renderer leaves the others out).
inline bool inView(const Camera& cam, const MeshRenderer& r) {
    // The six clip planes come straight from the rows of the view-projection matrix, as a point is
    // inside when -w <= x, y, z <= w. glm stores columns, so row() gathers one element from each.
    const Mat4 m = cam.projectionMatrix() * cam.worldToCameraMatrix();
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Bounds b = r.bounds();
    // The last dot product is the box's reach towards the plane: a centre at -3 with reach 2 gives
    // -1 and is out, with reach 4 it gives 1 and stays. Planes need no normalising since only the
    // sign matters. A box near a frustum corner can pass while lying outside.
    for (const Vec4& p : {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)})
        if (glm::dot(Vec3(p), b.center) + p.w + glm::dot(glm::abs(Vec3(p)), b.extents) < 0.f) return false;
    return true;
}

constexpr int kPlainShadowSize = 2048;

inline void plainGL(benchmark::State& state, const tov::Engine& engine, const tov::Camera& cam, const tov::Light& sun,
                    bool fullDetail, int samples, bool shadow) {
    // Every triangle of the scene, transformed to world space once, in one buffer.
    std::vector<float> verts;
    for (MeshRenderer* r : camerasVisibleRenderers(cam, drawableRenderers(engine))) {
        if (!fullDetail && !inView(cam, *r)) continue;
        const Mesh& m = fullDetail ? *r->mesh.mesh : sameDetail(cam, *r);
        const Mat4& M = r->transform().localToWorldMatrix();
        // Normals take the inverse transpose so that they stay perpendicular to the surface under
        // uneven scaling.
        const glm::mat3 N = glm::transpose(glm::inverse(glm::mat3(M)));
        // Indices are expanded, so a vertex shared by several triangles is written once for each
        // use and glDrawArrays needs no index buffer.
        for (std::uint32_t idx : m.indices) {
            const Vec3 p = Vec3(M * Vec4(m.positions[idx], 1.f));
            const Vec3 n = glm::normalize(N * m.normals[idx]);
            verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, r->color.r, r->color.g, r->color.b});
        }
    }
    GLuint prog = plainProgram(kPlainVertex, kPlainFragment, shadow);
    GLuint depthProg = shadow ? plainProgram(kDepthVertex, kDepthFragment, false) : 0;
    if (!prog || (shadow && !depthProg)) {
        state.SkipWithError("the plain shader did not link");
        return;
    }
    GLuint vao, vbo;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(a);
        // Stride is 36 bytes; position, normal and colour start at bytes 0, 12 and 24.
        glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float), reinterpret_cast<void*>(a * 3 * sizeof(float)));
    }
    const Mat4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
    const Vec3 sunDir = glm::normalize(sun.transform().forward());
    // The shader takes the dot product with the direction towards the light, hence the sign
    // change.
    const Vec3 light = -sunDir;
    const auto vertexCount = static_cast<GLsizei>(verts.size() / 9);
    const int w = Screen::width(), h = Screen::height();

    // The sun's box round every triangle, as a plain program would fit it.
    Mat4 lightViewProj(1.f);
    GLuint depthFbo = 0, depthTex = 0;
    if (shadow) {
        // An up vector parallel to the view direction gives no valid basis, so a nearly vertical
        // sun, such as (0, -1, 0), uses Z instead of Y.
        const Mat4 lightView = glm::lookAtLH(Vec3(0.f), sunDir, std::abs(sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
        Vec3 mn(1e30f), mx(-1e30f);
        for (size_t i = 0; i < verts.size(); i += 9) {
            const Vec3 p = Vec3(lightView * Vec4(verts[i], verts[i + 1], verts[i + 2], 1.f));
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        // One unit of slack in depth keeps the nearest and farthest triangles off the clip planes.
        lightViewProj = glm::orthoLH_NO(mn.x, mx.x, mn.y, mx.y, mn.z - 1.f, mx.z + 1.f) * lightView;
        glGenTextures(1, &depthTex);
        glBindTexture(GL_TEXTURE_2D, depthTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kPlainShadowSize, kPlainShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Required by sampler2DShadow: lookups compare against the stored depth, and the linear
        // filter set above can then blend comparison results.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glGenFramebuffers(1, &depthFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, depthFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex, 0);
        // The framebuffer has depth only, so colour drawing and reading are switched off.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    // Scales first, then shifts: clip coordinates from -1 to 1 become 0 to 1, as texture lookups
    // and stored depths use.
    const Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    glUseProgram(prog);
    glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(glGetUniformLocation(prog, "uLightMatrix"), 1, GL_FALSE, glm::value_ptr(bias * lightViewProj));
    glUniform3fv(glGetUniformLocation(prog, "uLight"), 1, glm::value_ptr(light));
    // Must match the texture unit that the frame binds the depth map to. Without SHADOW the
    // uniform is not active, and GL ignores setting it.
    glUniform1i(glGetUniformLocation(prog, "uMap"), 1);
    const Vec2 texel(1.f / kPlainShadowSize);
    glUniform2fv(glGetUniformLocation(prog, "uTexel"), 1, glm::value_ptr(texel));
    if (depthProg) {
        glUseProgram(depthProg);
        glUniformMatrix4fv(glGetUniformLocation(depthProg, "uViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
    }

    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    // With 0 or 1 samples msFbo stays 0, which makes the frame draw directly into the default
    // framebuffer.
    if (samples > 1) {
        glGenFramebuffers(1, &msFbo);
        glGenRenderbuffers(1, &msColor);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    }

    auto frame = [&] {
        glBindVertexArray(vao);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        if (depthFbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, depthFbo);
            glViewport(0, 0, kPlainShadowSize, kPlainShadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes stored depths away from the light, more on steep slopes, so that surfaces do
            // not shadow themselves. It is turned off again before the camera pass, whose depths
            // must stay unshifted.
            glPolygonOffset(1.5f, 3.f);
            glUseProgram(depthProg);
            glDrawArrays(GL_TRIANGLES, 0, vertexCount);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glViewport(0, 0, w, h);
        glClearColor(0.6f, 0.75f, 0.9f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(prog);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, depthTex);
        glActiveTexture(GL_TEXTURE0);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        // Multisampled colour is resolved by the blit; source and destination rectangles must be
        // the same size for that.
        if (msFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // Waits for the drawing to complete, so an iteration's time covers the rendering and not
        // just the issuing of commands.
        glFinish();
    };
    // One untimed frame first, so first-use costs such as uploads stay out of the measurement.
    frame();
    for (auto _ : state) frame();
    // triangles/frame: those of the camera's view, drawn once more into the depth map when
    // there is a shadow ("shadow triangles", the same triangles).
    state.counters["triangles/frame"] = static_cast<double>(vertexCount / 3);
    state.counters["shadow triangles"] = depthProg ? static_cast<double>(vertexCount / 3) : 0.0;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["samples"] = samples;
    // Names that were never generated are still 0 here, which the GL delete calls ignore.
    glDeleteFramebuffers(1, &msFbo);
    glDeleteRenderbuffers(1, &msColor);
    glDeleteRenderbuffers(1, &msDepth);
    glDeleteFramebuffers(1, &depthFbo);
    glDeleteTextures(1, &depthTex);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(prog);
    if (depthProg) glDeleteProgram(depthProg);
}

} // namespace plain
