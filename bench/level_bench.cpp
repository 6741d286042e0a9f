// Frame time of one level as the game shows it, at 1280 x 720 off screen, against the plain
// OpenGL program drawing the same triangles. --level=NAME picks the level by scene name; the
// default, --level=busiest, loads every catalogue level, draws its first frame of the round and
// takes the one whose main camera draws the most triangles. Each iteration advances the game by
// one 60 Hz frame (the path followers move, so their shadows move too) and draws the 3D view:
//
//   Level/high           the game's renderer at the high preset (4x multisampling, shadow map)
//   Level/high_no_card   the same without the target's preview card (its camera off)
//   Level/low            at the low preset (what auto takes on a software rasteriser)
//   Plain/ms4_shadow     the triangles the main camera draws, one draw call, with 4x
//                        multisampling and a 2048 x 2048 shadow depth pass
//   Plain/floor          the same without multisampling and shadow
//
// Like with like: Level/high against Plain/ms4_shadow, Level/low against Plain/floor. The
// interface is left out of both sides. Try LP_NUM_THREADS=2 for a two-core machine.

#include "menu/LevelCatalogue.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Quality.h"

#include "level_setup.h"
#include "plain_gl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tov;

std::unique_ptr<Window> g_window;
std::unique_ptr<Engine> g_engine;
std::string g_level;

/// A fresh engine with `scene` loaded and its round running past the count-down.
bool load(const std::string& scene, std::string& error) {
    g_engine.reset();
    g_engine = bench::startLevel(scene, error);
    return g_engine != nullptr;
}

Light* sun() { return bench::sun(*g_engine); }
using bench::mainCamera;

/// Triangles the main camera of the loaded level draws in one frame at the high preset.
long long mainCameraTriangles() {
    std::string error;
    GLRendererOptions opts;
    opts.quality = GraphicsQuality::High;
    auto renderer = GLRenderer::create(error, opts);
    if (!renderer) return 0;
    renderer->render(nullptr);
    glFinish();
    return renderer->lastFrame().triangles;
}

bool setUp(const std::string& wanted, std::string& error) {
    g_window = bench::openWindow("level bench", error);
    if (!g_window) return false;
    if (wanted != "busiest") {
        g_level = wanted;
        return load(wanted, error);
    }
    long long most = -1;
    for (const CatalogueEntry& e : levelCatalogue()) {
        if (!load(e.sceneName, error)) return false;
        const long long t = mainCameraTriangles();
        std::printf("  %-40s %lld triangles in the first frame\n", e.sceneName, t);
        if (t > most) {
            most = t;
            g_level = e.sceneName;
        }
    }
    return load(g_level, error);
}

void game(benchmark::State& state, GraphicsQuality q, bool cards = true) {
    // without the cameras that draw into textures (the target's preview card): what they cost
    std::vector<Camera*> off;
    if (!cards)
        for (Camera* c : Camera::allCameras())
            if (c->rendersToTexture()) {
                c->setEnabled(false);
                off.push_back(c);
            }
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
        g_engine->step(1.f / 60.f);
        renderer->render(nullptr);
        glFinish();
    }
    state.counters["triangles/frame"] = static_cast<double>(renderer->lastFrame().triangles);
    state.counters["draw calls"] = renderer->lastFrame().drawCalls;
    state.counters["cameras"] = static_cast<double>(renderer->lastFrame().cameras.size());
    for (Camera* c : off) c->setEnabled(true);
}

void plainRef(benchmark::State& state, int samples, bool shadow) {
    Camera* cam = mainCamera();
    Light* light = sun();
    if (!cam || !light) {
        state.SkipWithError("the level has no main camera or no sun");
        return;
    }
    plain::plainGL(state, *g_engine, *cam, *light, false, samples, shadow);
}

void BM_High(benchmark::State& s) { game(s, GraphicsQuality::High); }
void BM_HighNoCard(benchmark::State& s) { game(s, GraphicsQuality::High, false); }
void BM_Low(benchmark::State& s) { game(s, GraphicsQuality::Low); }
void BM_PlainMs4Shadow(benchmark::State& s) { plainRef(s, 4, true); }
void BM_PlainFloor(benchmark::State& s) { plainRef(s, 0, false); }

} // namespace

BENCHMARK(BM_High)->Name("Level/high")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighNoCard)->Name("Level/high_no_card")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainMs4Shadow)->Name("Plain/ms4_shadow")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Low)->Name("Level/low")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFloor)->Name("Plain/floor")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string wanted = "busiest";
    // our own flag first, so that the benchmark library sees only its own
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--level=", 8) == 0) wanted = argv[i] + 8;
        else rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    Log::setStderrEnabled(false);
    std::string error;
    if (!setUp(wanted, error)) {
        std::fprintf(stderr, "level bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s, %dx%d\n", g_level.c_str(), Screen::width(), Screen::height());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_engine.reset();
    return 0;
}
