// The engine's systems: where each phase runs in a frame (physics steps included), registration
// order inside a phase, get / find, and systems going with their engine.

#include "TestSupport.h"
#include "app/Systems.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PrefsSystem.h"
#include "platform/net/NetworkSession.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiSystem.h"
#include "platform/web/WebRequest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tov {
namespace {

std::vector<std::string>* g_calls = nullptr;

void rec(const std::string& what) {
    if (g_calls) g_calls->push_back(what);
}

/// Takes part in every phase, the way the network client (frame start, frame end) and the AR
/// bridge (before update) will, and records each call as "<label>.<phase>".
template <int N>
class PhaseRecorder : public System {
public:
    PhaseRecorder(Engine& engine, std::string label) : System(engine), label_(std::move(label)) {}
    ~PhaseRecorder() override { rec(label_ + ".destroyed"); }
    void frameStart() override { rec(label_ + ".frameStart"); }
    void beforeUpdate() override { rec(label_ + ".beforeUpdate"); }
    void physicsStep() override {
        EXPECT_TRUE(engine().inFixedStep());
        rec(label_ + ".physicsStep");
    }
    void update() override { rec(label_ + ".update"); }
    void lateUpdate() override { rec(label_ + ".lateUpdate"); }
    void render() override { rec(label_ + ".render"); }
    void frameEnd() override { rec(label_ + ".frameEnd"); }
    void sceneLoaded(const std::string& scene) override { rec(label_ + ".sceneLoaded " + scene); }

private:
    std::string label_;
};

/// Overrides two phases only: it must not be called for the others.
class TwoPhases : public System {
public:
    using System::System;
    void physicsStep() override { rec("two.physicsStep"); }
    void render() override { rec("two.render"); }
};

/// The components' side of the frame, to see the systems' calls between them.
class FrameComponent : public Component {
public:
    void start() override { rec("c.start"); }
    void fixedUpdate() override { rec("c.fixedUpdate"); }
    void update() override { rec("c.update"); }
    void lateUpdate() override { rec("c.lateUpdate"); }
    void onDestroy() override { rec("c.onDestroy"); }
};

class SystemsTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
};

/// What one frame calls, with `steps` physics steps and the component's start when `first`.
std::vector<std::string> expectedFrame(const std::vector<std::string>& order, int steps, bool first) {
    std::vector<std::string> out;
    auto all = [&](const char* phase) {
        for (const auto& label : order) {
            if (label == "two" && std::string(phase) != "physicsStep" && std::string(phase) != "render") continue;
            out.push_back(label + "." + phase);
        }
    };
    all("frameStart");
    all("beforeUpdate");
    if (first) out.push_back("c.start");
    for (int i = 0; i < steps; ++i) {
        out.push_back("c.fixedUpdate");
        all("physicsStep");
    }
    out.push_back("c.update");
    all("update");
    out.push_back("c.lateUpdate");
    all("lateUpdate");
    all("render");
    all("frameEnd");
    return out;
}

