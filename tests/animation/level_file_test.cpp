// The behaviours as a level file sets them up: fields and references from the file, waypoints
// gathered depth first without switched-off ones, and a spinning prop.

#include "AnimationScene.h"

#include "animation/AutomaticDoor.h"
#include "animation/BlinkLights.h"
#include "animation/Spin.h"
#include "animation/SwingAroundTop.h"
#include "platform/SceneLoader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tov::test {
namespace {

// The scene text the test below loads. Waypoint A lies 0.6 from the Walker, so with speed 0.25 the
// first 0.02 s step only closes in and the second one arrives. "Closed Off" sits between A and B
// to show that an inactive waypoint is left out, and A1 hangs under A to show that children come
// before siblings. The numbers differ from object to object, so the checks can tell which field a
// value landed in.
const char* kStreet = R"({"objects": [
  {"name": "Street Path", "children": [
    {"name": "A", "position": [0, 0, 0.6],
     "components": [{"type": "Waypoint", "waitAtThisPoint": 0.5, "switchToAnimator": "walk",
                     "disableSubGameObjects": ["Walker/Hat"], "lineColor": [1, 0, 0]}],
     "children": [{"name": "A1", "position": [0, 0, 1.2],
                   "components": [{"type": "Waypoint", "changeSpeedAtThisPoint": 0.1}]}]},
    {"name": "Closed Off", "active": false, "position": [9, 9, 9], "components": [{"type": "Waypoint"}]},
    {"name": "B", "position": [0, 0, 6], "components": [{"type": "Waypoint"}]}]},
  {"name": "Walker", "tag": "Person",
   "children": [{"name": "Hat"}, {"name": "Leg L"}, {"name": "Leg R"}, {"name": "Arm L"}, {"name": "Arm R"}],
   "components": [{"type": "MoveAlongPath", "path": "Street Path", "speed": 0.25, "slowDownFactor": 0.5},
                  {"type": "Animator", "controller": "sheriff"}]},
  {"name": "Door", "children": [{"name": "Hinge"}],
   "components": [{"type": "BoxCollider", "isTrigger": true},
                  {"type": "Animator", "controller": "door"},
                  {"type": "AutomaticDoor", "waitForOtherGameObjectWithTag": "Person", "delayOfAnimation": 2}]},
  {"name": "Lights", "children": [{"name": "L0", "components": [{"type": "Light"}]}],
   "components": [{"type": "BlinkLights", "delay": 0.25}]},
  {"name": "Swing", "children": [{"name": "Seat"}],
   "components": [{"type": "MeshRenderer", "mesh": "cube"},
                  {"type": "SwingAroundTop", "movingPart": "Swing/Seat", "maxAngle": 30}]},
  {"name": "Windmill", "components": [{"type": "Spin", "speed": 2}]}
]})";

TEST(LevelFileTest, BehavioursComeUpFromALevelFile) {
    QuietLog log;
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(parseSceneText(kStreet, "street", scene, error)) << error;
    ASSERT_TRUE(engine.loadSceneFromDescription(scene));
    GameObject* walker = engine.find("Walker");
    // A missing object ends the test here, before the pointer is followed.
    ASSERT_TRUE(walker);
    auto* m = walker->getComponent<MoveAlongPath>();
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ(m->slowDownFactor, 0.5f);
    EXPECT_EQ(engine.find("Door")->getComponent<AutomaticDoor>()->delayOfAnimation, 2.f);
    EXPECT_EQ(engine.find("Lights")->getComponent<BlinkLights>()->delay, 0.25f);
    // The file names the seat by its path; the loaded field has to point at that very object, not
    // a copy.
    EXPECT_EQ(engine.find("Swing")->getComponent<SwingAroundTop>()->movingPart.get(), engine.find("Swing/Seat"));
    const Waypoint& a = *engine.find("Street Path/A")->getComponent<Waypoint>();
    // The file gives three colour numbers; the fourth, alpha, comes out as 1.
    EXPECT_EQ(a.lineColor, (Color{1.f, 0.f, 0.f, 1.f}));
    ASSERT_EQ(a.disableSubGameObjects.size(), 1u);
    GameObject* hat = engine.find("Walker/Hat");
    EXPECT_EQ(a.disableSubGameObjects[0].get(), hat);

    GameObject* windmill = engine.find("Windmill");
    // Taken before the first step, so that the engine's frame count at the end equals the number
    // of turns since this rotation.
    const Quat windmillStart = windmill->transform().rotation();
    // This step gathers the waypoints but doesn't reach A: the squared distance is 0.36, and
    // arrival needs less than 0.25 * 1.4 = 0.35.
    engine.step(kStep);
    std::vector<std::string> order;
    for (auto& w : m->waypoints) order.push_back(w->name);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A1", "B"}));
    auto* animator = walker->getComponent<Animator>();
    EXPECT_EQ(m->originalAnimation.name, "sheriff");

    engine.step(kStep);  // at A: the walk from now on, the hat off, half a second's pause
    EXPECT_EQ(m->nextWayPointIdx, 1);
    EXPECT_EQ(m->originalAnimation.name, "walk");
    EXPECT_FALSE(animator->enabled());
    EXPECT_FALSE(hat->activeSelf()) << "the hat is switched off";
    // 0.6 s outlasts the 0.5 s pause, after which the animator runs again with the controller that
    // A switched to.
    engine.advance(0.6f, kStep);
    EXPECT_TRUE(animator->enabled());
    EXPECT_EQ(animator->runtimeAnimatorController().name, "walk");
    // Capped at 20 steps, so a walker that gets stuck fails the next check and doesn't hang the
    // test.
    for (int i = 0; i < 20 && m->nextWayPointIdx == 1; ++i) engine.step(kStep);
    EXPECT_EQ(m->nextWayPointIdx, 2);
    EXPECT_FLOAT_EQ(m->speed, 0.1f);

    // The windmill has turned 2 degrees a frame about its forward axis.
    const int frames = static_cast<int>(engine.frameCount());
    const Quat turn = windmill->transform().rotation() * glm::inverse(windmillStart);
    const float angle = 2.f * std::atan2(glm::dot(Vec3(turn.x, turn.y, turn.z), vecForward()), turn.w) * kRad2Deg;
    // A quaternion and its negation are the same rotation, so the measured angle may be off by a
    // full turn. After 100 frames it reads 200 or -160 degrees; the remainder by 360 brings both
    // differences from 200 to 0.
    EXPECT_NEAR(std::remainder(angle - 2.f * frames, 360.f), 0.f, 1e-2f);
}

} // namespace
} // namespace tov::test
