#pragma once
// What the frame benchmarks of a whole level share: the 1280 x 720 window they draw into, a level
// started as a single-player round without AR and played past its count-down, and the level's
// main camera and sun (for the plain reference programs).

#include "app/Systems.h"
#include "hunt/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Window.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "state/ApplicationState.h"

#include <memory>
#include <string>

namespace tov::bench {

/// The window the benchmark draws into (off screen where SDL_VIDEODRIVER=offscreen).
inline std::unique_ptr<Window> openWindow(const char* title, std::string& error) {
    WindowOptions wo;
    wo.width = 1280;
    wo.height = 720;
    wo.vsync = false;
    wo.title = title;
    return Window::open(wo, error);
}

/// Loads `scene` into `engine` as the menu's start button does (single player, no AR) and plays
/// it until its first target is named and the count-down is over; false if the scene does not load.
inline bool startLevelIn(Engine& engine, const std::string& scene) {
    ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
    ApplicationState::NO_AR = true;
    ApplicationState::selectedLevelIdentifier = scene;
    if (!engine.loadSceneNow(scene)) return false;
    for (int i = 0; i < 600 && !(LevelManager::singleton && LevelManager::singleton->currentTarget); ++i)
        engine.step(1.f / 60.f);
    engine.advance(4.f, 1.f / 60.f);  // past the count-down
    return true;
}

/// The same in a fresh headless engine; nullptr (and `error`) when the scene does not load.
inline std::unique_ptr<Engine> startLevel(const std::string& scene, std::string& error) {
    auto engine = std::make_unique<Engine>();
    installSystems(*engine, SystemsConfig::headless());
    if (!startLevelIn(*engine, scene)) {
        error = "the scene '" + scene + "' did not load";
        return nullptr;
    }
    return engine;
}

/// The camera that draws to the screen (not the preview card's).
inline Camera* mainCamera() {
    for (Camera* c : Camera::inDrawOrder())
        if (!c->rendersToTexture()) return c;
    return nullptr;
}

/// The level's directional light.
inline Light* sun(Engine& engine) {
    for (Light* l : engine.findObjectsOfType<Light>())
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

} // namespace tov::bench
