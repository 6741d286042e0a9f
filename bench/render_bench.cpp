// Frame time of a toy town of 5,000 primitives (cubes, spheres and cylinders on a ground plane, a
// sun with shadows) at 1280 x 720, off screen (the benchmark sets SDL_VIDEODRIVER=offscreen):
//
//   Preset/low|medium|high  the game's GLRenderer at each graphics preset (what the settings panel
//                     offers; auto picks low on a software rasteriser, high elsewhere)
//   OurRenderer/...   the same renderer with hand-picked multisampling and shadow, as before
//   Plain/...         a minimal program in the same context: every triangle our renderer draws for
//                     the camera (the coarser versions of small round shapes included), transformed
//                     once into one vertex buffer, one draw call; with the same features where the
//                     name says so: ms4 = 4x multisampling, shadow = a 2048 x 2048 depth pass of
//                     the same triangles read with four filtered taps
//   PlainGL           the full-detail triangles in one draw (more triangles than any preset draws)
//
// Like with like: Preset/high against Plain/ms4_shadow, Preset/low against Plain/floor.
//
// Every iteration ends with glFinish, so the time is the whole frame, not just its submission.

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderWorld.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tov;

constexpr int kPrimitives = 5000;
constexpr int kWidth = 1280, kHeight = 720;

struct World {
    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
    Camera* camera = nullptr;
    Light* sun = nullptr;
    long long triangles = 0;  // of the scene, drawn once
};

World* g_world = nullptr;

GameObject* addPrimitive(Engine& e, const char* mesh, Vec3 pos, Vec3 scale, Color c, Vec3 euler = Vec3(0.f)) {
    GameObject* o = e.createObject(mesh);
    o->transform().setPosition(pos);
    o->transform().setLocalScale(scale);
    o->transform().setLocalEulerAngles(euler);
    auto* r = o->addComponent<MeshRenderer>();
    r->setMesh(mesh);
    r->color = c;
    r->smooth = std::string(mesh) != "cube";
    return o;
}

bool setUp(std::string& error) {
    auto w = std::make_unique<World>();
    WindowOptions wo;
    wo.width = kWidth;
    wo.height = kHeight;
    wo.vsync = false;
    wo.title = "render bench";
    w->window = Window::open(wo, error);
    if (!w->window) return false;
    w->engine = std::make_unique<Engine>();
    Engine& e = *w->engine;
    e.add<RenderWorld>();

    // A town square of 100 x 50 little things with some variety in size, turn and colour.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    const char* kinds[3] = {"cube", "sphere", "cylinder"};
    const Color palette[6] = {{0.89f, 0.23f, 0.18f, 1}, {0.23f, 0.48f, 0.84f, 1}, {0.95f, 0.77f, 0.24f, 1},
                              {0.36f, 0.70f, 0.34f, 1}, {0.61f, 0.44f, 0.82f, 1}, {0.96f, 0.90f, 0.78f, 1}};
    for (int i = 0; i < kPrimitives; ++i) {
        const int gx = i % 100, gz = i / 100;
        const char* kind = kinds[i % 3];
        const float s = 0.5f + 0.5f * unit(rng);
        Vec3 scale(s);
        if (kind == std::string("cylinder")) scale.y = s * 0.5f;
        const Vec3 pos((gx - 49.5f) * 1.2f, s * 0.5f, (gz - 24.5f) * 1.2f);
        addPrimitive(e, kind, pos, scale, palette[(i * 7) % 6], Vec3(0.f, unit(rng) * 360.f, 0.f));
    }
    addPrimitive(e, "plane", Vec3(0.f), Vec3(13.f, 1.f, 7.f), {0.49f, 0.76f, 0.42f, 1});

    GameObject* cam = e.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0.f, 38.f, -62.f});
    cam->transform().setLocalEulerAngles({35.f, 0.f, 0.f});
    w->camera = cam->addComponent<Camera>();
    w->camera->fieldOfView = 55.f;
    w->camera->farClipPlane = 300.f;

    GameObject* sun = e.createObject("Sun");
    sun->transform().setLocalEulerAngles({50.f, 60.f, 0.f});
    w->sun = sun->addComponent<Light>();
    e.step(1.f / 60.f);  // everything awake and enabled

    for (MeshRenderer* r : drawableRenderers(e)) w->triangles += static_cast<long long>(r->mesh.mesh->triangleCount());
    g_world = w.release();
    return true;
}

