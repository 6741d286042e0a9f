// The physics step of a level with 200 path followers, against the cost of their look-ahead ray
// casts alone. A follower's step is its look-ahead (five rays) plus moving, turning and its
// waypoint bookkeeping; the goal is a whole step at most 1.5 times its rays.

#include "animation/MoveAlongPath.h"
#include "animation/Waypoint.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tov {
namespace {

constexpr int kMovers = 200;

/// A 120 m square with 200 walkers on little square paths and 300 boxes standing about.
struct MoverScene {
    MoverScene() {
        Log::setStderrEnabled(false);
        Random::initState(7);
        engine.add<physics::PhysicsWorld>();
        for (int i = 0; i < 300; ++i) {
            GameObject* box = GameObject::create("Obstacle");
            box->transform().setPosition(Vec3(Random::range(-60.f, 60.f), 0.5f, Random::range(-60.f, 60.f)));
            box->addComponent<BoxCollider>()->size = Vec3(Random::range(0.5f, 2.f), 1.f, Random::range(0.5f, 2.f));
        }
        for (int i = 0; i < kMovers; ++i) {
            Vec3 c(Random::range(-55.f, 55.f), 0.f, Random::range(-55.f, 55.f));
            GameObject* path = GameObject::create("Path");
            const Vec3 corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
            for (const Vec3& k : corners) {
                GameObject* wp = GameObject::create("Waypoint", &path->transform());
                wp->transform().setPosition(c + k);
                wp->addComponent<Waypoint>();
            }
            GameObject* walker = GameObject::create("Walker");
            walker->tag = "Person";
            walker->transform().setPosition(c);
            auto* box = walker->addComponent<BoxCollider>();
            box->center = Vec3(0.f, 0.9f, 0.f);
            box->size = Vec3(0.6f, 1.8f, 0.5f);
            auto* mover = walker->addComponent<MoveAlongPath>();
            mover->path = path;
            mover->speed = 0.03f;
            movers.push_back(mover);
        }
        engine.step(0.02f);  // starts: waypoints found, look-ahead measured
        Log::setStderrEnabled(true);
    }
    Engine engine;
    std::vector<MoveAlongPath*> movers;
};

void BM_PhysicsStepWith200Movers(benchmark::State& state) {
    MoverScene s;
    for (auto _ : state) s.engine.step(0.02f);  // exactly one physics step per frame
    state.SetItemsProcessed(state.iterations() * kMovers);
}
BENCHMARK(BM_PhysicsStepWith200Movers)->Unit(benchmark::kMicrosecond);

void BM_TheirLookAheadRaysAlone(benchmark::State& state) {
    MoverScene s;
    s.engine.advance(0.5f, 0.02f);  // walkers spread along their paths
    for (auto _ : state) {
        int hits = 0;
        for (MoveAlongPath* m : s.movers) {
            const Transform& t = m->transform();
            Vec3 o = t.position() + m->lookAheadRayOriginOffset;
            Vec3 f = t.forward(), r = t.right();
            float d = m->lookAheadDistance, w = m->colliderSize.x;
            Vec3 ahead = o + f * d;
            const Vec3 points[] = {ahead, ahead - r * (w / 2.f), ahead + r * (w / 2.f), ahead - r * (w / 4.f),
                                   ahead + r * (w / 4.f)};
            for (const Vec3& p : points) {
                RaycastHit hit;
                if (Physics::raycast(o, p - o, hit, d)) {
                    ++hits;
                    break;  // the follower stops looking at its first hit, as the step does
                }
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kMovers);
}
BENCHMARK(BM_TheirLookAheadRaysAlone)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tov

BENCHMARK_MAIN();
