// The path follower: its pace and arrival, waits, the look-ahead with the "Person" rule, keeping
// distance, speed changes, one-waypoint paths and the arrival steps that move or hide it.

#include "AnimationScene.h"

#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tov::test {
namespace {

/// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b) {
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. Rounding can push the product slightly above 1, where acos would give NaN, hence
    // the cap.
    float d = std::min(1.f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    // The dot product is the cosine of half the angle, so the result is doubled: 0.7071 gives 45,
    // then 90 degrees. One float step below 1 already reads as about 0.04 degrees, so callers with
    // limits such as 1e-3 or 1e-4 in effect ask for a product that rounds to 1.
    return 2.f * std::acos(d) * kRad2Deg;
}

// ------------------------------------------------------------------------------ pace, arrival

struct PaceCase {
    // Scaled to 60 steps a second: the distance covered in a step is speed * 0.02 * 60, so 0.25
    // gives 0.3 and 0.1 gives 0.12.
    float speed;
    float stepLength;  // distance covered in one 0.02 s physics step
};

class PaceTest : public ::testing::TestWithParam<PaceCase> {};

// The car starts 3 units from waypoint 0 with nothing in its way. At speed 0.25 it begins its
// ninth step 0.6 away (0.36 squared, not below 0.35) and its tenth 0.3 away (0.09), so it arrives
// on the tenth. The loop's 200 frames are only a bound for a car that does not arrive.
TEST_P(PaceTest, FreeFollowerCoversItsStepAndArrivesBelowTheSquaredThreshold) {
    const PaceCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* path = makePath({{0.f, 0.f, 3.f}, {0.f, 0.f, -3.f}});
    MoveAlongPath* car = makeFollower("Car", {0.f, 0.f, 0.f}, path);
    car->speed = c.speed;
    GameObject* front = GameObject::create("Front Wheel", &car->transform());
    GameObject* steering = GameObject::create("SteeringWheel", &car->transform());
    GameObject* spare = GameObject::create("Spare wheel", &car->transform());
    spare->setActive(false);

    int moves = 0;
    bool arrived = false;
    for (int frame = 0; frame < 200 && !arrived; ++frame) {
        const Vec3 before = car->transform().position();
        // Taken before the step, because arrival is decided by the distance at which the step
        // begins, not by the one it ends at.
        const float toTarget2 = squaredDistance(path->transform().getChild(0)->position(), before);
        engine.step(kStep);
        const Vec3 after = car->transform().position();
        // The step in which the car arrives is checked as well: arriving does not shorten it.
        EXPECT_NEAR(glm::length(after - before), c.stepLength, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(after.x, 0.f, 1e-6f);
        ++moves;
        arrived = car->nextWayPointIdx == 1;
        // An equality of two conditions, so arriving a frame early fails just as arriving late
        // does. The limit is a squared distance that grows with speed: 0.25 * 1.4 = 0.35, which is
        // about 0.59 units.
        EXPECT_EQ(arrived, toTarget2 < c.speed * 1.4f) << "frame " << frame << ", squared distance " << toTarget2;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(car->waypoints.size(), 2u);

    // Wheels turn 10 degrees a step about their right axis; the steering wheel and a wheel that
    // is switched off are no wheels.
    ASSERT_EQ(car->wheels.size(), 1u);
    EXPECT_EQ(car->wheels[0].get(), front);
    // The turn adds up over the counted steps, the arrival step included: ten moves at speed 0.25
    // make 100 degrees.
    EXPECT_LT(angleBetween(front->transform().localRotation(), angleAxis(10.f * moves, vecRight())), 0.01f);
    EXPECT_LT(angleBetween(steering->transform().localRotation(), quatIdentity()), 1e-4f);
    EXPECT_LT(angleBetween(spare->transform().localRotation(), quatIdentity()), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PaceTest, ::testing::Values(PaceCase{0.25f, 0.3f}, PaceCase{0.1f, 0.12f}));

/// Runs frames until the follower has passed waypoint 0 (its index left 0). False after 500.
bool runUntilPastFirst(Engine& engine, MoveAlongPath* m) {
    // Waypoint 0 of the paths used with this helper lies 0.6 ahead. At the default speed the first
    // step starts at 0.36 squared, just outside the 0.35 limit, and the second arrives, so 500
    // frames are ample.
    for (int i = 0; i < 500; ++i) {
        engine.step(kStep);
        // Returns straight after the arriving step, so the caller reads the time and place of the
        // arrival itself before another step has run.
        if (m->nextWayPointIdx != 0) return true;
    }
    return false;
}

// ------------------------------------------------------------------------------ timed wait

struct TimedWaitCase {
    const char* animatorWhileWaiting;  // "" for none
};

class TimedWaitTest : public ::testing::TestWithParam<TimedWaitCase> {};

TEST_P(TimedWaitTest, StandsTwoSecondsThenResumesWithItsOwnController) {
    const bool playsWhileWaiting = *GetParam().animatorWhileWaiting != '\0';
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    // The second waypoint must stay out of reach for the whole test: about 50 of the 150 frames
    // come after the wait, and 50 * 0.3 = 15 is less than the 19.4 units that remain.
    GameObject* path = makePath({{0.f, 0.f, 0.6f}, {0.f, 0.f, 20.f}});
    waypointOf(path, 0).waitAtThisPoint = 2.f;
    if (playsWhileWaiting) waypointOf(path, 0).animatorWhileWaiting = controller(GetParam().animatorWhileWaiting);
    MoveAlongPath* walker = makeFollower("Walker", {0.f, 0.f, 0.f}, path);
    for (const char* limb : {"Leg L", "Leg R", "Arm L", "Arm R"}) GameObject::create(limb, &walker->transform());
    auto* animator = walker->gameObject().addComponent<Animator>();
    const AnimatorControllerRef walk = controller("walk");
    animator->setController(walk);
    // This limb's rotation is the evidence of whether the animation runs or is frozen during the
    // wait.
    Transform* leg = walker->transform().find("Leg L");

    ASSERT_TRUE(runUntilPastFirst(engine, walker));
    // The wait is timed from the end of the arrival step, on the engine's clock rather than by
    // counting frames.
    const float arrivedAt = engine.time();
    const Vec3 stop = walker->transform().position();
    const Quat legAtStop = leg->localRotation();
    bool resumed = false;
    for (int frame = 0; frame < 150; ++frame) {
        engine.step(kStep);
        const float waited = engine.time() - arrivedAt;
        const bool moved = walker->transform().position() != stop;
        // Frames close to the two-second mark are left unjudged, since the clock is a sum of
        // rounded steps. Below 1.99 s the walker must stand and above 2.03 s it must move; the
        // frames at about 2.00 and 2.02 s may go either way.
        if (waited < 2.f - kStep / 2.f) {
            ASSERT_FALSE(moved) << "moved after " << waited << " s";
            // With a waiting controller the animator keeps running and plays that one; without one
            // it is switched off while still holding "walk".
            EXPECT_EQ(animator->enabled(), playsWhileWaiting);
            EXPECT_EQ(animator->runtimeAnimatorController().name,
                      playsWhileWaiting ? GetParam().animatorWhileWaiting : "walk");
            if (!playsWhileWaiting) {
                EXPECT_LT(angleBetween(leg->localRotation(), legAtStop), 1e-4f) << "paused";
            }
        } else if (waited > 2.f + 1.5f * kStep) {
            EXPECT_TRUE(moved) << "still standing after " << waited << " s";
            resumed = moved;
        }
    }
    // Also fails if the loop never came to a frame late enough to judge, so the checks below
    // describe a walker that is really under way again.
    ASSERT_TRUE(resumed);
    EXPECT_TRUE(animator->enabled());
    // The controller in use before the wait has to be put back, not merely some controller
    // enabled.
    EXPECT_EQ(animator->runtimeAnimatorController(), walk);
    EXPECT_EQ(walker->waitingUntil, 0.f);
}

INSTANTIATE_TEST_SUITE_P(Animators, TimedWaitTest,
                         ::testing::Values(TimedWaitCase{""}, TimedWaitCase{"sheriff"}));

// ------------------------------------------------------------------------------ wait for another

struct OtherWaitCase {
    float distance;  // of the awaited object once it has come
    bool goesOn;
};

class OtherWaitTest : public ::testing::TestWithParam<OtherWaitCase> {};

TEST_P(OtherWaitTest, WaitsUntilTheOtherIsWithinTheSquaredThreshold) {
    const OtherWaitCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* friendObject = GameObject::create("Friend");
    friendObject->transform().setPosition({50.f, 0.f, 0.f});
    GameObject* path = makePath({{0.f, 0.f, 0.6f}, {0.f, 0.f, 20.f}});
    waypointOf(path, 0).waitForOtherGameObject = friendObject;
    // Compared with the squared distance. A friend at 2.1 gives 4.41 and the walker stays; at
    // exactly 2 it gives 4 and the walker goes on, so reaching the limit is enough.
    waypointOf(path, 0).otherObjectMustBeCloserThan = 4.f;  // a distance of 2
    MoveAlongPath* walker = makeFollower("Walker", {0.f, 0.f, 0.f}, path);

    ASSERT_TRUE(runUntilPastFirst(engine, walker));
    const Vec3 stop = walker->transform().position();
    // The friend is still about 50 units off here, some 2500 squared, so a walker that moves in
    // these 20 steps has ignored the wait.
    engine.run(20, kStep);
    EXPECT_EQ(walker->transform().position(), stop) << "went on while the friend was far away";
    EXPECT_EQ(walker->waitForOtherObject.get(), friendObject);

    // Placed relative to where the walker really stopped and along one axis only, so the distance
    // between them is the case's number.
    friendObject->transform().setPosition(stop + Vec3(c.distance, 0.f, 0.f));
    engine.run(10, kStep);
    EXPECT_EQ(walker->transform().position() != stop, c.goesOn);
    // The reference doubles as the waiting flag: it is emptied once the walker may go on.
    EXPECT_EQ(static_cast<bool>(walker->waitForOtherObject), !c.goesOn);
    if (!c.goesOn) {
        // Despite its name the field holds the square: 9 for a distance of 3.
        EXPECT_FLOAT_EQ(walker->currDistanceToOtherObject, c.distance * c.distance);
    } else {
        EXPECT_EQ(walker->waitForOtherObjectBeCloserThan, 0.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, OtherWaitTest,
                         ::testing::Values(OtherWaitCase{3.f, false}, OtherWaitCase{2.1f, false},
                                           OtherWaitCase{2.f, true}, OtherWaitCase{1.5f, true}));

// ------------------------------------------------------------------------------ look-ahead

struct HeadOnCase {
    const char* tagA;
    const char* tagB;
    bool blocked;
};

class HeadOnTest : public ::testing::TestWithParam<HeadOnCase> {};

// Two followers 4 units apart walk at each other. Free, they close 0.6 a step and pass in the
// seventh; after 25 steps each has covered 7.5 of its 10 units, so neither arrives and full pace
// is expected in every frame.
TEST_P(HeadOnTest, PeopleWalkThroughEachOtherAnythingElseStopsThem) {
    const HeadOnCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    const Vec3 body(0.4f, 1.8f, 0.4f);
    MoveAlongPath* a = makeFollower("A", {0.f, 0.f, 0.f}, makePath({{0.f, 0.f, 10.f}}, "PathA"), c.tagA);
    MoveAlongPath* b = makeFollower("B", {0.f, 0.f, 4.f}, makePath({{0.f, 0.f, -6.f}}, "PathB"), c.tagB);
    // The look-ahead follows the object's facing. A already faces +z towards its waypoint, and B
    // needs the half turn to look towards its own from the first step.
    b->transform().setRotation(angleAxis(180.f, vecUp()));
    addBody(&a->gameObject(), body);
    addBody(&b->gameObject(), body);

    int stationaryFrames = 0;
    for (int frame = 0; frame < 25; ++frame) {
        const float za = a->transform().position().z, zb = b->transform().position().z;
        engine.step(kStep);
        // B walks towards -z, so its difference is taken the other way round and progress is
        // positive for both.
        const float da = a->transform().position().z - za, db = zb - b->transform().position().z;
        if (!c.blocked) {
            EXPECT_NEAR(da, 0.3f, 1e-5f) << "frame " << frame;
            EXPECT_NEAR(db, 0.3f, 1e-5f) << "frame " << frame;
        } else {
            // Each box is 0.4 deep, so centres 0.4 apart mean the boxes just touch; the small
            // allowance is for rounding.
            EXPECT_GT(b->transform().position().z - a->transform().position().z, body.z - 1e-3f) << "they ran into each other";
            // Counts only frames in which both stand still. One of them halting while the other
            // walks on does not count as blocked.
            if (da == 0.f && db == 0.f) ++stationaryFrames;
        }
    }
    if (c.blocked) {
        EXPECT_GT(stationaryFrames, 5);
    } else {
        EXPECT_GT(a->transform().position().z, b->transform().position().z) << "they passed each other";
    }
}

INSTANTIATE_TEST_SUITE_P(Tags, HeadOnTest,
                         ::testing::Values(HeadOnCase{"Person", "Person", false},
                                           HeadOnCase{"Person", "Untagged", true},
                                           HeadOnCase{"Untagged", "Untagged", true}));

struct CrossingCase {
    const char* obstacleTag;
    bool blocks;
};

class CrossingTest : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(CrossingTest, PersonWaitsForACarUntilItHasPassed) {
    const CrossingCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    MoveAlongPath* person = makeFollower("Person", {0.f, 0.f, 0.f}, makePath({{0.f, 0.f, 10.f}}), "Person");
    person->speed = 0.05f;  // 0.06 a step
    addBody(&person->gameObject(), {0.4f, 1.8f, 0.4f});
    GameObject* car = GameObject::create("Car");
    car->tag = c.obstacleTag;
    // The box is 2 wide and 1 deep, so it covers x from -1 to 1 and z from 1.5 to 2.5.
    car->transform().setPosition({0.f, 0.f, 2.f});  // across the way, its near side at z = 1.5
    addBody(car, {2.f, 1.f, 1.f});

    // The car stands in the way for 60 steps.
    engine.run(60, kStep);
    const float zWaiting = person->transform().position().z;
    if (!c.blocks) {
        // Unblocked, 60 steps of 0.06 carry the person to 3.6, right through the car's box and out
        // beyond its far side at 2.5.
        EXPECT_NEAR(zWaiting, 60 * 0.06f, 1e-3f);
        return;
    }
    EXPECT_LT(zWaiting + 0.2f, 1.5f) << "walked into the car";
    // The look-ahead reaches one box depth, 0.4, from the person's middle. At z = 1.08 it ends at
    // 1.48, short of the car; at 1.14 it ends at 1.54 and hits. The bound leaves one step of 0.06
    // for stopping early.
    EXPECT_GT(zWaiting + 0.4f, 1.5f - 0.06f) << "stopped before the car was within reach";

    // Then drives off along +x; the person goes on once it is clear.
    bool movedWhileInTheWay = false, stoodWhenClear = false;
    for (int frame = 0; frame < 60; ++frame) {
        Vec3 p = car->transform().position();
        if (frame < 20) car->transform().setPosition(p + Vec3(0.3f, 0.f, 0.f));
        const float carX = car->transform().position().x;
        const float z = person->transform().position().z;
        engine.step(kStep);
        const bool moved = person->transform().position().z != z;
        // The car's trailing edge is at carX - 1. Up to carX = 1 it still covers the person's
        // middle at x = 0, so no step is allowed. From 1.5 the edge is at 0.5, well clear of the
        // person's half width of 0.2. Positions between, such as 1.2, are not judged, because the
        // outer rays may still touch the car.
        if (carX <= 1.f && moved) movedWhileInTheWay = true;
        if (carX >= 1.5f && !moved) stoodWhenClear = true;
    }
    EXPECT_FALSE(movedWhileInTheWay);
    EXPECT_FALSE(stoodWhenClear);
    // Beyond 2.5, the far side of the place where the car stood, so the person has really crossed
    // it.
    EXPECT_GT(person->transform().position().z, 2.5f);
}

INSTANTIATE_TEST_SUITE_P(Tags, CrossingTest,
                         ::testing::Values(CrossingCase{"Untagged", true}, CrossingCase{"Car", true},
                                           CrossingCase{"Person", false}));

struct LookAheadCase {
    bool box;
    float yaw;
};

class LookAheadPointsTest : public ::testing::TestWithParam<LookAheadCase> {};

TEST_P(LookAheadPointsTest, FivePointsAheadEdgesAndQuarters) {
    const LookAheadCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    // The only waypoint is the follower's own position. Together with zero speed and no rotation,
    // the step below leaves the place and yaw of the case unchanged.
    MoveAlongPath* m = makeFollower("Mover", {1.f, 2.f, 3.f}, makePath({{1.f, 2.f, 3.f}}));
    m->transform().setRotation(angleAxis(c.yaw, vecUp()));
    m->dontRotate = true;
    m->speed = 0.f;
    const Vec3 size(2.f, 1.f, 3.f);
    if (c.box) m->gameObject().addComponent<BoxCollider>()->size = size;
    engine.step(kStep);

    const float yaw = c.yaw * kDeg2Rad;
    // Forward and right are worked out by hand instead of being read from the transform, so the
    // expected points are independent of the code under test. A yaw of 90 gives forward +x and
    // right -z.
    const Vec3 f(std::sin(yaw), 0.f, std::cos(yaw)), r(std::cos(yaw), 0.f, -std::sin(yaw));
    // With a box the rays start at half its height above the position, here 0.5; without one they
    // start a full unit up.
    const Vec3 origin = m->transform().position() + (c.box ? Vec3(0.f, size.y / 2.f, 0.f) : Vec3(0.f, 1.f, 0.f));
    const float ahead = c.box ? size.z : 0.5f;
    const float width = c.box ? size.x : 0.f;
    const Vec3 centre = origin + f * ahead;
    // The order is part of what is checked: middle, left edge, right edge, left quarter, right
    // quarter. With the box at yaw 0 the middle is (1, 2.5, 6), the edges are at x = 0 and 2 and
    // the quarters at 0.5 and 1.5. Without a box the width is 0 and all five points coincide.
    const std::vector<Vec3> expected{centre, centre - r * (width / 2.f), centre + r * (width / 2.f),
                                     centre - r * (width / 4.f), centre + r * (width / 4.f)};
    const auto points = m->calculateLookAheadPositions();
    for (int i = 0; i < 5; ++i)
        EXPECT_LT(glm::length(points[i] - expected[i]), 1e-5f) << "point " << i;
    EXPECT_FLOAT_EQ(m->lookAheadDistance, ahead);
    EXPECT_EQ(m->colliderSize, c.box ? size : Vec3(0.f));
}

INSTANTIATE_TEST_SUITE_P(Shapes, LookAheadPointsTest,
                         ::testing::Values(LookAheadCase{false, 0.f}, LookAheadCase{false, 90.f},
                                           LookAheadCase{true, 0.f}, LookAheadCase{true, 30.f}));

struct ReachCase {
    Vec3 obstacle;  // centre of a 0.1 cube, from the follower's position (it faces +z)
    // Zero switches the check off. A small factor does not scale the reach down: 0.1 * 0.5 would
    // end at 0.05, yet a face 0.4 away is still expected to block.
    float factor;   // look-ahead factor
    bool blocked;
};

class ReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ReachTest, WithoutABoxTheRaysStartOneUpAndReachHalfAUnit) {
    const ReachCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    MoveAlongPath* m = makeFollower("Mover", {0.f, 0.f, 0.f}, makePath({{0.f, 0.f, 0.f}}));
    m->lookAheadDistanceFactor = c.factor;
    // Run before the cube exists, so the cube can neither stop this step nor end up misplaced: it
    // is set relative to the position the step leaves.
    engine.step(kStep);
    GameObject* box = GameObject::create("Box");
    box->transform().setPosition(m->transform().position() + c.obstacle);
    box->addComponent<BoxCollider>()->size = Vec3(0.1f);
    // Asked directly, with no step after the cube is added, so the ray casts have to see a
    // collider created just now.
    EXPECT_EQ(m->checkForCollision(), c.blocked);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ReachTest,
                         ::testing::Values(ReachCase{{0.f, 1.f, 0.45f}, 1.f, true},    // near face at 0.4
                                           ReachCase{{0.f, 1.f, 0.7f}, 1.f, false},    // beyond 0.5
                                           ReachCase{{0.f, 0.3f, 0.45f}, 1.f, false},  // below the rays
                                           ReachCase{{0.f, 1.f, 0.45f}, 0.f, false},   // look-ahead off
                                           ReachCase{{0.f, 1.f, 0.45f}, 0.1f, true})); // turned down only

// ------------------------------------------------------------------------------ keeping distance

struct KeepCase {
    float leaderStep;      // the other mover's advance per step, away along the path
    float slowDownFactor;
};

class KeepDistanceTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepDistanceTest, StopsWhenCloserThanAtStartAndSpeedsUpWhenBehind) {
    const KeepCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* leader = GameObject::create("Leader");
    leader->transform().setPosition({0.f, 0.f, 5.f});
    MoveAlongPath* m = makeFollower("Follower", {0.f, 0.f, 0.f}, makePath({{0.f, 0.f, 100.f}}));
    m->keepDistanceToObject = leader;
    m->slowDownFactor = c.slowDownFactor;
    engine.step(kStep);
    // The follower takes its starting distance as the one to keep, and stores it squared: 5 units
    // become 25.
    EXPECT_FLOAT_EQ(m->distanceToObject, 25.f);

    // The undisturbed step, 0.3 at the default speed; the expected steps below are this value
    // times a factor.
    const float free = 0.25f * kStep * 60.f;
    int faster = 0, stopped = 0, slower = 0, even = 0;
    for (int frame = 0; frame < 80; ++frame) {
        leader->transform().setPosition(leader->transform().position() + Vec3(0.f, 0.f, c.leaderStep));
        const Vec3 before = m->transform().position();
        const float d = squaredDistance(leader->transform().position(), before);
        engine.step(kStep);
        const float moved = m->transform().position().z - before.z;
        // The distance is measured after the leader's move and before the follower's, the same
        // moment at which the follower decides. Farther than at the start means speeding up,
        // closer means the slow-down factor, and exactly equal means normal pace.
        const float factor = d > m->distanceToObject ? m->speedUpFactor : d < m->distanceToObject ? c.slowDownFactor : 1.f;
        EXPECT_NEAR(moved, free * factor, 1e-5f) << "frame " << frame << ", squared distance " << d;
        // Sorts the frame by distance covered: 0.33 is faster, 0 stopped, 0.3 even, and anything
        // else, such as 0.15 with a factor of 0.5, slower.
        if (std::abs(moved - free * 1.1f) < 1e-5f) ++faster;
        else if (moved == 0.f) ++stopped;
        else if (std::abs(moved - free) < 1e-5f) ++even;
        else ++slower;
    }
    // The sped-up step is 0.33, so a leader moving 0.5 a step keeps pulling away and every frame
    // has to be a fast one.
    if (c.leaderStep > free * 1.1f) {  // never catches up
        EXPECT_EQ(faster, 80);
    }
    // The step that recorded the distance also brought the follower closer, to about 4.7 units or
    // 22.09 squared. With the leader standing still that stays below 25, so it does not move
    // again.
    if (c.leaderStep == 0.f) {
        EXPECT_EQ(stopped, 80);
    }
    // A leader slower than the follower makes it alternate: it stands while the gap grows by 0.1 a
    // frame, then takes a fast step once the gap exceeds the starting one.
    if (c.leaderStep > 0.f && c.leaderStep < free && c.slowDownFactor == 0.f) {
        EXPECT_GT(stopped, 0);
        EXPECT_GT(faster, 0);
    }
    if (c.slowDownFactor > 0.f && c.leaderStep < free) {
        EXPECT_GT(slower, 0);
    }
    // Normal pace needs a squared distance exactly equal to the recorded one, which these two
    // leaders do not produce within the loop.
    if (c.leaderStep == 0.f || c.leaderStep > free * 1.1f) {
        EXPECT_EQ(even, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Leaders, KeepDistanceTest,
                         ::testing::Values(KeepCase{0.5f, 0.f}, KeepCase{0.1f, 0.f}, KeepCase{0.f, 0.f},
                                           KeepCase{0.1f, 0.5f}));

// ------------------------------------------------------------------------------ speed changes

struct SpeedChangeCase {
    // Zero is a real speed and means standing still, so "no change" is expressed by a negative
    // value.
    float change;
    float speedAfter;
};

class SpeedChangeTest : public ::testing::TestWithParam<SpeedChangeCase> {};

TEST_P(SpeedChangeTest, ZeroStopsForGoodNegativeKeepsTheSpeed) {
    const SpeedChangeCase c = GetParam();
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    // The second waypoint is far enough away that 100 steps of 0.3, 30 units in all, do not reach
    // it; otherwise the index check at the end would not hold.
    GameObject* path = makePath({{0.f, 0.f, 0.6f}, {0.f, 0.f, 60.f}});
    waypointOf(path, 0).changeSpeedAtThisPoint = c.change;
    MoveAlongPath* m = makeFollower("Mover", {0.f, 0.f, 0.f}, path);
    ASSERT_TRUE(runUntilPastFirst(engine, m));
    EXPECT_FLOAT_EQ(m->speed, c.speedAfter);
    for (int frame = 0; frame < 100; ++frame) {
        const float z = m->transform().position().z;
        engine.step(kStep);
        EXPECT_NEAR(m->transform().position().z - z, c.speedAfter * kStep * 60.f, 1e-5f);
    }
    EXPECT_EQ(m->nextWayPointIdx, 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, SpeedChangeTest,
                         ::testing::Values(SpeedChangeCase{0.f, 0.f}, SpeedChangeCase{-1.f, 0.25f},
                                           SpeedChangeCase{0.1f, 0.1f}));

// ------------------------------------------------------------------------------ one waypoint

TEST(MoveAlongPathTest, SingleWaypointPathArrivesAgainEveryStep) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* lamp = GameObject::create("Lamp");
    GameObject* path = makePath({{0.f, 0.f, 0.6f}});
    waypointOf(path, 0).disableSubGameObjects = {lamp};
    MoveAlongPath* m = makeFollower("Mover", {0.f, 0.f, 0.f}, path);
    engine.step(kStep);  // 0.36 squared away: not there yet
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_EQ(m->timeOfLastStartPath, 0.f);
    for (int frame = 0; frame < 10; ++frame) {
        // Switched on again before every step, so each arrival has to switch it off anew; one
        // early arrival could not satisfy the later frames.
        lamp->setActive(true);
        engine.step(kStep);
        EXPECT_FALSE(lamp->activeSelf()) << "frame " << frame;
        EXPECT_EQ(m->nextWayPointIdx, 0);
        // Going from the last waypoint back to the first counts as starting the path. With a
        // single waypoint that is every arrival, so the stamp follows the clock.
        EXPECT_EQ(m->timeOfLastStartPath, engine.time());
    }
}

// ------------------------------------------------------------------------------ arrival steps

TEST(MoveAlongPathTest, TeleportJumpsToTheNextWaypoint) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* path = makePath({{0.f, 0.f, 0.6f}, {5.f, 1.f, 5.f}, {9.f, 0.f, 9.f}});
    waypointOf(path, 0).teleportToNextWaypoint = true;
    MoveAlongPath* m = makeFollower("Mover", {0.f, 0.f, 0.f}, path);
    ASSERT_TRUE(runUntilPastFirst(engine, m));
    // Compared exactly: the position is set to the waypoint's, whereas walking there would end
    // near it.
    EXPECT_EQ(m->transform().position(), path->transform().getChild(1)->position());
    engine.step(kStep);  // standing on it: arrives there at once
    EXPECT_EQ(m->nextWayPointIdx, 2);
}

TEST(MoveAlongPathTest, HiddenFromOneWaypointToTheNext) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* path = makePath({{0.f, 0.f, 0.6f}, {0.f, 0.f, 1.2f}, {0.f, 0.f, 9.f}});
    waypointOf(path, 0).hideFromHereToNext = true;
    MoveAlongPath* m = makeFollower("Mover", {0.f, 0.f, 0.f}, path);
    auto* own = m->gameObject().addComponent<MeshRenderer>();
    auto* body = GameObject::create("Body", &m->transform())->addComponent<MeshRenderer>();
    GameObject* hat = GameObject::create("Hat", &m->transform());
    auto* hatRenderer = hat->addComponent<MeshRenderer>();
    // Only the object is switched off; its renderer stays enabled, which lets the check below tell
    // whether hiding touched it.
    hat->setActive(false);

    ASSERT_TRUE(runUntilPastFirst(engine, m));
    EXPECT_FALSE(own->enabled());
    EXPECT_FALSE(body->enabled());
    EXPECT_TRUE(hatRenderer->enabled()) << "a switched-off part is left alone";
    // Waypoint 1 is again 0.6 ahead and is reached in about two steps. The loop ends at that
    // arrival, which is the moment the renderers must come back.
    for (int i = 0; i < 50 && m->nextWayPointIdx == 1; ++i) engine.step(kStep);
    ASSERT_EQ(m->nextWayPointIdx, 2);
    EXPECT_TRUE(own->enabled());
    EXPECT_TRUE(body->enabled());
}

struct InstantYCase {
    std::vector<Vec3> points;
    float yAfter;
};

class InstantYTest : public ::testing::TestWithParam<InstantYCase> {};

TEST_P(InstantYTest, SnapsToTheHeightOfTheWaypointAfterTheNext) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* path = makePath(GetParam().points);
    waypointOf(path, 0).instantY_Adjustment = true;
    MoveAlongPath* m = makeFollower("Mover", {0.f, 0.f, 0.f}, path);
    // Brings the follower to 0.3 from waypoint 0 without arriving, so the next step holds the
    // arrival and the height change together.
    engine.step(kStep);
    const Vec3 before = m->transform().position();
    engine.step(kStep);
    ASSERT_EQ(m->nextWayPointIdx, 1);
    const Vec3 p = m->transform().position();
    // The height comes from waypoint 2, not from waypoint 1, which is now the target: 2.5 in the
    // first case. In the second there is no waypoint 2, and the target's height of 4 must not be
    // used instead.
    EXPECT_FLOAT_EQ(p.y, GetParam().yAfter);
    // The height jump does not replace the walk: the same step still covers its full 0.3 along z.
    EXPECT_NEAR(p.z, before.z + 0.3f, 1e-5f);
    EXPECT_EQ(p.x, before.x);
}

INSTANTIATE_TEST_SUITE_P(Paths, InstantYTest,
                         ::testing::Values(InstantYCase{{{0.f, 0.f, 0.6f}, {0.f, 0.f, 3.f}, {0.f, 2.5f, 6.f}}, 2.5f},
                                           // no waypoint after the next: the height stays
                                           InstantYCase{{{0.f, 0.f, 0.6f}, {0.f, 4.f, 3.f}}, 0.f}));

// ------------------------------------------------------------------------------ heading

// Walking straight at a waypoint off the axes (the way there worked out from rounded positions
// every step), a follower turns towards it within a few steps and then stops turning: no turn
// reaches its transform, so the physics keeps seeing a box that only moves. A new waypoint in
// another direction turns it again.
TEST(MoveAlongPathTest, FacingItsTargetItStopsReportingTurns) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    // The first waypoint is about 47 units away. At 0.036 a step the 240 frames cover under 9, so
    // no arrival can cause a turn while the count is compared.
    GameObject* path = makePath({{37.3f, 0.f, 29.1f}, {-20.f, 0.f, 31.f}});
    MoveAlongPath* m = makeFollower("Walker", {0.1f, 0.f, 0.3f}, path);
    m->speed = 0.03f;
    for (int frame = 0; frame < 40; ++frame) engine.step(kStep);
    ASSERT_EQ(m->nextWayPointIdx, 0);
    // Read after 40 frames, when the initial turn towards the target is over; from here on the
    // value must stand still.
    const std::uint64_t turns = m->transform().turnVersion();
    for (int frame = 0; frame < 200; ++frame) {
        engine.step(kStep);
        const Vec3 toTarget = path->transform().getChild(0)->position() - m->transform().position();
        EXPECT_LT(angleBetween(m->transform().rotation(), lookRotation(toTarget)), 1e-3f) << "frame " << frame;
    }
    ASSERT_EQ(m->nextWayPointIdx, 0);
    // The angle check in the loop would accept tiny repeated corrections; the unchanged version
    // shows that none was written to the transform.
    EXPECT_EQ(m->transform().turnVersion(), turns);
    // Heading elsewhere it turns again.
    path->transform().getChild(0)->setPosition(Vec3(-30.f, 0.f, 5.f));
    engine.step(kStep);
    // Moving the waypoint is enough: the follower reads its position afresh in each step and turns
    // in the very next one.
    EXPECT_NE(m->transform().turnVersion(), turns);
}

} // namespace
} // namespace tov::test
