// Ray casts against box and ball colliders: nearest hit, distance limit, layer masks, rays that
// start inside, turned and stretched shapes, moving colliders, and a random scene checked against
// a plain double-precision evaluation of every collider.

#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>

namespace tov {
namespace {

// Scenes are built from small helpers and queried through Physics::raycast and
// Physics::raycastAll, which must agree on the nearest hit. Neither the helpers nor the casts name
// an engine, so each test creates an Engine and adds a PhysicsWorld before its first object. The
// table cases compare with distances worked out by hand, the middle tests change one scene between
// casts or read the world's upkeep counters, and the last test compares with a brute-force search
// in doubles. That search shares no code with the world's tree, and rays too close to call are
// counted and left out. Many casts are made before a step as well as after it, because colliders
// must be found in both states.
struct Pose {
    Vec3 position{0.f};
    Vec3 euler{0.f};
    Vec3 scale{1.f};
};

// The pose is local, so it is relative to the parent when one is given and equals the world pose
// otherwise. The size is set after the collider is attached, and callers set layers and triggers
// later still; a cast made before any step must already see those values.
GameObject* makeBox(const std::string& name, Pose pose, Vec3 size = Vec3(1.f), Transform* parent = nullptr) {
    GameObject* go = GameObject::create(name, parent);
    go->transform().setLocalPosition(pose.position);
    go->transform().setLocalEulerAngles(pose.euler);
    go->transform().setLocalScale(pose.scale);
    go->addComponent<BoxCollider>()->size = size;
    return go;
}

// The default radius gives a ball one unit across, so it reaches as far along an axis as the
// default box.
GameObject* makeBall(const std::string& name, Pose pose, float radius = 0.5f) {
    GameObject* go = GameObject::create(name);
    go->transform().setLocalPosition(pose.position);
    go->transform().setLocalEulerAngles(pose.euler);
    go->transform().setLocalScale(pose.scale);
    go->addComponent<SphereCollider>()->radius = radius;
    return go;
}

// One row of the table. The scene is held as a function because its objects can be made only once
// the row's own engine exists.
struct RayCase {
    const char* name;
    std::function<void()> build;
    Ray ray;
    float maxDistance = Physics::kInfinity;
    int mask = Layers::defaultRaycastMask();
    bool hitTriggers = true;
    const char* expectObject = nullptr;  // nullptr: no hit expected
    // Measured in world units along the normalised direction, whatever the length of the ray's
    // direction.
    float expectDistance = 0.f;
    // Left unset where the normal is not checked.
    std::optional<Vec3> expectNormal;
};

const float kSqrt2 = std::sqrt(2.f);

// Limit, mask and trigger flag have no defaults here, so each row has to state them. The last two
// arguments can be left out, as in rows that expect no hit.
RayCase rayCase(const char* name, std::function<void()> build, Ray ray, float maxDistance, int mask, bool hitTriggers,
                const char* expectObject, float expectDistance = 0.f, std::optional<Vec3> expectNormal = std::nullopt) {
    RayCase c;
    c.name = name;
    c.build = std::move(build);
    c.ray = ray;
    c.maxDistance = maxDistance;
    c.mask = mask;
    c.hitTriggers = hitTriggers;
    c.expectObject = expectObject;
    c.expectDistance = expectDistance;
    c.expectNormal = expectNormal;
    return c;
}

// Nothing is built while the table is filled. Most expected distances are written as the distance
// to the centre minus the half extent, so the geometry can be read from the row.
std::vector<RayCase> rayCases() {
    const Ray alongZ{Vec3(0.f), Vec3(0.f, 0.f, 1.f)};
    const int byDefault = Layers::defaultRaycastMask();
    const float inf = Physics::kInfinity;
    std::vector<RayCase> cases;
    // The far box is created first, so taking the first collider made would give the wrong answer.
    cases.push_back(rayCase(
        "nearer of two boxes in line",
        [] {
            makeBox("Far", {{0.f, 0.f, 10.f}});
            makeBox("Near", {{0.f, 0.f, 5.f}});
        },
        alongZ, inf, byDefault, true, "Near", 5.f - 0.5f, Vec3(0.f, 0.f, -1.f)));
    // The box's near face is at 201 - 0.5 = 200.5, just beyond the limit of 200. The next two rows
    // use the same box with limits of 201 and exactly 200.5.
    cases.push_back(rayCase("box just past the limit is missed", [] { makeBox("Far", {{0.f, 0.f, 201.f}}); },
                            alongZ, 200.f, byDefault, true, nullptr));
    cases.push_back(rayCase("box within a longer limit is hit", [] { makeBox("Far", {{0.f, 0.f, 201.f}}); },
                            alongZ, 201.f, byDefault, true, "Far", 201.f - 0.5f));
    // The limit is inclusive: the face at 200.5 is hit with a limit of 200.5.
    cases.push_back(rayCase("hit exactly at the limit counts", [] { makeBox("Far", {{0.f, 0.f, 201.f}}); },
                            alongZ, 200.5f, byDefault, true, "Far", 200.5f));
    // The box at 5 would win on distance, so the answer at 9.5 shows that the mask is applied
    // before the nearest hit is chosen.
    cases.push_back(rayCase(
        "layer left out of the mask is skipped",
        [] {
            makeBox("Target", {{0.f, 0.f, 5.f}})->layer = Layers::kTarget;
            makeBox("Behind", {{0.f, 0.f, 10.f}});
        },
        alongZ, inf, Layers::getMask({"Default"}), true, "Behind", 10.f - 0.5f));
    // The same scene with the opposite mask now gives the nearer box.
    cases.push_back(rayCase(
        "layer in the mask is hit",
        [] {
            makeBox("Target", {{0.f, 0.f, 5.f}})->layer = Layers::kTarget;
            makeBox("Behind", {{0.f, 0.f, 10.f}});
        },
        alongZ, inf, Layers::getMask({"Target"}), true, "Target", 5.f - 0.5f));
    cases.push_back(rayCase(
        "ignore-rays layer is skipped by the default mask",
        [] {
            makeBox("Ignored", {{0.f, 0.f, 5.f}})->layer = Layers::kIgnoreRaycast;
            makeBox("Behind", {{0.f, 0.f, 10.f}});
        },
        alongZ, inf, byDefault, true, "Behind", 10.f - 0.5f));
    // The surrounding box spans -1 to 1 and the ray starts at 0. The face it leaves through at z =
    // 1 does not count as a hit.
    cases.push_back(rayCase(
        "ray from inside a box finds the box behind it",
        [] {
            makeBox("Around", {{0.f, 0.f, 0.f}}, Vec3(2.f));
            makeBox("Behind", {{0.f, 0.f, 5.f}});
        },
        alongZ, inf, byDefault, true, "Behind", 5.f - 0.5f, Vec3(0.f, 0.f, -1.f)));
    // The ball spans z = -2 to 4, so the ray starts inside it and the first hit is the box's face
    // at 5.5.
    cases.push_back(rayCase(
        "ray from inside a ball finds the box behind it",
        [] {
            makeBall("Around", {{0.f, 0.f, 1.f}}, 3.f);
            makeBox("Behind", {{0.f, 0.f, 6.f}});
        },
        alongZ, inf, byDefault, true, "Behind", 6.f - 0.5f));
    // Turned 45 degrees about y, the box's local +x face looks along (1, 0, -1)/sqrt2; a ray at
    // x = 0.3 meets that face where x' = 1, i.e. at z = 10 + 0.3 - sqrt2.
    cases.push_back(rayCase(
        "turned box", [] { makeBox("Turned", {{0.f, 0.f, 10.f}, {0.f, 45.f, 0.f}}, Vec3(2.f, 1.f, 2.f)); },
        Ray{Vec3(0.3f, 0.f, 0.f), Vec3(0.f, 0.f, 1.f)}, inf, byDefault, true, "Turned", 10.f + 0.3f - kSqrt2,
        Vec3(1.f, 0.f, -1.f) / kSqrt2));
    // A unit box scaled by 4 along x reaches 2 to each side of x = 10, so its face is at 8.
    cases.push_back(rayCase("stretched box", [] { makeBox("Long", {{10.f, 0.f, 0.f}, Vec3(0.f), {4.f, 1.f, 1.f}}); },
                            Ray{Vec3(0.f), Vec3(1.f, 0.f, 0.f)}, inf, byDefault, true, "Long", 10.f - 2.f,
                            Vec3(-1.f, 0.f, 0.f)));
    // The parent turns its local z onto world x and stretches it 3 times: the child's unit box
    // spans 3 along world x.
    cases.push_back(rayCase(
        "box under a turned, stretched parent",
        [] {
            GameObject* parent = GameObject::create("Parent");
            parent->transform().setLocalPosition({0.f, 0.f, 10.f});
            parent->transform().setLocalEulerAngles({0.f, 90.f, 0.f});
            parent->transform().setLocalScale({1.f, 1.f, 3.f});
            // The empty pose puts the child at the parent's origin, ten units ahead of the ray's
            // start. Half of the stretched length 3 comes off, leaving 8.5.
            makeBox("Child", {}, Vec3(1.f), &parent->transform());
        },
        Ray{Vec3(-10.f, 0.f, 10.f), Vec3(1.f, 0.f, 0.f)}, inf, byDefault, true, "Child", 10.f - 1.5f,
        Vec3(-1.f, 0.f, 0.f)));
    // The scales are 1, 3 and 2, so the radius is 0.5 * 3 = 1.5 and the hit is at 8.5. Using the
    // scale along the ray instead would give 9.
    cases.push_back(rayCase("ball radius follows the largest scale axis",
                            [] { makeBall("Ball", {{0.f, 0.f, 10.f}, Vec3(0.f), {1.f, 3.f, 2.f}}, 0.5f); }, alongZ,
                            inf, byDefault, true, "Ball", 10.f - 1.5f, Vec3(0.f, 0.f, -1.f)));
    // The ray passes 0.6 from the centre of a unit ball, so half the chord is sqrt(1 - 0.36) =
    // 0.8. The hit is at 9.2 with normal (-0.6, 0, -0.8).
    cases.push_back(rayCase("off-centre ray on a ball", [] { makeBall("Ball", {{0.6f, 0.f, 10.f}}, 1.f); }, alongZ,
                            inf, byDefault, true, "Ball", 10.f - std::sqrt(1.f - 0.36f),
                            Vec3(-0.6f, 0.f, -std::sqrt(1.f - 0.36f))));
    // The limit of 7 is in world units and not in multiples of the direction, which is 25 long;
    // the hit must come out at 6.5.
    cases.push_back(rayCase("direction of any length", [] { makeBox("Box", {{0.f, 0.f, 7.f}}); },
                            Ray{Vec3(0.f), Vec3(0.f, 0.f, 25.f)}, 7.f, byDefault, true, "Box", 7.f - 0.5f));
    // The mask lets every layer through, so the miss comes from the direction alone.
    cases.push_back(rayCase("zero direction hits nothing", [] { makeBox("Box", {{0.f, 0.f, 0.f}}, Vec3(0.5f)); },
                            Ray{Vec3(0.f, 0.f, -2.f), Vec3(0.f)}, inf, ~0, true, nullptr));
    // With triggers unwanted the nearer box must not block the solid one behind it. The next row
    // keeps the scene and flips the flag.
    cases.push_back(rayCase(
        "trigger skipped when triggers are not wanted",
        [] {
            makeBox("Trigger", {{0.f, 0.f, 5.f}})->getComponent<Collider>()->isTrigger = true;
            makeBox("Solid", {{0.f, 0.f, 9.f}});
        },
        alongZ, inf, byDefault, false, "Solid", 9.f - 0.5f));
    cases.push_back(rayCase(
        "trigger hit when triggers are wanted",
        [] {
            makeBox("Trigger", {{0.f, 0.f, 5.f}})->getComponent<Collider>()->isTrigger = true;
            makeBox("Solid", {{0.f, 0.f, 9.f}});
        },
        alongZ, inf, byDefault, true, "Trigger", 5.f - 0.5f));
    // Both ways of switching a collider off stand in front of the active box, so either one still
    // taking part would give a shorter distance.
    cases.push_back(rayCase(
        "inactive object and disabled collider take no part",
        [] {
            makeBox("Inactive", {{0.f, 0.f, 3.f}})->setActive(false);
            makeBox("Disabled", {{0.f, 0.f, 5.f}})->getComponent<Collider>()->setEnabled(false);
            makeBox("Active", {{0.f, 0.f, 8.f}});
        },
        alongZ, inf, byDefault, true, "Active", 8.f - 0.5f));
    cases.push_back(rayCase(
        "collider added by class name",
        [] {
            GameObject* go = GameObject::create("ByName");
            go->transform().setPosition({0.f, 0.f, 4.f});
            // A fatal assertion leaves just this function, which is allowed because it returns
            // nothing. The expected distance of 3.5 relies on a default radius of 0.5.
            ASSERT_NE(go->addComponent("SphereCollider"), nullptr);
        },
        alongZ, inf, byDefault, true, "ByName", 4.f - 0.5f));
    return cases;
}

TEST(Raycast, Cases) {
    for (const RayCase& c : rayCases()) {
        SCOPED_TRACE(c.name);
        // A new engine for each row keeps the objects of one row out of the next.
        Engine engine;
        engine.add<physics::PhysicsWorld>();
        c.build();
        // Once before the first frame and once after, when the new colliders are in the tree.
        for (int pass = 0; pass < 2; ++pass) {
            // Fresh in each pass, so a hit from the first pass cannot stand in for one in the
            // second.
            RaycastHit hit;
            bool got = Physics::raycast(c.ray, hit, c.maxDistance, c.mask, c.hitTriggers);
            std::vector<RaycastHit> all = Physics::raycastAll(c.ray, c.maxDistance, c.mask, c.hitTriggers);
            if (!c.expectObject) {
                EXPECT_FALSE(got);
                EXPECT_EQ(hit.collider, nullptr);
                EXPECT_TRUE(all.empty());
            } else {
                // The hit's object is read next, so a miss has to end the test here.
                ASSERT_TRUE(got);
                EXPECT_EQ(hit.gameObject()->name, c.expectObject);
                // The tolerance is relative above a distance of 1 and absolute below it; at 200.5
                // it allows about 0.02.
                EXPECT_NEAR(hit.distance, c.expectDistance, 1e-4f * std::max(1.f, c.expectDistance));
                // Normalising is done in the branch that expects a hit, so the row with a zero
                // direction does not reach it.
                Vec3 dir = glm::normalize(c.ray.direction);
                Vec3 expectPoint = c.ray.origin + dir * c.expectDistance;
                EXPECT_LT(glm::length(hit.point - expectPoint), 1e-3f);
                if (c.expectNormal) {
                    EXPECT_LT(glm::length(hit.normal - *c.expectNormal), 1e-4f);
                }
                ASSERT_FALSE(all.empty());
                // Both queries must name the same nearest collider, in each pass.
                EXPECT_EQ(all.front().collider, hit.collider);
                EXPECT_FLOAT_EQ(all.front().distance, hit.distance);
            }
            engine.step(0.02f);
        }
    }
}

// The boxes are made in the order C, A, B, so a result in creation order would fail. The box at x
// = 3 begins at 2.5 and is passed by.
TEST(Raycast, AllHitsComeNearestFirst) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    makeBox("C", {{0.f, 0.f, 12.f}});
    makeBox("A", {{0.f, 0.f, 4.f}});
    makeBall("B", {{0.f, 0.f, 8.f}});
    makeBox("Aside", {{3.f, 0.f, 6.f}});
    engine.step(0.02f);
    auto all = Physics::raycastAll(Ray{Vec3(0.f), Vec3(0.f, 0.f, 1.f)});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject()->name, "A");
    EXPECT_EQ(all[1].gameObject()->name, "B");
    EXPECT_EQ(all[2].gameObject()->name, "C");
    // The surfaces are at 3.5, 7.5 and 11.5, so a limit of 8 keeps the first two.
    auto limited = Physics::raycastAll(Ray{Vec3(0.f), Vec3(0.f, 0.f, 1.f)}, 8.f);
    EXPECT_EQ(limited.size(), 2u);
}

