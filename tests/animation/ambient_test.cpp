// The small scene behaviours: automatic doors, chasing lights, swings and the clapping sheriff.

#include "AnimationScene.h"

#include "animation/AutomaticDoor.h"
#include "animation/BlinkLights.h"
#include "animation/SheriffAnimatorScript.h"
#include "animation/SwingAroundTop.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tov::test {
namespace {

// ------------------------------------------------------------------------------ doors

struct DoorScene {
    GameObject* door;
    Animator* animator;
    AutomaticDoor* automatic;
    Transform* hinge;
};

// The hinge is a separate child because the tests read the door's opening from its angle. The
// trigger is a 2-unit cube and so reaches 1 unit from its centre. A walker of radius 0.3 parked 5
// units away is outside it, and one moved to the origin is inside.
DoorScene makeDoor(const std::string& tag, float delay) {
    GameObject* door = GameObject::create("Door");
    GameObject* hinge = GameObject::create("Hinge", &door->transform());
    auto* trigger = door->addComponent<BoxCollider>();
    trigger->size = Vec3(2.f);
    trigger->isTrigger = true;
    auto* animator = door->addComponent<Animator>();
    animator->setController(controller("door"));
    auto* automatic = door->addComponent<AutomaticDoor>();
    automatic->waitForOtherGameObjectWithTag = tag;
    automatic->delayOfAnimation = delay;
    return {door, animator, automatic, &hinge->transform()};
}

GameObject* makeWalker(const std::string& name, const std::string& tag, Vec3 at) {
    GameObject* go = GameObject::create(name);
    go->tag = tag;
    go->transform().setPosition(at);
    go->addComponent<SphereCollider>()->radius = 0.3f;
    return go;
}

// Maps the angle from 0..360 to -180..180, so that a hinge a hair below zero, such as 359.9995,
// reads as -0.0005 and still passes the near-zero checks. 350 becomes -10.
float hingeYaw(const DoorScene& d) {
    float y = d.hinge->localEulerAngles().y;
    return y > 180.f ? y - 360.f : y;
}

// Counts exact matches at Info level, so a longer line that merely contains the text, or the same
// text logged as a warning, is not counted.
int linesSaying(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const LogLine& l : log.lines())
        if (l.level == LogLevel::Info && l.text == text) ++n;
    return n;
}

struct DoorCase {
    const char* doorTag;
    const char* walkerTag;
    bool opens;
};

class DoorTagTest : public ::testing::TestWithParam<DoorCase> {};

// The walker starts outside and is moved in after five steps, so the door sees a real entry and
// not an object that was there from the beginning. With a delay of 1 s the checks fall at 0.5 s
// (opening), 1.5 s (closing) and 4.5 s (closed) after the move.
TEST_P(DoorTagTest, OnlyTheChosenTagOpensAndAnEmptyTagNever) {
    const DoorCase c = GetParam();
    QuietLog log;
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    DoorScene d = makeDoor(c.doorTag, 1.f);
    GameObject* walker = makeWalker("Walker", c.walkerTag, {5.f, 0.f, 0.f});
    engine.run(5, kStep);
    walker->transform().setPosition({0.f, 0.f, 0.f});
    engine.advance(0.5f, kStep);
    EXPECT_EQ(linesSaying(log.capture, "Door will open!!!"), c.opens ? 1 : 0);
    if (!c.opens) {
        EXPECT_EQ(d.animator->currentStateName(), "Closed");
        EXPECT_NEAR(hingeYaw(d), 0.f, 1e-3f);
        // Waits well past the length of a full open and close cycle, so a door that reacted late
        // would be caught as well.
        engine.advance(4.f, kStep);
        EXPECT_EQ(d.animator->currentStateName(), "Closed");
        return;
    }
    EXPECT_EQ(d.animator->currentStateName(), "Opening");
    EXPECT_GT(hingeYaw(d), 10.f);
    engine.advance(1.f, kStep);  // open for the delay of 1 s, then closing
    EXPECT_EQ(d.animator->currentStateName(), "Closing");
    engine.advance(3.f, kStep);
    EXPECT_EQ(d.animator->currentStateName(), "Closed");
    EXPECT_NEAR(hingeYaw(d), 0.f, 1e-3f);
    // Both flags have to be down again at the end; one left up could drive the animator into
    // another cycle.
    EXPECT_FALSE(d.animator->getBool("doorShouldOpen"));
    EXPECT_FALSE(d.animator->getBool("doorShouldClose"));
}