void report(benchmark::State& state, long long trianglesPerFrame) {
    state.counters["triangles/frame"] = static_cast<double>(trianglesPerFrame);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void ourRenderer(benchmark::State& state, int samples, bool shadows) {
    std::string error;
    GLRendererOptions opts;
    opts.multisample = samples;
    auto renderer = GLRenderer::create(error, opts);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    g_world->sun->shadows = shadows;
    renderer->render(nullptr);  // uploads the meshes and builds the shaders
    glFinish();
    for (auto _ : state) {
        renderer->render(nullptr);
        glFinish();
    }
    report(state, renderer->lastFrame().triangles);
    state.counters["draw calls"] = renderer->lastFrame().drawCalls;
    g_world->sun->shadows = true;
}

void preset(benchmark::State& state, GraphicsQuality q) {
    std::string error;
    GLRendererOptions opts;
    opts.quality = q;
    auto renderer = GLRenderer::create(error, opts);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer->render(nullptr);
    glFinish();
    for (auto _ : state) {
        renderer->render(nullptr);
        glFinish();
    }
    report(state, renderer->lastFrame().triangles);
    state.counters["draw calls"] = renderer->lastFrame().drawCalls;
    state.counters["samples"] = renderer->preset().multisample;
}

// The town stands still, so the shadow map is drawn once and kept; MovingCaster moves one
// caster every frame, so the map is drawn every frame (the worst case of the cache).
void presetMoving(benchmark::State& state, GraphicsQuality q) {
    std::string error;
    GLRendererOptions opts;
    opts.quality = q;
    auto renderer = GLRenderer::create(error, opts);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    MeshRenderer* mover = drawableRenderers(*g_world->engine).front();
    const Vec3 home = mover->transform().position();
    int i = 0;
    for (auto _ : state) {
        mover->transform().setPosition(home + Vec3(0.f, 0.f, 0.01f * static_cast<float>(++i % 2)));
        renderer->render(nullptr);
        glFinish();
    }
    mover->transform().setPosition(home);
    report(state, renderer->lastFrame().triangles);
}

void BM_PresetLow(benchmark::State& state) { preset(state, GraphicsQuality::Low); }
void BM_PresetMedium(benchmark::State& state) { preset(state, GraphicsQuality::Medium); }
void BM_PresetHigh(benchmark::State& state) { preset(state, GraphicsQuality::High); }
void BM_PresetLowMovingCaster(benchmark::State& state) { presetMoving(state, GraphicsQuality::Low); }
void BM_PresetHighMovingCaster(benchmark::State& state) { presetMoving(state, GraphicsQuality::High); }

void BM_OurRenderer(benchmark::State& state) { ourRenderer(state, 0, true); }
void BM_OurRendererMultisample4(benchmark::State& state) { ourRenderer(state, 4, true); }
void BM_OurRendererNoShadows(benchmark::State& state) { ourRenderer(state, 0, false); }

// ----------------------------------------------------------------------------- the plain program

// The plain program's shaders; SHADOW adds the depth-map lookup (four filtered taps, as ours).
const char* kPlainVertex = R"(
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
const char* kPlainFragment = R"(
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
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); }
)";
const char* kDepthFragment = R"(
void main() {}
)";

