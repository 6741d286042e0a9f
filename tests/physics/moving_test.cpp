// Colliders on the move: a collider moved out of its leaf's margin is found at its new place and
// not at its old one, between steps and after them; a crowd moving every frame for hundreds of
// frames answers exactly what a double-precision look at every collider answers, and so do
// colliders moved, turned, scaled, re-parented, added and removed at random; a move that only
// carries a collider along is worked out when a ray comes near it, and only then; colliders
// leaving while a move of theirs is still unseen; and both trees' own bookkeeping.

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/Bvh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DynamicTree.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <set>

namespace tov {
namespace {

using DVec3 = glm::dvec3;

GameObject* makeBox(const std::string& name, Vec3 position, Vec3 size = Vec3(1.f)) {
    GameObject* go = GameObject::create(name);
    go->transform().setPosition(position);
    go->addComponent<BoxCollider>()->size = size;
    return go;
}

Ray downAt(Vec3 at) { return Ray{at + Vec3(0.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f)}; }

GameObject* hitBelow(Vec3 at) {
    RaycastHit hit;
    return Physics::raycast(downAt(at), hit) ? hit.gameObject() : nullptr;
}

bool inAllBelow(Vec3 at, const GameObject* go) {
    for (const RaycastHit& h : Physics::raycastAll(downAt(at)))
        if (h.gameObject() == go) return true;
    return false;
}

// ------------------------------------------------------------------ one collider moved far

struct FarMove {
    const char* name;
    int stepsBefore;  // physics steps while it still stands (0: it never joined the still tree)
    Vec3 by;          // how far it goes, well beyond the leaf margin
};

TEST(MovingColliders, MovedFarIsHitAtItsNewPlaceOnly) {
    const FarMove cases[] = {
        {"from the still tree, along x", 1, {30.f, 0.f, 0.f}},
        {"from the still tree, diagonally", 3, {-25.f, 0.f, 40.f}},
        {"before its first step", 0, {30.f, 0.f, 0.f}},
    };
    for (const FarMove& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        auto& world = engine.add<physics::PhysicsWorld>();
        for (int i = 0; i < 40; ++i) makeBox("Crowd", {float(i % 8) * 3.f, 0.f, 20.f + float(i / 8) * 3.f});
        const Vec3 from(0.f, 0.f, 0.f);
        GameObject* mover = makeBox("Mover", from);
        for (int s = 0; s < c.stepsBefore; ++s) engine.step(0.02f);
        ASSERT_EQ(hitBelow(from), mover);

        // Once by moving it a little each query (it leaves the margin on the way), once at a jump.
        for (int hop = 0; hop < 2; ++hop) {
            const Vec3 start = mover->transform().position();
            const Vec3 to = start + (hop == 0 ? c.by : -c.by);
            if (hop == 0) {
                for (int k = 1; k <= 20; ++k) {
                    mover->transform().setPosition(start + (to - start) * (float(k) / 20.f));
                    EXPECT_EQ(hitBelow(mover->transform().position()), mover) << "step " << k;
                }
            } else {
                mover->transform().setPosition(to);
            }
            // Same frame, before the next physics step.
            EXPECT_EQ(hitBelow(to), mover);
            EXPECT_NE(hitBelow(start), mover);
            EXPECT_TRUE(inAllBelow(to, mover));
            EXPECT_FALSE(inAllBelow(start, mover));
            // And after it.
            engine.step(0.02f);
            EXPECT_EQ(hitBelow(to), mover);
            EXPECT_NE(hitBelow(start), mover);
            EXPECT_FALSE(inAllBelow(start, mover));
            EXPECT_TRUE(world.movingTree().valid());
        }
        EXPECT_EQ(world.treeSize(), 41);
    }
}

// A move out of the margin costs a reinsert of that leaf only: no rebuild between steps, and the
// other colliders are not looked at.
TEST(MovingColliders, MoveOutOfTheMarginReinsertsOneLeaf) {
    Engine engine;
    auto& world = engine.add<physics::PhysicsWorld>();
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 300; ++i) boxes.push_back(makeBox("B", {float(i % 20) * 2.f, 0.f, float(i / 20) * 2.f}));
    engine.step(0.02f);
    for (int i = 0; i < 30; ++i) boxes[std::size_t(i)]->transform().translate({0.f, 0.f, -50.f});
    hitBelow(Vec3(0.f));  // takes them into the moving tree
    EXPECT_EQ(world.movingCount(), 30);
    const auto before = world.stats();
    for (int round = 0; round < 10; ++round) {
        boxes[3]->transform().translate({5.f, 0.f, 0.f});  // out of its margin every time
        EXPECT_EQ(hitBelow(boxes[3]->transform().position()), boxes[3]);
    }
    EXPECT_EQ(world.stats().reinserts, before.reinserts + 10);
    EXPECT_EQ(world.stats().rebuilds, before.rebuilds);
    EXPECT_EQ(world.stats().scans, before.scans);
    EXPECT_TRUE(world.movingTree().valid());
}

// ------------------------------------------------------------------ a crowd against brute force

// Distance along the unit ray (o, d) to the collider in doubles, its shape grown by `grow`;
// nullopt when missed or when the ray starts inside.
std::optional<double> referenceDistance(const Collider& c, DVec3 o, DVec3 d, double grow) {
    const glm::dmat4 m(c.transform().localToWorldMatrix());
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const glm::dmat4 inv = glm::inverse(m);
        const DVec3 lo = DVec3(inv * glm::dvec4(o, 1.0));
        const DVec3 ld = DVec3(inv * glm::dvec4(d, 0.0));
        const DVec3 half = glm::abs(DVec3(box->size)) * 0.5 * grow;
        const DVec3 mn = DVec3(box->center) - half, mx = DVec3(box->center) + half;
        if (glm::all(glm::greaterThan(lo, mn)) && glm::all(glm::lessThan(lo, mx))) return std::nullopt;
        double tn = -1e300, tf = 1e300;
        for (int k = 0; k < 3; ++k) {
            if (ld[k] == 0.0) {
                if (lo[k] < mn[k] || lo[k] > mx[k]) return std::nullopt;
                continue;
            }
            const double a = (mn[k] - lo[k]) / ld[k], b = (mx[k] - lo[k]) / ld[k];
            tn = std::max(tn, std::min(a, b));
            tf = std::min(tf, std::max(a, b));
        }
        if (tn > tf || tn < 0.0) return std::nullopt;
        return tn;
    }
    const auto& ball = dynamic_cast<const SphereCollider&>(c);
    const DVec3 center = DVec3(m * glm::dvec4(DVec3(ball.center), 1.0));
    const DVec3 s = glm::abs(DVec3(c.transform().lossyScale()));
    const double r = std::abs(double(ball.radius)) * std::max({s.x, s.y, s.z}) * grow;
    const DVec3 oc = o - center;
    if (glm::dot(oc, oc) < r * r) return std::nullopt;
    const double b = glm::dot(oc, d);
    const double disc = b * b - (glm::dot(oc, oc) - r * r);
    if (disc < 0.0) return std::nullopt;
    const double t = -b - std::sqrt(disc);
    if (t < 0.0) return std::nullopt;
    return t;
}