// Moving, turning and re-parenting colliders between queries; the world follows without a step.
TEST(Raycast, FollowsMovingColliders) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    std::vector<GameObject*> crowd;
    // The boxes stand 3 apart along x, so only the first lies on the ray; it is what the ray meets
    // at 49.5 whenever the mover is away.
    for (int i = 0; i < 50; ++i) crowd.push_back(makeBox("Crowd", {{float(i) * 3.f, 0.f, 50.f}}));
    GameObject* mover = makeBox("Mover", {{0.f, 0.f, 10.f}});
    // The step puts all colliders into the tree, so the moves below have to be noticed for
    // colliders already stored there.
    engine.step(0.02f);
    const Ray ray{Vec3(0.f), Vec3(0.f, 0.f, 1.f)};
    RaycastHit hit;

    ASSERT_TRUE(Physics::raycast(ray, hit));
    EXPECT_EQ(hit.gameObject(), mover);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);

    mover->transform().setPosition({0.f, 0.f, 20.f});
    ASSERT_TRUE(Physics::raycast(ray, hit));
    EXPECT_EQ(hit.gameObject(), mover);
    EXPECT_NEAR(hit.distance, 19.5f, 1e-5f);

    mover->transform().setPosition({30.f, 0.f, 20.f});  // out of the way: the crowd box at x = 0
    ASSERT_TRUE(Physics::raycast(ray, hit));
    EXPECT_EQ(hit.gameObject(), crowd[0]);

    // Carried by a parent that moves into the ray.
    GameObject* carrier = GameObject::create("Carrier");
    carrier->transform().setPosition({-40.f, 0.f, 0.f});
    // With false the mover keeps its local values instead of its world place. The next line then
    // puts it at (-40, 0, 30) in the world, off the ray.
    mover->transform().setParent(&carrier->transform(), false);
    mover->transform().setLocalPosition({0.f, 0.f, 30.f});
    ASSERT_TRUE(Physics::raycast(ray, hit));
    EXPECT_EQ(hit.gameObject(), crowd[0]);
    // Only the parent is touched here. The mover's world position becomes (0, 0, 30) without a
    // call on its own transform, and the cast must notice.
    carrier->transform().setPosition({0.f, 0.f, 0.f});
    ASSERT_TRUE(Physics::raycast(ray, hit));
    EXPECT_EQ(hit.gameObject(), mover);
    EXPECT_NEAR(hit.distance, 29.5f, 1e-5f);

    // Growing the box is picked up after a sync.
    mover->getComponent<BoxCollider>()->size = Vec3(1.f, 1.f, 5.f);
    Physics::syncTransforms();
    ASSERT_TRUE(Physics::raycast(ray, hit));
    // A depth of 5 puts the near face 2.5 before the centre at 30.
    EXPECT_NEAR(hit.distance, 27.5f, 1e-5f);

    // Deactivated and destroyed colliders leave at once.
    mover->setActive(false);
    // No step lies between the deactivation and this cast.
    ASSERT_TRUE(Physics::raycast(ray, hit));
    EXPECT_EQ(hit.gameObject(), crowd[0]);
    // Destruction takes effect at the end of the frame, so a step comes before the check. With
    // this box gone and the mover inactive, nothing is left on the ray.
    destroy(crowd[0]);
    engine.step(0.02f);
    EXPECT_FALSE(Physics::raycast(ray, hit));
}

