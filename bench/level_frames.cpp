// Frame time of every level: each level of the catalogue is started as a single-player game
// without AR (as the menu starts it), played past its count-down, then drawn for a fixed number
// of frames with the game advancing one 60 Hz frame each (the path followers move), at 1280 x 720
// off screen with the game's GLRenderer at the chosen preset (auto by default: low on a software
// rasteriser). The interface is left out, as in tovalinn_house_bench.
//
// The levels are measured in rounds, every round going through all of them, so that a busy
// machine slows them alike; each level's figure is the median of its rounds, and the table gives
// it against House's.
//
//   tovalinn_level_frames [--frames N] [--rounds R] [--quality auto|low|medium|high]

#include "app/Systems.h"
#include "hunt/LevelManager.h"
#include "menu/LevelCatalogue.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Quality.h"
#include "state/ApplicationState.h"

#include "level_setup.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tov;

struct Row {
    std::string name, scene;
    std::vector<double> ms;  // one per round
    long long triangles = 0;
    int drawCalls = 0;
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }
};

using bench::startLevelIn;

} // namespace

int main(int argc, char** argv) {
    int frames = 120, rounds = 3;
    GraphicsQuality quality = GraphicsQuality::Auto;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--frames" && next) {
            frames = std::max(1, std::atoi(next));
            ++i;
        } else if (a == "--rounds" && next) {
            rounds = std::max(1, std::atoi(next));
            ++i;
        } else if (a == "--quality" && next && parseQuality(next)) {
            quality = *parseQuality(next);
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--rounds R] [--quality auto|low|medium|high]\n", argv[0]);
            return 2;
        }
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Log::setMinimumLevel(LogLevel::Warning);
    WindowOptions wo;
    wo.width = 1280;
    wo.height = 720;
    wo.vsync = false;
    wo.title = "level frames";
    std::string error;
    auto window = Window::open(wo, error);
    if (!window) {
        std::fprintf(stderr, "level frames: %s\n", error.c_str());
        return 1;
    }
    Engine engine;
    installSystems(engine, SystemsConfig::headless());
    GLRendererOptions opts;
    opts.quality = quality;
    auto renderer = GLRenderer::create(error, opts);
    if (!renderer) {
        std::fprintf(stderr, "level frames: %s\n", error.c_str());
        return 1;
    }
    const GraphicsQuality used = renderer->preset().level;

    std::vector<Row> rows;
    for (const CatalogueEntry& e : levelCatalogue()) rows.push_back({e.levelName, e.sceneName, {}, 0, 0});
    for (int r = 0; r < rounds; ++r) {
        for (Row& row : rows) {
            if (!startLevelIn(engine, row.scene)) {
                std::fprintf(stderr, "level frames: %s did not load\n", row.scene.c_str());
                return 1;
            }
            for (int i = 0; i < 5; ++i) {  // first frames upload meshes and pictures
                engine.step(1.f / 60.f);
                renderer->render(nullptr);
            }
            glFinish();
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < frames; ++i) {
                engine.step(1.f / 60.f);
                renderer->render(nullptr);
                glFinish();
            }
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
            row.ms.push_back(ms);
            row.triangles = renderer->lastFrame().triangles;
            row.drawCalls = renderer->lastFrame().drawCalls;
        }
    }
    double house = 0.0;
    for (const Row& row : rows)
        if (row.scene == "House") house = row.median();
    std::printf("Frame time per level, 1280x720, preset %s (asked: %s), %d frames x %d rounds (median)\n\n",
                qualityName(used), qualityName(quality), frames, rounds);
    std::printf("| Level | Scene | ms/frame | x House | triangles | draw calls |\n|---|---|---|---|---|---|\n");
    double worst = 0.0;
    for (const Row& row : rows) {
        const double x = house > 0.0 ? row.median() / house : 0.0;
        worst = std::max(worst, x);
        std::printf("| %s | %s | %.2f | %.2f | %lld | %d |\n", row.name.c_str(), row.scene.c_str(), row.median(), x,
                    row.triangles, row.drawCalls);
    }
    std::printf("\nHighest: %.2fx House\n", worst);
    engine.loadSceneNow("Boot");
    return 0;
}