struct RefHit {
    const Collider* collider = nullptr;
    double distance = 0.0;
};

std::optional<RefHit> referenceNearest(const std::vector<Collider*>& colliders, DVec3 o, DVec3 d, double maxDistance,
                                       double grow, std::size_t* count = nullptr) {
    std::optional<RefHit> best;
    std::size_t n = 0;
    for (const Collider* c : colliders) {
        if (!c->isActiveAndEnabled()) continue;
        auto t = referenceDistance(*c, o, d, grow);
        if (!t || *t > maxDistance) continue;
        ++n;
        if (!best || *t < best->distance) best = RefHit{c, *t};
    }
    if (count) *count = n;
    return best;
}

// Compares `rays` random rays with the brute force; answers how many were too close to call
// (the answer changes when every shape grows or shrinks by a hair).
int compareRays(std::mt19937& rng, const std::vector<Collider*>& colliders, int rays, int& hits) {
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    int skipped = 0;
    for (int i = 0; i < rays; ++i) {
        const Vec3 origin(uni(-30.f, 30.f), uni(-1.f, 3.f), uni(-30.f, 30.f));
        Vec3 dir(uni(-1.f, 1.f), uni(-0.3f, 0.3f), uni(-1.f, 1.f));
        if (glm::length(dir) < 0.1f) dir = Vec3(1.f, 0.f, 0.f);
        const float maxDistance = uni(2.f, 40.f);
        const DVec3 o(origin), d = glm::normalize(DVec3(glm::normalize(dir)));
        std::size_t nExact = 0, nGrown = 0, nShrunk = 0;
        auto exact = referenceNearest(colliders, o, d, maxDistance, 1.0, &nExact);
        auto grown = referenceNearest(colliders, o, d, maxDistance, 1.0 + 1e-5, &nGrown);
        auto shrunk = referenceNearest(colliders, o, d, maxDistance, 1.0 - 1e-5, &nShrunk);
        auto who = [](const std::optional<RefHit>& h) { return h ? h->collider : nullptr; };
        if (who(exact) != who(grown) || who(exact) != who(shrunk) || nExact != nGrown || nExact != nShrunk) {
            ++skipped;
            continue;
        }
        RaycastHit hit;
        const bool got = Physics::raycast(Ray{origin, dir}, hit, maxDistance, ~0, true);
        const auto all = Physics::raycastAll(Ray{origin, dir}, maxDistance, ~0, true);
        EXPECT_EQ(all.size(), nExact) << "ray " << i;
        if (!exact) {
            EXPECT_FALSE(got) << "ray " << i;
            continue;
        }
        ++hits;
        EXPECT_TRUE(got) << "ray " << i;
        if (!got) continue;
        EXPECT_EQ(hit.collider, exact->collider) << "ray " << i;
        EXPECT_NEAR(hit.distance, exact->distance, 1e-4 * std::max(1.0, exact->distance)) << "ray " << i;
    }
    return skipped;
}