// A scene that stands still costs no upkeep per query; a move costs a look at the moved collider
// (no pass over the others) and, once it leaves its leaf's margin, one refit.
TEST(Raycast, StillSceneCostsNothingPerQuery) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    std::vector<GameObject*> boxes;
    // A grid of 20 by 10 boxes, 2 apart, covering x from 0 to 38 and z from 0 to 18.
    for (int i = 0; i < 200; ++i) boxes.push_back(makeBox("B", {{float(i % 20) * 2.f, 0.f, float(i / 20) * 2.f}}));
    engine.step(0.02f);
    auto& world = engine.get<physics::PhysicsWorld>();
    EXPECT_EQ(world.treeSize(), 200);
    RaycastHit hit;
    // One cast before the counters are read, so that any work left over from the step is not
    // charged to the casts that follow.
    Physics::raycast(Ray{Vec3(1.f, 0.f, -5.f), Vec3(0.f, 0.f, 1.f)}, hit);
    // Taken as a copy. A reference to live counters would make the comparisons below compare a
    // value with itself.
    const auto before = world.stats();
    for (int i = 0; i < 100; ++i) Physics::raycast(Ray{Vec3(float(i) * 0.3f, 0.f, -5.f), Vec3(0.f, 0.f, 1.f)}, hit);
    EXPECT_EQ(world.stats().scans, before.scans);
    EXPECT_EQ(world.stats().refits, before.refits);
    EXPECT_EQ(world.stats().rebuilds, before.rebuilds);

    // Half a unit is beyond the margin. The refit is paid once, by the first cast that notices the
    // move, and the other 99 add nothing.
    boxes[7]->transform().translate({0.f, 0.5f, 0.f});
    for (int i = 0; i < 100; ++i) Physics::raycast(Ray{Vec3(float(i) * 0.3f, 0.f, -5.f), Vec3(0.f, 0.f, 1.f)}, hit);
    EXPECT_EQ(world.stats().scans, before.scans);
    EXPECT_EQ(world.stats().refits, before.refits + 1);
    EXPECT_EQ(world.stats().rebuilds, before.rebuilds);
    boxes[7]->transform().translate({0.f, 0.1f, 0.f});  // within the margin: no refit
    // The total shift is now 0.6, yet nothing is refitted, because the margin counts from the
    // place of the last refit.
    for (int i = 0; i < 10; ++i) Physics::raycast(Ray{Vec3(float(i) * 0.3f, 0.f, -5.f), Vec3(0.f, 0.f, 1.f)}, hit);
    EXPECT_EQ(world.stats().refits, before.refits + 1);
    EXPECT_EQ(world.stats().rebuilds, before.rebuilds);
}

