#pragma once
// A headless level run for the hunt tests: a fresh profile, the game's headless systems (the
// interface, physics, silent audio...), the level loaded in single player.

#include "FreshStart.h"
#include "app/Systems.h"
#include "hunt/LevelManager.h"
#include "hunt/UIHandler.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Screen.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

#include <memory>

namespace tov::test {

class HuntFixture : public ::testing::Test {
protected:
    void SetUp() override {
        freshStart(ApplicationMode::SINGLE_PLAYER);
        ApplicationState::NO_AR = true;
        Random::initState(12345);
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
    }
    void TearDown() override {
        engine.reset();
        Input::reset();
        Log::setStderrEnabled(true);
    }
    /// Loads the level and runs until its first target is shown (the countdown included).
    void startLevel(const std::string& scene) {
        ASSERT_TRUE(engine->loadSceneNow(scene));
        for (int i = 0; i < 60 * 10 && !(LevelManager::singleton && LevelManager::singleton->currentTarget); ++i)
            engine->step(kDt);
        ASSERT_TRUE(LevelManager::singleton);
        ASSERT_TRUE(LevelManager::singleton->currentTarget) << "no target after 10 s";
    }
    void run(float seconds) { engine->advance(seconds, kDt); }
    LevelManager& lm() { return *LevelManager::singleton; }
    UIHandler& ui() { return *UIHandler::singleton; }

    static constexpr float kDt = 1.f / 60.f;
    std::unique_ptr<Engine> engine;
};

} // namespace tov::test