TEST(MovingColliders, CrowdMovingEveryFrameMatchesBruteForce) {
    const unsigned seeds[] = {1u, 7u, 2024u, 90210u};
    for (unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Engine engine;
        auto& world = engine.add<physics::PhysicsWorld>();
        std::mt19937 rng(seed);
        auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        std::vector<Collider*> colliders;
        struct Mover {
            Transform* t;
            Vec3 velocity;  // metres per frame: some stay in their margin for long, some leave it often
            float spin;     // degrees per frame about y
        };
        std::vector<Mover> movers;
        for (int i = 0; i < 160; ++i) {
            GameObject* go = GameObject::create("C" + std::to_string(i));
            go->transform().setPosition({uni(-25.f, 25.f), uni(0.f, 2.f), uni(-25.f, 25.f)});
            go->transform().setEulerAngles({0.f, uni(0.f, 360.f), 0.f});
            if (i % 4 == 0) {
                colliders.push_back(go->addComponent<SphereCollider>());
                static_cast<SphereCollider*>(colliders.back())->radius = uni(0.3f, 1.5f);
            } else {
                colliders.push_back(go->addComponent<BoxCollider>());
                static_cast<BoxCollider*>(colliders.back())->size = {uni(0.3f, 3.f), uni(0.3f, 2.f), uni(0.3f, 3.f)};
            }
            if (i % 3 == 0) {
                const float speed = i % 2 ? uni(0.01f, 0.1f) : uni(0.3f, 2.f);
                movers.push_back({&go->transform(), Vec3(uni(-1.f, 1.f), 0.f, uni(-1.f, 1.f)) * speed, uni(-5.f, 5.f)});
            }
        }
        engine.step(0.02f);
        int skipped = 0, hits = 0, rays = 0;
        for (int frame = 0; frame < 300; ++frame) {
            for (std::size_t k = 0; k < movers.size(); ++k) {
                Mover& m = movers[k];
                Vec3 p = m.t->position() + m.velocity;
                // Bounce off the edges of the square; now and then one jumps somewhere else.
                for (int a : {0, 2})
                    if (std::abs(p[a]) > 28.f) m.velocity[a] = -m.velocity[a], p[a] = std::clamp(p[a], -28.f, 28.f);
                if ((frame + int(k)) % 97 == 0) p = Vec3(uni(-25.f, 25.f), p.y, uni(-25.f, 25.f));
                m.t->setPosition(p);
                m.t->rotate(Vec3(0.f, m.spin, 0.f));
                // Some rays between the moves of one frame, as components casting in update() do.
                if (k % 16 == 0) {
                    skipped += compareRays(rng, colliders, 1, hits);
                    ++rays;
                }
            }
            skipped += compareRays(rng, colliders, 3, hits);  // all moved, before the physics step
            engine.step(0.02f);
            skipped += compareRays(rng, colliders, 2, hits);  // after it
            rays += 5;
            if (frame % 50 == 0) ASSERT_TRUE(world.movingTree().valid()) << "frame " << frame;
        }
        EXPECT_TRUE(world.movingTree().valid());
        EXPECT_GT(world.stats().reinserts, 1000u);  // the fast ones really left their margins
        EXPECT_GT(hits, rays / 10);                  // dense enough to say something
        EXPECT_LE(skipped, rays / 50);
    }
}