// Each engine has its own world, gone with the engine even when the next one reuses its address.
TEST(Raycast, WorldBelongsToItsEngine) {
    const Ray ray{Vec3(0.f), Vec3(0.f, 0.f, 1.f)};
    for (int round = 0; round < 3; ++round) {
        // The optional gives the engine a definite end inside the round and lets the next one be
        // built after it is gone.
        std::optional<Engine> engine;
        engine.emplace();
        EXPECT_EQ(engine->find<physics::PhysicsWorld>(), nullptr);
        engine->add<physics::PhysicsWorld>();
        // Zero colliders show that nothing came over from the engine of the round before.
        EXPECT_EQ(engine->get<physics::PhysicsWorld>().colliderCount(), 0);
        RaycastHit hit;
        EXPECT_FALSE(Physics::raycast(ray, hit));
        // The box stands one unit further each round, giving 2.5, 3.5 and 4.5, so a box surviving
        // from an earlier round would be met first.
        makeBox("Box", {{0.f, 0.f, 3.f + float(round)}});
        ASSERT_TRUE(Physics::raycast(ray, hit));
        EXPECT_NEAR(hit.distance, 2.5f + float(round), 1e-5f);
        EXPECT_EQ(engine->get<physics::PhysicsWorld>().colliderCount(), 1);
        engine.reset();
    }
}