// The empty door tag is paired with an ordinary tag, with the default "Untagged" and with an empty
// walker tag. The last pair matters most: two equal empty strings must still not count as a match.
INSTANTIATE_TEST_SUITE_P(Tags, DoorTagTest,
                         ::testing::Values(DoorCase{"", "Person", false}, DoorCase{"", "Untagged", false},
                                           DoorCase{"", "", false}, DoorCase{"Person", "Person", true},
                                           DoorCase{"Person", "Car", false}));

// The walkers enter at frames 10 and 60, which is 50 steps of 0.02 s or 1 s apart. With a delay of
// 3 s, an entry at t and one at t + 1 must close at t + 3 and t + 4. The first walker stays
// inside, so the second entry happens in an occupied trigger. The 400 frames cover 8 s, enough for
// both sequences to end.
TEST(AutomaticDoorTest, TwoEntriesOneSecondApartRunTwoOverlappingSequences) {
    QuietLog log;
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    const float delay = 3.f;
    DoorScene d = makeDoor("Person", delay);
    GameObject* first = makeWalker("First", "Person", {5.f, 0.f, 0.f});
    GameObject* second = makeWalker("Second", "Person", {-5.f, 0.f, 0.f});

    // The close flag is read and lowered again every frame, so each time it is up it is a fresh
    // write of one of the running sequences.
    std::vector<float> entries, closes;
    std::vector<bool> openAtEntry;
    float firstOpen = -1.f;
    for (int frame = 0; frame < 400; ++frame) {
        if (frame == 10 || frame == 60) {
            (frame == 10 ? first : second)->transform().setPosition({0.f, 0.f, 0.f});
            entries.push_back(engine.time() + kStep);  // noticed in the coming physics step
        }
        engine.step(kStep);
        if (frame == 10 || frame == 60) openAtEntry.push_back(d.animator->getBool("doorShouldOpen"));
        // Latches the first time the open flag is seen; -1 marks that it has not been seen yet.
        if (firstOpen < 0.f && d.animator->getBool("doorShouldOpen")) firstOpen = engine.time();
        if (d.animator->getBool("doorShouldClose")) closes.push_back(engine.time());
        // Lowered after the reading above, so one write gives one entry in the list. Two writes
        // within the same frame would merge into one, which the 1 s between the entries prevents.
        d.animator->setBool("doorShouldClose", false);
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NEAR(entries[1] - entries[0], 1.f, 1e-4f);
    EXPECT_EQ(linesSaying(log.capture, "Door will open!!!"), 2);
    EXPECT_NEAR(firstOpen, entries[0], 1e-4f);
    EXPECT_EQ(openAtEntry, (std::vector<bool>{true, true}));
    ASSERT_EQ(closes.size(), 2u);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(closes[i], entries[i] + delay, 1e-4f) << "sequence " << i;
    EXPECT_FALSE(d.animator->getBool("doorShouldOpen"));
    EXPECT_LT(entries[1], closes[0]) << "the second sequence started while the first was running";
}

// ------------------------------------------------------------------------------ chasing lights

struct BlinkCase {
    int lights;
    // Has to be below the number of lights, since the test expects this very light to be on after
    // the first frame.
    int startIndex;
};

class BlinkTest : public ::testing::TestWithParam<BlinkCase> {};

// Steps 60 frames and finds the lit bulb in each. Whenever it differs from the one before, it must
// be the next in order, wrapping at the end, and exactly one period must have passed. Four lights
// starting at 2 go 2, 3, 0, 1.
TEST_P(BlinkTest, ExactlyOneLightIsOnAndItMovesOnEveryDelay) {
    const BlinkCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    const float dt = 0.125f;  // frame times exact in binary
    GameObject* group = GameObject::create("Fairy Lights");
    std::vector<Light*> lights;
    for (int i = 0; i < c.lights; ++i) {
        GameObject* bulb = GameObject::create("Bulb " + std::to_string(i), &group->transform());
        lights.push_back(bulb->addComponent<Light>());
        lights.back()->type = LightType::Point;
    }
    // Switched off before the first step, while its Light component stays enabled. The group must
    // neither collect this light nor disable it, which the checks after the loop confirm.
    GameObject* spare = GameObject::create("Spare bulb", &group->transform());
    Light* spareLight = spare->addComponent<Light>();
    spare->setActive(false);
    auto* blink = group->addComponent<BlinkLights>();
    blink->currentIndex = c.startIndex;

    // A light moves on when the elapsed time exceeds the delay, not when it equals it. A delay of
    // 0.5 s would give 4 + 1 = 5 frames, as four frames of 0.125 s only reach the delay.
    const int period = static_cast<int>(std::floor(blink->delay / dt)) + 1;  // first frame past the delay
    int lit = -1, lastChangeFrame = 0, changes = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        engine.step(dt);
        int on = 0, which = -1;
        for (int i = 0; i < c.lights; ++i)
            if (lights[static_cast<size_t>(i)]->enabled()) {
                ++on;
                which = i;
            }
        ASSERT_EQ(on, 1) << "frame " << frame;
        if (frame == 1) {
            EXPECT_EQ(which, c.startIndex);
        } else if (which != lit) {
            EXPECT_EQ(which, (lit + 1) % c.lights) << "frame " << frame;
            EXPECT_EQ(frame - lastChangeFrame, period) << "frame " << frame;
            lastChangeFrame = frame;
            ++changes;
        }
        // The first interval is counted from frame 1, so the first change is due at frame 1 +
        // period.
        if (frame == 1) lastChangeFrame = 1;
        lit = which;
    }
    EXPECT_TRUE(spareLight->enabled()) << "a light on a switched-off object is not part of the group";
    EXPECT_EQ(blink->lights.size(), static_cast<size_t>(c.lights));
    if (c.lights == 1) {
        // With a single light the next index wraps back to the same bulb, so no change can be
        // observed.
        EXPECT_EQ(changes, 0);
    } else {
        // After frame 1 there are 59 frames left, and whole periods alone produce a change: a
        // period of 5 would give 59 / 5 = 11.
        EXPECT_EQ(changes, (60 - 1) / period);
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, BlinkTest,
                         ::testing::Values(BlinkCase{1, 0}, BlinkCase{3, 0}, BlinkCase{4, 2}));

// ------------------------------------------------------------------------------ swing

struct SwingCase {
    // Phase added per step, in radians, while maxAngle is in degrees. At 0.1, 200 steps reach 20
    // radians, a little over three full swings.
    float speed;
    float maxAngle;
    int steps;
};

class SwingTest : public ::testing::TestWithParam<SwingCase> {};

// The frame is turned by 30 degrees and scaled unevenly, so a swing that used the world's X axis
// or ignored the scale in finding the pivot would fail. The seat is not a child of the frame and
// shares its x and z, so it starts on the vertical line through the pivot.
TEST_P(SwingTest, TotalTurnIsSineOfThePhaseTimesTheAmplitude) {
    const SwingCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* frame = GameObject::create("Swing Frame");
    frame->transform().setPosition({1.f, 0.f, 2.f});
    frame->transform().setRotation(angleAxis(30.f, vecUp()));
    frame->transform().setLocalScale({2.f, 3.f, 1.f});
    auto* look = frame->addComponent<MeshRenderer>();
    ASSERT_TRUE(look->setMesh("cube"));
    GameObject* seat = GameObject::create("Seat");
    seat->transform().setPosition({1.f, 0.2f, 2.f});
    auto* swing = frame->addComponent<SwingAroundTop>();
    swing->movingPart = seat;
    swing->speed = c.speed;
    swing->maxAngle = c.maxAngle;

    // The start rotation, axis, pivot and arm length are taken before the first step, because the
    // seat moves from then on and later values are measured against these.
    const Quat start = seat->transform().rotation();
    const Vec3 axis = glm::normalize(frame->transform().right());
    const Vec3 pivot = frame->transform().position() + Vec3(0.f, look->bounds().max().y - 0.3f, 0.f);
    const float arm = glm::length(seat->transform().position() - pivot);
    for (int k = 1; k <= c.steps; ++k) {
        engine.step(kStep);
        const Quat turn = seat->transform().rotation() * glm::inverse(start);
        // For a turn by an angle about the axis, the vector part along it is the sine of half the
        // angle and w is the cosine, so doubling atan2 gives the signed angle.
        const float total = 2.f * std::atan2(glm::dot(Vec3(turn.x, turn.y, turn.z), axis), turn.w) * kRad2Deg;
        // A quaternion and its negative are the same rotation, so a turn of 60 degrees may come
        // out as -300; adding 360 brings it back.
        const float wrapped = total > 180.f ? total - 360.f : total < -180.f ? total + 360.f : total;
        // At speed 0.1 and amplitude 60, step 5 expects sin(0.5) * 60, about 28.8 degrees.
        ASSERT_NEAR(wrapped, std::sin(k * static_cast<double>(c.speed)) * c.maxAngle, 0.05f) << "step " << k;
        ASSERT_LE(std::abs(wrapped), c.maxAngle + 1e-3f);
        const Vec3 fromPivot = seat->transform().position() - pivot;
        ASSERT_NEAR(glm::length(fromPivot), arm, 1e-4f) << "the seat keeps its distance from the pivot";
        ASSERT_NEAR(glm::dot(fromPivot, axis), 0.f, 1e-4f) << "and swings across the frame's right axis";
    }
    EXPECT_LT(glm::length(swing->topPos - pivot), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Swings, SwingTest,
                         ::testing::Values(SwingCase{0.1f, 60.f, 200}, SwingCase{0.3f, 45.f, 100}));

// ------------------------------------------------------------------------------ sheriff

class SheriffTest : public ::testing::TestWithParam<int> {};

// Replays the clap while the previous one is still running. The parent must sit 0.05 lower after
// each entry; if the lowering added up, three entries would leave it at 0.85 instead of 0.95.
TEST_P(SheriffTest, ClappingLowersTheParentOnceWhateverTheReentries) {
    const int entries = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* root = GameObject::create("Sheriff Root");
    root->transform().setPosition({0.f, 1.f, 0.f});
    GameObject* sheriff = GameObject::create("Sheriff", &root->transform());
    for (const char* arm : {"Arm L", "Arm R"}) GameObject::create(arm, &sheriff->transform());
    auto* animator = sheriff->addComponent<Animator>();
    animator->setController(controller("sheriff"));
    sheriff->addComponent<SheriffAnimatorScript>();
    engine.advance(0.2f, kStep);
    ASSERT_NE(animator->currentStateName(), "clap");
    EXPECT_FLOAT_EQ(root->transform().position().y, 1.f);

    for (int i = 0; i < entries; ++i) {
        animator->play("clap");
        engine.advance(0.2f, kStep);
        EXPECT_EQ(animator->currentStateName(), "clap");
        EXPECT_NEAR(root->transform().position().y, 0.95f, 1e-5f) << "entry " << i;
    }
    // Lets the clap end by itself within 100 steps (2 s). The limit keeps a clap that never ends
    // from hanging the test, and the assertion after the loop then reports it.
    for (int i = 0; i < 100 && animator->currentStateName() == "clap"; ++i) engine.step(kStep);
    ASSERT_NE(animator->currentStateName(), "clap");
    // The height is checked one step after the state has changed, leaving the script a frame in
    // which to raise the parent again.
    engine.step(kStep);
    EXPECT_NEAR(root->transform().position().y, 1.f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Entries, SheriffTest, ::testing::Values(1, 2, 3));

} // namespace
} // namespace tov::test