// Everything that can happen to colliders, at random, with rays between: moves small and far,
// turns, scales, re-parenting under moving parents, new colliders, colliders disabled, enabled
// again and destroyed, and size changes (seen from the next step on). Every answer is checked
// against the brute force, and the trees against where every collider is.
TEST(MovingColliders, RandomChangesMatchBruteForce) {
    for (unsigned seed : {5u, 77u, 4242u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Engine engine;
        auto& world = engine.add<physics::PhysicsWorld>();
        std::mt19937 rng(seed);
        auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        auto pick = [&](std::size_t n) { return std::size_t(rng() % n); };
        std::vector<Collider*> colliders;
        std::vector<GameObject*> parents;
        for (int i = 0; i < 6; ++i) {
            GameObject* p = GameObject::create("Parent" + std::to_string(i));
            p->transform().setPosition({uni(-20.f, 20.f), 0.f, uni(-20.f, 20.f)});
            parents.push_back(p);
        }
        int made = 0;
        auto makeOne = [&] {
            GameObject* go = GameObject::create("C" + std::to_string(made++));
            go->transform().setPosition({uni(-25.f, 25.f), uni(0.f, 2.f), uni(-25.f, 25.f)});
            go->transform().setEulerAngles({0.f, uni(0.f, 360.f), 0.f});
            if (rng() % 4 == 0) {
                auto* ball = go->addComponent<SphereCollider>();
                ball->radius = uni(0.3f, 1.5f);
                colliders.push_back(ball);
            } else {
                auto* box = go->addComponent<BoxCollider>();
                box->size = {uni(0.3f, 3.f), uni(0.3f, 2.f), uni(0.3f, 3.f)};
                if (rng() % 3 == 0) box->center = {uni(-0.5f, 0.5f), uni(0.f, 1.f), uni(-0.5f, 0.5f)};
                colliders.push_back(box);
            }
        };
        for (int i = 0; i < 150; ++i) makeOne();
        engine.step(0.02f);

        int skipped = 0, hits = 0, rays = 0;
        std::vector<GameObject*> dying;
        for (int frame = 0; frame < 240; ++frame) {
            for (int op = 0; op < 40; ++op) {
                Collider* c = colliders[pick(colliders.size())];
                Transform& t = c->transform();
                switch (rng() % 12) {
                    case 0: case 1: case 2: case 3:  // a little, as walkers do
                        t.setPosition(t.position() + Vec3(uni(-0.2f, 0.2f), 0.f, uni(-0.2f, 0.2f)));
                        break;
                    case 4:  // far
                        t.setPosition({uni(-25.f, 25.f), uni(0.f, 2.f), uni(-25.f, 25.f)});
                        break;
                    case 5:
                        t.rotate(Vec3(0.f, uni(-30.f, 30.f), 0.f));
                        break;
                    case 6:
                        t.setLocalScale(Vec3(uni(0.5f, 1.5f), uni(0.5f, 1.5f), uni(0.5f, 1.5f)));
                        break;
                    case 7:  // under a parent or back out, where it is
                        t.setParent(t.parent() ? nullptr : &parents[pick(parents.size())]->transform());
                        break;
                    case 8: {
                        GameObject* p = parents[pick(parents.size())];
                        p->transform().setPosition(p->transform().position() + Vec3(uni(-1.f, 1.f), 0.f, uni(-1.f, 1.f)));
                        p->transform().rotate(Vec3(0.f, uni(-10.f, 10.f), 0.f));
                        break;
                    }
                    case 9:
                        c->setEnabled(!c->enabled());
                        break;
                    case 10:
                        if (colliders.size() < 200) makeOne();
                        break;
                    default:  // the same place again, and a tiny step
                        t.setPosition(t.position());
                        t.translate({0.f, 0.f, 0.01f}, Space::World);
                        break;
                }
                if (op % 8 == 0) {
                    skipped += compareRays(rng, colliders, 1, hits);
                    ++rays;
                }
            }
            skipped += compareRays(rng, colliders, 3, hits);
            hitBelow(Vec3(100.f, 0.f, 100.f));  // a query: every move looked at
            ASSERT_TRUE(world.holdsEveryCollider()) << "frame " << frame << ", before its step";
            // Size changes and destruction take effect with the step.
            for (int k = 0; k < 3; ++k)
                if (auto* box = dynamic_cast<BoxCollider*>(colliders[pick(colliders.size())]))
                    box->size = {uni(0.3f, 3.f), uni(0.3f, 2.f), uni(0.3f, 3.f)};
            if (frame % 10 == 5 && colliders.size() > 100) {
                const std::size_t k = pick(colliders.size());
                destroy(colliders[k]->gameObject());
                colliders.erase(colliders.begin() + std::ptrdiff_t(k));
            }
            engine.step(0.02f);
            skipped += compareRays(rng, colliders, 2, hits);
            ASSERT_TRUE(world.holdsEveryCollider()) << "frame " << frame << ", after its step";
            rays += 5;
        }
        const auto& st = world.stats();
        // Every way through the world was taken.
        EXPECT_GT(st.deferred, 1000u);
        EXPECT_GT(st.freshened, 10u);
        EXPECT_GT(st.leafRefits, 100u);
        EXPECT_GT(st.reinserts, 10u);
        EXPECT_GT(st.rebuilds, 2u);
        EXPECT_GT(hits, rays / 10);
        EXPECT_LE(skipped, rays / 50);
    }
}

// A move that only carries a collider along, within what its leaf holds, is noted and nothing
// more; the collider is worked out when a ray reaches its leaf, and found at its new place.
// A turn is worked out at once.
TEST(MovingColliders, CarriedAlongWorkedOutWhenARayComesNear) {
    Engine engine;
    auto& world = engine.add<physics::PhysicsWorld>();
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 400; ++i) boxes.push_back(makeBox("B" + std::to_string(i), {float(i % 20) * 3.f, 0.f, float(i / 20) * 3.f}));
    engine.step(0.02f);
    GameObject* mover = boxes[210];  // at (30, 0, 30)
    const Vec3 from = mover->transform().position();
    mover->transform().setPosition(from + Vec3(0.6f, 0.f, 0.f));  // out of its tight leaf: refitted
    ASSERT_EQ(hitBelow(from + Vec3(0.6f, 0.f, 0.f)), mover);
    const auto before = world.stats();

    mover->transform().setPosition(from + Vec3(0.7f, 0.f, 0.f));
    EXPECT_EQ(hitBelow({0.f, 0.f, 0.f}), boxes[0]);  // a ray far away
    EXPECT_EQ(world.stats().deferred, before.deferred + 1);
    EXPECT_EQ(world.stats().freshened, before.freshened);
    EXPECT_TRUE(world.holdsEveryCollider());
    // A ray at its new place only (its old place is still under it) and one through all of it.
    const Vec3 edge = from + Vec3(0.7f + 0.45f, 0.f, 0.f);
    EXPECT_EQ(hitBelow(edge), mover);
    EXPECT_EQ(world.stats().freshened, before.freshened + 1);
    // Along its row, from between it and its neighbour.
    const Ray along{from + Vec3(-1.4f, 0.f, 0.f), Vec3(1.f, 0.f, 0.f)};
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(along, hit, 10.f));
    EXPECT_EQ(hit.gameObject(), mover);
    EXPECT_NEAR(hit.distance, 1.4f + 0.7f - 0.5f, 1e-5f);

    // Moved again before any ray came near, then a ray along the row: found where it is now.
    mover->transform().setPosition(from + Vec3(0.2f, 0.f, 0.f));
    mover->transform().setPosition(from + Vec3(0.3f, 0.f, 0.f));
    const auto all = Physics::raycastAll(along, 10.f);
    ASSERT_EQ(all.size(), 4u);  // and its neighbours at 3, 6 and 9 m on
    EXPECT_EQ(all.front().gameObject(), mover);
    EXPECT_NEAR(all.front().distance, 1.4f + 0.3f - 0.5f, 1e-5f);

    // A turn is looked at in full at once: no deferral.
    const auto turned = world.stats();
    mover->transform().rotate(Vec3(0.f, 45.f, 0.f));
    EXPECT_EQ(hitBelow({0.f, 0.f, 0.f}), boxes[0]);
    EXPECT_EQ(world.stats().deferred, turned.deferred);
    EXPECT_TRUE(world.holdsEveryCollider());
    EXPECT_EQ(hitBelow(from + Vec3(0.3f, 0.f, 0.65f)), mover);  // a corner turned out beyond the old box
    EXPECT_EQ(world.movingCount(), 0);  // it kept its place in the still tree all along
}