// ------------------------------------------------------------------ random scene vs reference

using DVec3 = glm::dvec3;

struct RefHit {
    const Collider* collider = nullptr;
    double distance = std::numeric_limits<double>::infinity();
};

// Distance along the unit ray (o, d) to the collider, in doubles, with the box or ball grown by
// the factor `grow`; nullopt when missed or when the ray starts inside.
std::optional<double> referenceDistance(const Collider& c, DVec3 o, DVec3 d, double grow) {
    const Transform& t = c.transform();
    glm::dmat4 m(t.localToWorldMatrix());
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        // The ray is taken into the box's own space, where the box is aligned with the axes
        // whatever its turn, stretch or skew in the world.
        glm::dmat4 inv = glm::inverse(m);
        DVec3 lo = DVec3(inv * glm::dvec4(o, 1.0));
        // With w = 0 the direction ignores the translation. It is deliberately not normalised
        // again: the parameter along it then stays equal to the distance along the unit ray in the
        // world.
        DVec3 ld = DVec3(inv * glm::dvec4(d, 0.0));
        DVec3 half = glm::abs(DVec3(box->size)) * 0.5 * grow;
        DVec3 mn = DVec3(box->center) - half, mx = DVec3(box->center) + half;
        // Strict comparisons, so an origin exactly on a face does not count as inside.
        if (lo.x > mn.x && lo.x < mx.x && lo.y > mn.y && lo.y < mx.y && lo.z > mn.z && lo.z < mx.z) return std::nullopt;
        // tn and tf hold the latest entry and the earliest exit over the three pairs of faces. For
        // a unit box centred at z = 5 and a ray from 0 along z they end as 4.5 and 5.5.
        double tn = -1e300, tf = 1e300;
        for (int k = 0; k < 3; ++k) {
            // A ray parallel to a pair of faces would divide by zero. It misses when it starts
            // outside them, and otherwise that axis sets no limit.
            if (ld[k] == 0.0) {
                if (lo[k] < mn[k] || lo[k] > mx[k]) return std::nullopt;
                continue;
            }
            double a = (mn[k] - lo[k]) / ld[k], b = (mx[k] - lo[k]) / ld[k];
            // Which face comes first depends on the sign of the direction, hence the min and max
            // of a and b.
            tn = std::max(tn, std::min(a, b));
            tf = std::min(tf, std::max(a, b));
        }
        // A later entry than exit means the ray passes by; a negative entry means the box lies
        // behind the origin.
        if (tn > tf || tn < 0.0) return std::nullopt;
        return tn;
    }
    // The cast to a reference throws for a collider that is neither box nor ball, so a new shape
    // cannot pass unnoticed as a miss.
    const auto& ball = dynamic_cast<const SphereCollider&>(c);
    DVec3 center = DVec3(m * glm::dvec4(DVec3(ball.center), 1.0));
    DVec3 s = glm::abs(DVec3(t.lossyScale()));
    // A ball stays round under uneven scale and takes the largest axis, the same rule that the
    // table checks by hand.
    double r = std::abs(double(ball.radius)) * std::max({s.x, s.y, s.z}) * grow;
    DVec3 oc = o - center;
    if (glm::dot(oc, oc) < r * r) return std::nullopt;
    // Half the linear coefficient of the quadratic for a unit direction, so the roots are -b plus
    // or minus sqrt(disc). For a unit ball at (0.6, 0, 10), b is -10 and disc is 100 - 99.36 =
    // 0.64, which gives 9.2.
    double b = glm::dot(oc, d);
    double disc = b * b - (glm::dot(oc, oc) - r * r);
    if (disc < 0.0) return std::nullopt;
    double tHit = -b - std::sqrt(disc);
    // The origin is outside by now, so a negative nearer root puts the whole ball behind the ray.
    if (tHit < 0.0) return std::nullopt;
    return tHit;
}

