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

#include "plain_gl.h"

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

void plainGL(benchmark::State& state, bool fullDetail, int samples, bool shadow) {
    plain::plainGL(state, *g_world->engine, *g_world->camera, *g_world->sun, fullDetail, samples, shadow);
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
