#pragma once
// A small level on a simulated phone for the placement tests: one box under the level root, with
// the game's own interface and placement templates, and the phone held up to the room's table.

#include "FreshStart.h"
#include "app/Systems.h"
#include "hunt/UIHandler.h"
#include "placement/ARCamTransform.h"
#include "placement/LevelInitializer.h"
#include "placement/LevelSettings.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Screen.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

#include <memory>

namespace tov::test {

inline constexpr float kDt = 1.f / 60.f;
// Standing in front of the table, looking at its centre (room frame).
inline const Vec3 kAtTable{0.f, 1.4f, 0.6f};
inline const Vec3 kTableCentre{0.f, 0.75f, -1.2f};

inline void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class ArLevelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        freshStart(ApplicationMode::SINGLE_PLAYER);
        Random::initState(7);
    }
    void TearDown() override {
        engine.reset();
        Input::reset();
        Device::setPlatform(PlatformKind::Desktop);
        ApplicationState::NO_AR = true;
        ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
        ApplicationState::receivedWorldMapData.reset();
        ApplicationState::receivedAnchorId.reset();
        ApplicationState::selectedLevelIdentifier.reset();
        ApplicationState::CONNECTED = false;
        ARCamTransform::scaledObjectOrigin = Vec3(0.f);
        Log::setStderrEnabled(true);
    }
    /// A fresh engine on `platform` with the phone at the table; no level yet.
    void startEngine(PlatformKind platform, bool noAr, ar::SimulatedDeviceConfig device = {}) {
        Device::setPlatform(platform);
        ApplicationState::NO_AR = noAr;
        engine.reset();
        Input::reset();
        engine = std::make_unique<Engine>();
        SystemsConfig config = SystemsConfig::headless();
        config.arDevice = device;
        installSystems(*engine, config);
        bridge().simulation().lookAt(kAtTable, kTableCentre);
    }
    /// The level: one box of `size`; `basics` is the set-up used without AR.
    void makeLevel(Vec3 size = {2.f, 0.1f, 1.f}, const char* basics = "LevelBasics") {
        root = GameObject::create("Level");
        root->tag = "LevelRoot";
        GameObject* box = GameObject::create("Box", &root->transform());
        box->transform().setLocalScale(size);
        box->addComponent<MeshRenderer>()->setMesh("cube");
        auto* settings = root->addComponent<LevelSettings>();
        settings->LevelUIPrefab = Template{"LevelUI"};
        settings->LevelBasicsPrefab = Template{basics};
    }
    void boot(PlatformKind platform, bool noAr, ar::SimulatedDeviceConfig device = {}, Vec3 size = {2.f, 0.1f, 1.f},
              const char* basics = "LevelBasics") {
        startEngine(platform, noAr, device);
        makeLevel(size, basics);
    }
    void run(float seconds) { engine->advance(seconds, kDt); }
    ar::ArBridgeSystem& bridge() { return engine->get<ar::ArBridgeSystem>(); }
    template <class T>
    T* placement() { return dynamic_cast<T*>(LevelInitializer::singleton.get()); }
    /// A room point as the game sees it now (the session's frame, z negated).
    Vec3 inGame(Vec3 room) { return ar::mirrorZ(bridge().simulation().sessionInRoom().inverse().apply(room)); }
    /// Where the table's centre is on screen (through the main camera).
    Vec2 tableOnScreen() {
        const Vec3 s = Camera::main()->worldToScreenPoint(inGame(kTableCentre));
        return {s.x, s.y};
    }
    /// A tap at `at`: pressed for one frame, released the next.
    void tap(Vec2 at) {
        Input::simulateMouseMove(at);
        Input::simulateMouseButton(0, true);
        engine->step(kDt);
        Input::simulateMouseButton(0, false);
        engine->step(kDt);
    }

    std::unique_ptr<Engine> engine;
    GameObject* root = nullptr;
};

} // namespace tov::test