GLuint plainProgram(const char* vs, const char* fs, bool shadow) {
    const std::string head = std::string("#version 330 core\n") + (shadow ? "#define SHADOW\n" : "");
    GLuint prog = glCreateProgram();
    for (auto [kind, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint sh = glCreateShader(kind);
        const char* parts[2] = {head.c_str(), src};
        glShaderSource(sh, 2, parts, nullptr);
        glCompileShader(sh);
        glAttachShader(prog, sh);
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
const Mesh& sameDetail(const MeshRenderer& r) {
    const Camera& cam = *g_world->camera;
    const Bounds b = r.bounds();
    const float depth = glm::dot(b.center - cam.transform().position(), cam.transform().forward());
    const float pixels = 2.f * glm::length(b.extents) * cam.projectionMatrix()[1][1] * Screen::height() * 0.5f / std::max(depth, 1e-3f);
    const auto* lod = r.mesh.mesh->lodFor(pixels);
    return lod ? **lod : *r.mesh.mesh;
}

constexpr int kPlainShadowSize = 2048;

void plainGL(benchmark::State& state, bool fullDetail, int samples, bool shadow) {
    // Every triangle of the scene, transformed to world space once, in one buffer.
    std::vector<float> verts;
    for (MeshRenderer* r : drawableRenderers(*g_world->engine)) {
        const Mesh& m = fullDetail ? *r->mesh.mesh : sameDetail(*r);
        const Mat4& M = r->transform().localToWorldMatrix();
        const glm::mat3 N = glm::transpose(glm::inverse(glm::mat3(M)));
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
        glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float), reinterpret_cast<void*>(a * 3 * sizeof(float)));
    }
    const Camera& cam = *g_world->camera;
    const Mat4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
    const Vec3 sunDir = glm::normalize(g_world->sun->transform().forward());
    const Vec3 light = -sunDir;
    const auto vertexCount = static_cast<GLsizei>(verts.size() / 9);
    const int w = Screen::width(), h = Screen::height();

    // The sun's box round every triangle, as a plain program would fit it.
    Mat4 lightViewProj(1.f);
    GLuint depthFbo = 0, depthTex = 0;
    if (shadow) {
        const Mat4 lightView = glm::lookAtLH(Vec3(0.f), sunDir, std::abs(sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
        Vec3 mn(1e30f), mx(-1e30f);
        for (size_t i = 0; i < verts.size(); i += 9) {
            const Vec3 p = Vec3(lightView * Vec4(verts[i], verts[i + 1], verts[i + 2], 1.f));
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        lightViewProj = glm::orthoLH_NO(mn.x, mx.x, mn.y, mx.y, mn.z - 1.f, mx.z + 1.f) * lightView;
        glGenTextures(1, &depthTex);
        glBindTexture(GL_TEXTURE_2D, depthTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kPlainShadowSize, kPlainShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glGenFramebuffers(1, &depthFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, depthFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    const Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    glUseProgram(prog);
    glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(glGetUniformLocation(prog, "uLightMatrix"), 1, GL_FALSE, glm::value_ptr(bias * lightViewProj));
    glUniform3fv(glGetUniformLocation(prog, "uLight"), 1, glm::value_ptr(light));
    glUniform1i(glGetUniformLocation(prog, "uMap"), 1);
    const Vec2 texel(1.f / kPlainShadowSize);
    glUniform2fv(glGetUniformLocation(prog, "uTexel"), 1, glm::value_ptr(texel));
    if (depthProg) {
        glUseProgram(depthProg);
        glUniformMatrix4fv(glGetUniformLocation(depthProg, "uViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
    }

    GLuint msFbo = 0, msColor = 0, msDepth = 0;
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
        if (msFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    report(state, vertexCount / 3);
    state.counters["samples"] = samples;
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

void BM_PlainGL(benchmark::State& state) { plainGL(state, true, 0, false); }
void BM_PlainFloor(benchmark::State& state) { plainGL(state, false, 0, false); }
void BM_PlainMs4(benchmark::State& state) { plainGL(state, false, 4, false); }
void BM_PlainShadow(benchmark::State& state) { plainGL(state, false, 0, true); }
void BM_PlainMs4Shadow(benchmark::State& state) { plainGL(state, false, 4, true); }

} // namespace

BENCHMARK(BM_PresetLow)->Name("Preset/low")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresetMedium)->Name("Preset/medium")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresetHigh)->Name("Preset/high")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresetLowMovingCaster)->Name("Preset/low_moving_caster")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresetHighMovingCaster)->Name("Preset/high_moving_caster")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFloor)->Name("Plain/floor")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainMs4)->Name("Plain/ms4")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainShadow)->Name("Plain/shadow")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainMs4Shadow)->Name("Plain/ms4_shadow")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurRendererMultisample4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurRendererNoShadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Off screen, whatever the machine has: the numbers must not depend on a desktop.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string error;
    if (!setUp(error)) {
        std::fprintf(stderr, "render bench: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    std::printf("scene: %d primitives + ground, %lld triangles, %dx%d\n", kPrimitives, g_world->triangles, Screen::width(),
                Screen::height());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_world;
    return 0;
}