// Far from the origin, with colliders set far off their transforms: the box a noted move may
// shift to still fits inside what its tree holds, float steps of big coordinates and all.
TEST(MovingColliders, NotedMovesFarFromTheOriginStayHeld) {
    Engine engine;
    auto& world = engine.add<physics::PhysicsWorld>();
    std::mt19937 rng(99);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const Vec3 far(2000.f, 50.f, -3500.f);  // float steps of a quarter millimetre
    std::vector<GameObject*> objects;
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::create("F" + std::to_string(i));
        go->transform().setPosition(far + Vec3(uni(-40.f, 40.f), 0.f, uni(-40.f, 40.f)));
        go->transform().setEulerAngles({0.f, uni(0.f, 360.f), 0.f});
        auto* box = go->addComponent<BoxCollider>();
        box->size = {uni(0.2f, 2.f), uni(0.2f, 2.f), uni(0.2f, 2.f)};
        box->center = {uni(-60.f, 60.f), uni(-1.f, 1.f), uni(-60.f, 60.f)};  // its transform far off the box
        objects.push_back(go);
    }
    engine.step(0.02f);
    const auto before = world.stats();
    for (int round = 0; round < 300; ++round) {
        for (int k = 0; k < 20; ++k) {
            Transform& t = objects[rng() % objects.size()]->transform();
            t.setPosition(t.position() + Vec3(uni(-0.2f, 0.2f), uni(-0.02f, 0.02f), uni(-0.2f, 0.2f)));
        }
        RaycastHit hit;
        Physics::raycast(Ray{far + Vec3(0.f, 100.f, 0.f), Vec3(0.f, 1.f, 0.f)}, hit, 1.f);  // near nothing
        ASSERT_TRUE(world.holdsEveryCollider()) << "round " << round;
        if (round % 50 == 49) engine.step(0.02f);
    }
    EXPECT_GT(world.stats().deferred - before.deferred, 2000u);
}

