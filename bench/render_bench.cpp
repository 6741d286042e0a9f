// Frame time of a toy town of 5,000 primitives (cubes, spheres and cylinders on a ground plane, a
// sun with shadows) at 1280 x 720, off screen (the benchmark sets SDL_VIDEODRIVER=offscreen):
//
//   OurRenderer/...   the game's GLRenderer drawing the scene (shadow map, sky, instanced batches),
//                     without and with 4x multisampling, and without the shadow
//   PlainGL           a minimal program in the same context: every triangle of the same scene
//                     transformed once into one vertex buffer, one draw call, a one-light shader
//   PlainGLSameDetail the same minimal program with the coarser versions of the round shapes that
//                     our renderer picks for small objects: the same picture, plain pipeline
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
#include "platform/render/RenderWorld.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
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

void BM_OurRenderer(benchmark::State& state) { ourRenderer(state, 0, true); }
void BM_OurRendererMultisample4(benchmark::State& state) { ourRenderer(state, 4, true); }
void BM_OurRendererNoShadows(benchmark::State& state) { ourRenderer(state, 0, false); }

// ----------------------------------------------------------------------------- the plain program

const char* kPlainVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vColor;
void main() {
    vNormal = aNormal;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
const char* kPlainFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vColor;
uniform vec3 uLight;
out vec4 outColor;
void main() { outColor = vec4(vColor * (0.35 + 0.65 * max(dot(normalize(vNormal), uLight), 0.0)), 1.0); }
)";

GLuint plainShader(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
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

void plainGL(benchmark::State& state, bool fullDetail) {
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
    GLuint prog = glCreateProgram();
    GLuint vs = plainShader(GL_VERTEX_SHADER, kPlainVertex), fs = plainShader(GL_FRAGMENT_SHADER, kPlainFragment);
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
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
    const Vec3 light = -glm::normalize(g_world->sun->transform().forward());
    glUseProgram(prog);
    glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(glGetUniformLocation(prog, "uLight"), 1, glm::value_ptr(light));
    const auto vertexCount = static_cast<GLsizei>(verts.size() / 9);

    auto frame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::width(), Screen::height());
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glClearColor(0.6f, 0.75f, 0.9f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(prog);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    report(state, vertexCount / 3);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
}

void BM_PlainGL(benchmark::State& state) { plainGL(state, true); }
void BM_PlainGLSameDetail(benchmark::State& state) { plainGL(state, false); }

} // namespace

BENCHMARK(BM_OurRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurRendererMultisample4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurRendererNoShadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGLSameDetail)->Unit(benchmark::kMillisecond)->UseRealTime();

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
