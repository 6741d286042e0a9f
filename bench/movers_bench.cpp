// The physics step of a level with 200, 800 and 3,200 path followers, against the cost of their
// look-ahead ray casts alone. A follower's step is its look-ahead (five rays) plus moving, turning
// and its waypoint bookkeeping; the goal is a whole step at most 1.3 times its rays at every size.
//
// Each iteration runs one frame of the scene (one physics step, timed) and then the followers'
// look-ahead rays once more with nothing moving (timed apart), so both figures come from the same
// scene in the same moment of the run. "rays_us" is the rays' time per frame and "step/rays" the
// ratio of the two; "reinserts" counts the leaves per step that left their margin in the tree of
// colliders gone far from where the still tree was built, "refits" those refitted in place in the
// still tree, and "builds" the tree builds over the whole run.

#include "animation/MoveAlongPath.h"
#include "animation/Waypoint.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace tov {
namespace {

/// Walkers on little square paths and 1.5 boxes per walker standing about, at the density of 200
/// walkers on a 120 m square (the square grows with the crowd).
struct MoverScene {
    explicit MoverScene(int movers) {
        Log::setStderrEnabled(false);
        Random::initState(7);
        engine.add<physics::PhysicsWorld>();
        const float half = 60.f * std::sqrt(float(movers) / 200.f);
        for (int i = 0; i < movers * 3 / 2; ++i) {
            GameObject* box = GameObject::create("Obstacle");
            box->transform().setPosition(Vec3(Random::range(-half, half), 0.5f, Random::range(-half, half)));
            box->addComponent<BoxCollider>()->size = Vec3(Random::range(0.5f, 2.f), 1.f, Random::range(0.5f, 2.f));
        }
        for (int i = 0; i < movers; ++i) {
            Vec3 c(Random::range(-half + 5.f, half - 5.f), 0.f, Random::range(-half + 5.f, half - 5.f));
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
            this->movers.push_back(mover);
        }
        engine.step(0.02f);             // starts: waypoints found, look-ahead measured
        engine.advance(0.5f, 0.02f);    // walkers spread along their paths
        Log::setStderrEnabled(true);
    }

    /// The look-ahead rays of every follower, as its step casts them; answers the hits.
    int castLookAheads() {
        int hits = 0;
        for (MoveAlongPath* m : movers) {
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
        return hits;
    }

    Engine engine;
    std::vector<MoveAlongPath*> movers;
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_PhysicsStepWithMovers(benchmark::State& state) {
    const int movers = int(state.range(0));
    MoverScene s(movers);
    const auto& world = s.engine.get<physics::PhysicsWorld>();
    const auto before = world.stats();
    double stepTime = 0.0, rayTime = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.engine.step(0.02f);  // exactly one physics step per frame
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(s.castLookAheads());
        const auto t2 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
        stepTime += seconds(t0, t1);
        rayTime += seconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["rays_us"] = 1e6 * rayTime / n;
    state.counters["step/rays"] = stepTime / rayTime;
    // Upkeep per step: leaves moved in the moving tree, and builds of either tree over the run.
    state.counters["reinserts"] = double(world.stats().reinserts - before.reinserts) / n;
    state.counters["refits"] = double(world.stats().leafRefits - before.leafRefits) / n;
    state.counters["builds"] = double(world.stats().rebuilds - before.rebuilds + world.stats().movingRebuilds -
                                      before.movingRebuilds);
    state.SetItemsProcessed(state.iterations() * movers);
}
BENCHMARK(BM_PhysicsStepWithMovers)->Arg(200)->Arg(800)->Arg(3200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The rays alone, each size timed on its own (no frames in between: the followers stand still).
void BM_TheirLookAheadRaysAlone(benchmark::State& state) {
    const int movers = int(state.range(0));
    MoverScene s(movers);
    for (auto _ : state) benchmark::DoNotOptimize(s.castLookAheads());
    state.SetItemsProcessed(state.iterations() * movers);
}
BENCHMARK(BM_TheirLookAheadRaysAlone)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tov

BENCHMARK_MAIN();