// The reference functions need d to be of unit length. randomQuery does not deliver that, so the
// caller normalises a copy first.
struct RefQuery {
    DVec3 o, d;
    double maxDistance;
    int mask;
    bool hitTriggers;
};

// Looks at each collider in turn, with the same filters the cast has to apply and an inclusive
// limit. Colliders that were switched off can therefore stay in the list.
std::vector<RefHit> referenceAll(const std::vector<Collider*>& colliders, const RefQuery& q, double grow) {
    std::vector<RefHit> out;
    for (const Collider* c : colliders) {
        if (!c->isActiveAndEnabled()) continue;
        if (!Layers::inMask(c->gameObject().layer, q.mask)) continue;
        if (!q.hitTriggers && c->isTrigger) continue;
        auto t = referenceDistance(*c, q.o, q.d, grow);
        if (t && *t <= q.maxDistance) out.push_back({c, *t});
    }
    // Equal distances come out in no fixed order; rays whose first two hits are that close are
    // rejected by ambiguous.
    std::sort(out.begin(), out.end(), [](const RefHit& a, const RefHit& b) { return a.distance < b.distance; });
    return out;
}

// A ray whose answer changes when every shape grows or shrinks by a hair, or whose two nearest
// hits are nearly equally far, has no single right answer in float.
bool ambiguous(const std::vector<Collider*>& colliders, const RefQuery& q) {
    // A change of one part in 100000 moves a face by about 0.00001 on a box of half size 1, enough
    // to flip a ray that grazes an edge or ends right at its limit.
    auto exact = referenceAll(colliders, q, 1.0);
    auto grown = referenceAll(colliders, q, 1.0 + 1e-5);
    auto shrunk = referenceAll(colliders, q, 1.0 - 1e-5);
    auto first = [](const std::vector<RefHit>& v) { return v.empty() ? nullptr : v.front().collider; };
    if (first(exact) != first(grown) || first(exact) != first(shrunk)) return true;
    // The nearest hit can be stable while a farther one comes or goes, which would upset the
    // comparison of all hits.
    if (exact.size() != grown.size() || exact.size() != shrunk.size()) return true;
    // The gap is relative to the distance: hits at 10 and 10.0005 are 0.0005 apart, under the
    // 0.001 allowed, so the ray is dropped.
    if (exact.size() >= 2 && exact[1].distance - exact[0].distance <= 1e-4 * exact[1].distance) return true;
    return false;
}