TEST_F(SystemsTest, PhasesRunAtTheirPlaceInTheFrameInRegistrationOrder) {
    struct Case {
        const char* name;
        std::vector<float> frames;  // frame times, 0.02 s physics step
        std::vector<int> steps;     // physics steps each frame runs
        bool reversed;              // add the recorders in the other order
    } cases[] = {
        {"no step", {0.01f}, {0}, false},
        {"one step", {0.02f}, {1}, false},
        {"three steps", {0.07f}, {3}, false},
        {"half steps add up", {0.01f, 0.01f, 0.05f, 0.05f}, {0, 1, 2, 3}, false},
        {"other order", {0.02f, 0.04f}, {1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        std::vector<std::string> order;
        {
            Engine engine;
            if (c.reversed) {
                engine.add<PhaseRecorder<1>>("b");
                engine.add<TwoPhases>();
                engine.add<PhaseRecorder<0>>("a");
                order = {"b", "two", "a"};
            } else {
                engine.add<PhaseRecorder<0>>("a");
                engine.add<TwoPhases>();
                engine.add<PhaseRecorder<1>>("b");
                order = {"a", "two", "b"};
            }
            GameObject::create("Thing")->addComponent<FrameComponent>();
            std::vector<std::string> expected;
            for (size_t f = 0; f < c.frames.size(); ++f) {
                auto frame = expectedFrame(order, c.steps[f], f == 0);
                expected.insert(expected.end(), frame.begin(), frame.end());
                engine.step(c.frames[f]);
            }
            EXPECT_EQ(calls, expected);
            calls.clear();
        }
        // The objects go first, then the systems, the last added first.
        std::vector<std::string> end{"c.onDestroy"};
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (*it != "two") end.push_back(*it + ".destroyed");
        EXPECT_EQ(calls, end);
    }
}

// The frame-start phase sees the clock of the last frame; before update sees this frame's, and
// no component has run yet (where the AR bridge will publish the camera pose).
TEST_F(SystemsTest, BeforeUpdateSeesTheNewClockBeforeAnyComponent) {
    struct Clock : System {
        using System::System;
        std::vector<std::pair<std::string, double>> seen;
        void frameStart() override { seen.emplace_back("frameStart", engine().timeAsDouble()); }
        void beforeUpdate() override {
            seen.emplace_back("beforeUpdate", engine().timeAsDouble());
            rec("clock.beforeUpdate");
        }
    };
    Engine engine;
    auto& clock = engine.add<Clock>();
    GameObject::create("Thing")->addComponent<FrameComponent>();
    engine.step(0.05f);
    ASSERT_EQ(clock.seen.size(), 2u);
    EXPECT_DOUBLE_EQ(clock.seen[0].second, 0.0);
    EXPECT_NEAR(clock.seen[1].second, 0.05, 1e-9);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "clock.beforeUpdate");
}

TEST_F(SystemsTest, SceneLoadsAreToldToTheSystems) {
    test::TempDir assets;
    assets.write("scenes/Hall.json", R"({"objects": [{"name": "Door"}]})");
    Engine engine({assets.path()});
    engine.add<PhaseRecorder<0>>("a");
    ASSERT_TRUE(engine.loadSceneNow("Hall"));
    EXPECT_EQ(calls, std::vector<std::string>{"a.sceneLoaded Hall"});
}

TEST_F(SystemsTest, GetFindAndAddingTwice) {
    Engine engine;
    EXPECT_EQ(engine.find<physics::PhysicsWorld>(), nullptr);
    try {
        engine.get<physics::PhysicsWorld>();
        ADD_FAILURE() << "get of a missing system did not throw";
    } catch (const std::logic_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("no tov::physics::PhysicsWorld system"), std::string::npos) << what;
        EXPECT_NE(what.find("engine.add<tov::physics::PhysicsWorld>()"), std::string::npos) << what;
    }
    // A ray cast needs the world: the same error, not a silent miss.
    RaycastHit hit;
    EXPECT_THROW(Physics::raycast(Ray{Vec3(0.f), Vec3(0.f, 0.f, 1.f)}, hit), std::logic_error);

    auto& world = engine.add<physics::PhysicsWorld>();
    EXPECT_EQ(&engine.get<physics::PhysicsWorld>(), &world);
    EXPECT_EQ(engine.find<physics::PhysicsWorld>(), &world);
    EXPECT_EQ(&world.engine(), &engine);
    EXPECT_THROW(engine.add<physics::PhysicsWorld>(), std::logic_error);
    EXPECT_EQ(engine.systems(), std::vector<System*>{&world});

    // Another engine has its own systems.
    Engine other;
    EXPECT_EQ(other.find<physics::PhysicsWorld>(), nullptr);
}

TEST_F(SystemsTest, TheInterfaceNeedsInputAddedBeforeIt) {
    Engine engine;
    EXPECT_THROW(engine.add<UiSystem>(), std::logic_error);
    EXPECT_EQ(engine.find<UiSystem>(), nullptr);
    engine.add<InputSystem>();
    EXPECT_NO_THROW(engine.add<UiSystem>());
}

// The game's list, headless: every system there, in the documented order.
TEST_F(SystemsTest, TheGameAddsItsSystemsInOneOrder) {
    Engine engine;
    ASSERT_EQ(installSystems(engine, SystemsConfig::headless()), "");
    const std::vector<System*> expected{&engine.get<InputSystem>(),          &engine.get<WebSystem>(),
                                        &engine.get<NetworkSession>(),
                                        &engine.get<UiSystem>(),             &engine.get<physics::PhysicsWorld>(),
                                        &engine.get<ar::ArBridgeSystem>(),
                                        &engine.get<RenderWorld>(),          &engine.get<AudioSystem>(),
                                        &engine.get<RenderSystem>(),         &engine.get<PrefsSystem>()};
    EXPECT_EQ(engine.systems(), expected);
    EXPECT_EQ(engine.get<RenderSystem>().renderer().description(), "no graphics (headless)");
    EXPECT_TRUE(engine.get<AudioSystem>().silent());
}

// A system goes with its engine: a later engine in the same process (often at the same address)
// runs its own systems only, and a dead engine's are never called again.
TEST_F(SystemsTest, SystemsGoWithTheirEngine) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        calls.clear();
        std::optional<Engine> engine;
        engine.emplace();
        engine->add<PhaseRecorder<0>>("round" + std::to_string(round));
        engine->step(0.01f);
        EXPECT_EQ(calls.size(), 6u);  // every phase but the physics step
        engine.reset();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "round" + std::to_string(round) + ".destroyed");
        calls.clear();
        Engine bare;
        bare.step(0.05f);
        EXPECT_TRUE(calls.empty()) << ::testing::PrintToString(calls);
    }
}

} // namespace
} // namespace tov