// ------------------------------------------------------------------ leaving while dirty

struct LeaveCase {
    const char* name;
    bool movingAlready;  // in the moving tree before the last, unseen move
    void (*leave)(GameObject& go);
    bool leavesAtOnce;   // gone before the end of the frame (destroying waits for it)
};

TEST(MovingColliders, LeavingWhileAMoveIsUnseen) {
    const LeaveCase cases[] = {
        {"collider disabled", false, [](GameObject& go) { go.getComponent<Collider>()->setEnabled(false); }, true},
        {"object deactivated", true, [](GameObject& go) { go.setActive(false); }, true},
        {"object destroyed", false, [](GameObject& go) { destroy(&go); }, false},
        {"collider destroyed", true, [](GameObject& go) { destroy(go.getComponent<Collider>()); }, false},
        {"collider disabled, moving", true, [](GameObject& go) { go.getComponent<Collider>()->setEnabled(false); }, true},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        auto& world = engine.add<physics::PhysicsWorld>();
        for (int i = 0; i < 30; ++i) makeBox("Crowd", {float(i % 6) * 3.f, 0.f, 30.f + float(i / 6) * 3.f});
        GameObject* mover = makeBox("Mover", {0.f, 0.f, 0.f});
        engine.step(0.02f);
        if (c.movingAlready) {
            mover->transform().setPosition({5.f, 0.f, 0.f});
            ASSERT_EQ(hitBelow({5.f, 0.f, 0.f}), mover);
            ASSERT_EQ(world.movingCount(), 1);
        }
        const Vec3 old = mover->transform().position();
        const Vec3 to(-20.f, 0.f, 10.f);
        mover->transform().setPosition(to);  // not looked at yet: no query since
        c.leave(*mover);
        if (c.leavesAtOnce) {
            EXPECT_EQ(hitBelow(to), nullptr);
            EXPECT_EQ(hitBelow(old), nullptr);
            EXPECT_EQ(world.colliderCount(), 30);
        }
        engine.step(0.02f);
        EXPECT_EQ(hitBelow(to), nullptr);
        EXPECT_EQ(hitBelow(old), nullptr);
        EXPECT_EQ(world.colliderCount(), 30);
        EXPECT_EQ(world.movingCount(), 0);
        EXPECT_TRUE(world.movingTree().valid());
        // The rest is still found, and a new collider can take the freed place.
        EXPECT_NE(hitBelow({0.f, 0.f, 30.f}), nullptr);
        GameObject* next = makeBox("Next", to);
        EXPECT_EQ(hitBelow(to), next);
        engine.step(0.02f);
        EXPECT_EQ(hitBelow(to), next);
    }
}

