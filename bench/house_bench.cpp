// Frame time of the House level as the game shows it, at 1280 x 720 off screen (the benchmark
// sets SDL_VIDEODRIVER=offscreen): the level is loaded and its round started as a single-player
// game without AR, then each iteration advances the game by one 60 Hz frame (the path followers
// move, so their shadows move too) and draws the 3D view with the game's GLRenderer:
//
//   House/low|medium|high   the game's renderer at each graphics preset (auto: low on a
//                           software rasteriser, high elsewhere)
//   House/medium_no_smoothing  medium without its edge-smoothing pass
//   House/medium_ms4        medium with 4x multisampling instead of the pass
//   House/low_still         low without advancing the game (the shadow map is kept)
//   House/low_no_shadow     low with the sun's shadow off: what the shadow costs
//   House/high_still        high without advancing the game: nothing moves, the shadow map is kept
//   House/step_only         the game's frame without drawing (what the moving variants add)
//   Plain/floor             the triangles the main camera draws, one draw call, no extras
//   Plain/ms4_shadow        the same with 4x multisampling and a 2048 x 2048 shadow depth pass
//
// Like with like: House/low against Plain/floor, House/high against Plain/ms4_shadow. The
// interface is left out of both sides. Try LP_NUM_THREADS=2 for a two-core machine.

#include "platform/Engine.h"
#include "platform/Screen.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Quality.h"

#include "level_setup.h"
#include "plain_gl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace tov;

std::unique_ptr<Window> g_window;
std::unique_ptr<Engine> g_engine;

bool setUp(std::string& error) {
    g_window = bench::openWindow("house bench", error);
    if (!g_window) return false;
    g_engine = bench::startLevel("House", error);
    return g_engine != nullptr;
}

Light* sun() { return bench::sun(*g_engine); }
using bench::mainCamera;

void house(benchmark::State& state, const QualityPreset& preset, bool moving, bool shadows = true) {
    Light* light = sun();
    if (light) light->shadows = shadows;
    std::string error;
    auto renderer = GLRenderer::create(error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer->setPreset(preset);
    renderer->render(nullptr);
    glFinish();
    int redrawn = 0;
    double shadowTriangles = 0.0;
    for (auto _ : state) {
        if (moving) g_engine->step(1.f / 60.f);
        renderer->render(nullptr);
        glFinish();
        redrawn += renderer->shadowMapRedrawn() ? 1 : 0;
        shadowTriangles += static_cast<double>(renderer->lastFrame().shadowTriangles);
    }
    if (light) light->shadows = true;
    state.counters["triangles/frame"] = static_cast<double>(renderer->lastFrame().triangles);
    state.counters["draw calls"] = renderer->lastFrame().drawCalls;
    state.counters["cameras"] = static_cast<double>(renderer->lastFrame().cameras.size());
    state.counters["shadow redraws"] = benchmark::Counter(redrawn, benchmark::Counter::kAvgIterations);
    state.counters["shadow triangles"] = benchmark::Counter(shadowTriangles, benchmark::Counter::kAvgIterations);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void plainRef(benchmark::State& state, int samples, bool shadow) {
    Camera* cam = mainCamera();
    Light* light = sun();
    if (!cam || !light) {
        state.SkipWithError("the House scene has no main camera or no sun");
        return;
    }
    plain::plainGL(state, *g_engine, *cam, *light, false, samples, shadow);
}

void house(benchmark::State& state, GraphicsQuality q, bool moving, bool shadows = true) {
    house(state, qualityPreset(q), moving, shadows);
}

QualityPreset medium(bool smoothing, int multisample) {
    QualityPreset p = qualityPreset(GraphicsQuality::Medium);
    p.edgeSmoothing = smoothing;
    p.multisample = multisample;
    return p;
}

void BM_Low(benchmark::State& s) { house(s, GraphicsQuality::Low, true); }
void BM_LowStill(benchmark::State& s) { house(s, GraphicsQuality::Low, false); }
void BM_LowNoShadow(benchmark::State& s) { house(s, GraphicsQuality::Low, true, false); }
void BM_Medium(benchmark::State& s) { house(s, GraphicsQuality::Medium, true); }
void BM_MediumSharp(benchmark::State& s) { house(s, medium(false, 0), true); }
void BM_MediumMs4(benchmark::State& s) { house(s, medium(false, 4), true); }
void BM_High(benchmark::State& s) { house(s, GraphicsQuality::High, true); }
void BM_HighStill(benchmark::State& s) { house(s, GraphicsQuality::High, false); }
void BM_StepOnly(benchmark::State& s) {
    for (auto _ : s) g_engine->step(1.f / 60.f);
}
void BM_PlainFloor(benchmark::State& s) { plainRef(s, 0, false); }
void BM_PlainMs4Shadow(benchmark::State& s) { plainRef(s, 4, true); }

} // namespace

BENCHMARK(BM_Low)->Name("House/low")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LowStill)->Name("House/low_still")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LowNoShadow)->Name("House/low_no_shadow")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Medium)->Name("House/medium")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MediumSharp)->Name("House/medium_no_smoothing")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MediumMs4)->Name("House/medium_ms4")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_High)->Name("House/high")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighStill)->Name("House/high_still")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StepOnly)->Name("House/step_only")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFloor)->Name("Plain/floor")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainMs4Shadow)->Name("Plain/ms4_shadow")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string error;
    if (!setUp(error)) {
        std::fprintf(stderr, "house bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("House level, %dx%d\n", Screen::width(), Screen::height());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_engine.reset();
    return 0;
}