// All random values, for the scene and for the rays, come from one generator. Adding, removing or
// reordering a draw changes everything drawn after it, and with it the number of skipped rays the
// test sees.
class RandomScene {
public:
    explicit RandomScene(unsigned seed) : rng_(seed) {}

    float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    // Answers 0 to n - 1, because the distribution includes both ends; n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    Vec3 inScene() { return {uni(-20.f, 20.f), uni(-2.f, 4.f), uni(-20.f, 20.f)}; }
    Vec3 euler() { return {uni(0.f, 360.f), uni(0.f, 360.f), uni(0.f, 360.f)}; }

    void addColliders(int count, std::vector<Collider*>& out) {
        // The default layer is listed twice, so about half of the colliders get it.
        const int layers[] = {Layers::kDefault, Layers::kDefault, Layers::kTarget, Layers::kIgnoreRaycast};
        for (int i = 0; i < count; ++i) {
            // The counter lives in the scene, so names stay distinct over several calls.
            GameObject* go = GameObject::create("R" + std::to_string(serial_++));
            Transform* parent = nullptr;
            if (pick(6) == 0) {  // under a turned, unevenly stretched parent: a skewed box
                GameObject* p = GameObject::create("P");
                p->transform().setPosition(inScene());
                p->transform().setEulerAngles(euler());
                p->transform().setLocalScale({uni(0.5f, 2.f), uni(0.5f, 2.f), uni(0.5f, 2.f)});
                // False keeps the local values, and all three are set below. A turned child under
                // an uneven scale is what produces the skew.
                go->transform().setParent(&p->transform(), false);
                parent = &p->transform();
            }
            // A child stays within one unit of its parent on each axis, before the parent's scale,
            // since the parent already has a random place in the scene.
            go->transform().setLocalPosition(parent ? Vec3(uni(-1.f, 1.f), uni(-1.f, 1.f), uni(-1.f, 1.f)) : inScene());
            go->transform().setLocalEulerAngles(euler());
            go->transform().setLocalScale({uni(0.3f, 2.5f), uni(0.3f, 2.5f), uni(0.3f, 2.5f)});
            go->layer = layers[pick(4)];
            Collider* c;
            if (pick(3) == 0) {
                auto* s = go->addComponent<SphereCollider>();
                // An offset centre makes the cast apply the full transform to it and not just use
                // the object's position.
                s->center = {uni(-0.5f, 0.5f), uni(-0.5f, 0.5f), uni(-0.5f, 0.5f)};
                s->radius = uni(0.2f, 1.2f);
                c = s;
            } else {
                auto* b = go->addComponent<BoxCollider>();
                b->center = {uni(-0.5f, 0.5f), uni(-0.5f, 0.5f), uni(-0.5f, 0.5f)};
                b->size = {uni(0.2f, 2.f), uni(0.2f, 2.f), uni(0.2f, 2.f)};
                c = b;
            }
            c->isTrigger = pick(8) == 0;
            out.push_back(c);
        }
    }

    RefQuery randomQuery() {
        Vec3 d;
        // Redraws until the length is between 0.1 and 1. Very short vectors have a poorly defined
        // direction, and cutting the cube down to a ball keeps its corners from being favoured.
        do d = {uni(-1.f, 1.f), uni(-1.f, 1.f), uni(-1.f, 1.f)};
        while (glm::length(d) < 0.1f || glm::length(d) > 1.f);
        const float limits[] = {Physics::kInfinity, 10.f, 40.f};
        const int masks[] = {Layers::defaultRaycastMask(), ~0, Layers::getMask({"Default"})};
        RefQuery q;
        // The factor of 1.2 lets some rays start outside the volume the objects are placed in.
        q.o = DVec3(inScene() * 1.2f);
        q.d = DVec3(d);  // not unit: the cast must normalise it
        q.maxDistance = limits[pick(3)];
        q.mask = masks[pick(3)];
        q.hitTriggers = pick(2) == 0;
        return q;
    }

private:
    std::mt19937 rng_;
    int serial_ = 0;
};