// ------------------------------------------------------------------ the still tree refitted

// Leaves given new boxes at random: every inner box stays the union of its children, and a box
// query finds exactly the primitives whose boxes overlap it.
TEST(StillTree, RefitLeavesStayConsistent) {
    for (unsigned seed : {2u, 9u, 31337u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        auto randomBox = [&](float spread) {
            const Vec3 c(uni(-spread, spread), uni(-5.f, 5.f), uni(-spread, spread));
            const Vec3 h(uni(0.1f, 3.f), uni(0.1f, 3.f), uni(0.1f, 3.f));
            return physics::Aabb{c - h, c + h};
        };
        std::vector<physics::Aabb> bounds;
        for (int i = 0; i < 700; ++i) bounds.push_back(randomBox(60.f));
        physics::Bvh tree;
        std::vector<std::uint32_t> order;
        tree.build(bounds, order);
        std::vector<physics::Aabb> boxes(order.size());  // in leaf order
        for (std::size_t k = 0; k < order.size(); ++k) boxes[k] = bounds[order[k]];
        const float built = tree.cost();
        for (int op = 0; op < 3000; ++op) {
            const auto k = std::uint32_t(rng() % boxes.size());
            if (rng() % 10 == 0) {
                boxes[k] = physics::Aabb{};  // gone
            } else {
                const Vec3 shift(uni(-2.f, 2.f), 0.f, uni(-2.f, 2.f));
                boxes[k] = boxes[k].isEmpty() ? randomBox(60.f) : physics::Aabb{boxes[k].lo + shift, boxes[k].hi + shift};
            }
            tree.refitLeaf(k, boxes.data());
            if (op % 300 == 0) ASSERT_TRUE(tree.valid()) << "op " << op;
        }
        ASSERT_TRUE(tree.valid());
        EXPECT_GT(tree.cost(), built);  // boxes wandered: the cost says so
        for (std::uint32_t k = 0; k < boxes.size(); ++k) {
            const physics::Aabb leaf = tree.leafBox(k);
            if (boxes[k].isEmpty()) continue;
            EXPECT_TRUE(leaf.lo.x <= boxes[k].lo.x && leaf.hi.x >= boxes[k].hi.x && leaf.lo.z <= boxes[k].lo.z &&
                        leaf.hi.z >= boxes[k].hi.z)
                << "leaf of " << k;
        }
        for (int q = 0; q < 60; ++q) {
            const physics::Aabb query = randomBox(60.f);
            std::set<std::uint32_t> expected, found;
            for (std::uint32_t k = 0; k < boxes.size(); ++k)
                if (!boxes[k].isEmpty() && boxes[k].overlaps(query)) expected.insert(k);
            tree.traverseBox(query, [&](std::uint32_t first, std::uint32_t count) {
                for (std::uint32_t k = first; k < first + count; ++k)
                    if (!boxes[k].isEmpty() && boxes[k].overlaps(query)) found.insert(k);
            });
            EXPECT_EQ(found, expected);
        }
    }
}

// ------------------------------------------------------------------ the moving tree itself

// Random inserts, moves and removals: the tree stays balanced and consistent, and a box query
// finds exactly the leaves a look at every box finds.
TEST(DynamicTree, StaysConsistentUnderRandomChanges) {
    for (unsigned seed : {3u, 11u, 12345u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        auto randomBox = [&] {
            const Vec3 c(uni(-50.f, 50.f), uni(-5.f, 5.f), uni(-50.f, 50.f));
            const Vec3 h(uni(0.1f, 3.f), uni(0.1f, 3.f), uni(0.1f, 3.f));
            return physics::Aabb{c - h, c + h};
        };
        physics::DynamicTree tree;
        struct Live {
            std::int32_t leaf;
            physics::Aabb box;
            std::uint32_t id;
        };
        std::vector<Live> live;
        std::uint32_t nextId = 0;
        for (int op = 0; op < 4000; ++op) {
            const int what = live.size() < 20 ? 0 : int(rng() % 4);
            if (what == 0 || what == 1) {
                const physics::Aabb box = randomBox();
                live.push_back({tree.insert(box, nextId), box, nextId});
                ++nextId;
            } else if (what == 2) {
                Live& l = live[rng() % live.size()];
                l.box = randomBox();
                tree.move(l.leaf, l.box);
                EXPECT_EQ(tree.box(l.leaf).lo, l.box.lo);
            } else {
                const std::size_t k = rng() % live.size();
                tree.remove(live[k].leaf);
                live[k] = live.back();
                live.pop_back();
            }
            if (op % 200 == 0) {
                ASSERT_TRUE(tree.valid()) << "op " << op;
                if (op % 1000 == 0) tree.rebuild();
                ASSERT_TRUE(tree.valid()) << "op " << op;
            }
        }
        ASSERT_TRUE(tree.valid());
        EXPECT_EQ(tree.leafCount(), int(live.size()));
        // Balanced within one level: no deeper than an AVL tree of that many leaves can be.
        EXPECT_LE(tree.height(), int(1.45 * std::log2(double(live.size()) + 2.0)) + 2);
        for (int q = 0; q < 50; ++q) {
            const physics::Aabb query = randomBox();
            std::multiset<std::uint32_t> expected, found;
            for (const Live& l : live)
                if (l.box.overlaps(query)) expected.insert(l.id);
            tree.traverseBox(query, [&](std::uint32_t id) { found.insert(id); });
            EXPECT_EQ(found, expected);
        }
    }
}

} // namespace
} // namespace tov