// Compares nearest hits and all hits of `rays` random rays with the reference; answers how many
// rays were too close to call.
int checkAgainstReference(RandomScene& scene, const std::vector<Collider*>& colliders, int rays) {
    int skipped = 0, hits = 0;
    for (int i = 0; i < rays; ++i) {
        RefQuery q = scene.randomQuery();
        const Ray ray{Vec3(q.o), Vec3(q.d)};
        RefQuery unit = q;
        // The reference takes its origin and direction from the float ray that is really cast, so
        // both sides answer for the same line. Limit, mask and trigger flag stay as drawn.
        unit.o = DVec3(ray.origin);
        unit.d = glm::normalize(DVec3(ray.direction));
        // Decided from the reference alone, before the cast, so a wrong answer from the world
        // cannot get its ray skipped.
        if (ambiguous(colliders, unit)) {
            ++skipped;
            continue;
        }
        auto expected = referenceAll(colliders, unit, 1.0);
        RaycastHit hit;
        // An infinite limit stays infinite when converted to float.
        const bool got = Physics::raycast(ray, hit, float(q.maxDistance), q.mask, q.hitTriggers);
        SCOPED_TRACE("ray " + std::to_string(i));
        if (expected.empty()) {
            EXPECT_FALSE(got);
            continue;
        }
        ++hits;
        EXPECT_TRUE(got);
        // The expectation has already recorded the failure; going on would compare a hit that was
        // not filled in.
        if (!got) continue;
        EXPECT_EQ(hit.collider, expected.front().collider);
        EXPECT_NEAR(hit.distance, expected.front().distance, 1e-4 * expected.front().distance);

        auto all = Physics::raycastAll(ray, float(q.maxDistance), q.mask, q.hitTriggers);
        EXPECT_EQ(all.size(), expected.size());
        // The loop below indexes both lists together, so they must be equally long.
        if (all.size() != expected.size()) continue;
        for (size_t k = 0; k < all.size(); ++k) {
            EXPECT_EQ(all[k].collider, expected[k].collider);
            EXPECT_NEAR(all[k].distance, expected[k].distance, 1e-4 * expected[k].distance);
        }
    }
    // With 400 rays more than 80 must hit, otherwise agreement would mostly be agreement on
    // misses.
    EXPECT_GT(hits, rays / 5);  // the scene is dense enough to say something
    return skipped;
}

TEST(Raycast, RandomSceneMatchesReference) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    // A fixed seed, so that a failing ray can be found again by the number in its trace.
    RandomScene scene(20240611);
    std::vector<Collider*> colliders;
    scene.addColliders(300, colliders);
    const int rays = 400;

    // Fresh colliders (not yet in the tree), then after a step (in the tree).
    int skipped = checkAgainstReference(scene, colliders, rays);
    engine.step(0.02f);
    skipped += checkAgainstReference(scene, colliders, rays);

    // A third of them move and turn: the tree is refitted.
    for (size_t i = 0; i < colliders.size(); i += 3) {
        Transform& t = colliders[i]->transform();
        // The shift is added to the local position, so a collider under a parent moves along the
        // parent's turned and stretched axes.
        t.setLocalPosition(t.localPosition() + Vec3(scene.uni(-4.f, 4.f), scene.uni(-1.f, 1.f), scene.uni(-4.f, 4.f)));
        t.setLocalEulerAngles(scene.euler());
    }
    skipped += checkAgainstReference(scene, colliders, rays);

    // Some leave, some go inactive, a few new ones arrive between steps.
    for (size_t i = 1; i < colliders.size(); i += 10) colliders[i]->gameObject().setActive(false);
    // Starting at 2 where the loop above starts at 1 keeps the two groups apart: 30 objects go
    // inactive and 30 other colliders are disabled.
    for (size_t i = 2; i < colliders.size(); i += 10) colliders[i]->setEnabled(false);
    // New colliders are appended and checked once before the step, next to the ones already in the
    // tree, and once after it.
    scene.addColliders(12, colliders);
    skipped += checkAgainstReference(scene, colliders, rays);
    engine.step(0.02f);
    skipped += checkAgainstReference(scene, colliders, rays);

    // Five rounds of 400 rays make 2000, and 5 * 400 / 100 allows 20 of them to be skipped, one in
    // a hundred. Without this bound the check could pass by leaving out most rays.
    EXPECT_LE(skipped, 5 * rays / 100);
}

} // namespace
} // namespace tov
