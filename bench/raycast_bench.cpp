// Nearest-hit ray casts: our physics world against Bullet's btCollisionWorld::rayTest on the same
// 2,000 boxes (random sizes, standing on the ground of a 200 m square, random yaw) and the same
// random rays of 1 m and 20 m, single thread. Before timing, both answer every ray once: the
// boxes hit are compared with each other and with a double-precision brute force over all boxes,
// and the counts are printed (ours once more with a tenth of the boxes moved). Rays per second
// are in the "rays/s" column; "vs_still" is the time of a ray among moving boxes over that of a
// ray among still ones (20 m rays, same run), with the benchmark's own moves in it and, in
// BM_OursNearestWhileMovingRaysOnly, without the setPosition loop.

#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace tov;

constexpr int kBoxes = 2000;
constexpr int kRays = 4096;
constexpr float kHalfSquare = 100.f;

struct BoxDesc {
    Vec3 position;
    Vec3 size;
    float yawDegrees;
};

struct RayDesc {
    Vec3 origin;
    Vec3 direction;  // unit
};

struct Scene {
    std::vector<BoxDesc> boxes;
    std::vector<RayDesc> rays;
    std::vector<GameObject*> objects;

    std::unique_ptr<Engine> engine;

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btCollisionWorld> world;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> bodies;
};

void buildScene(Scene& s);
void reportAgreement(float length);
void reportAgreementMoved(float length);

// Made on first use, before the first timed loop, and kept to the end of the run.
Scene& scene() {
    static Scene* s = nullptr;
    if (!s) {
        s = new Scene;
        buildScene(*s);
        for (float length : {1.f, 20.f}) reportAgreement(length);
    }
    return *s;
}

bool insideBox(const BoxDesc& b, Vec3 p) {
    Vec3 local = glm::inverse(angleAxis(b.yawDegrees, vecUp())) * (p - b.position);
    return glm::all(glm::lessThan(glm::abs(local), b.size * 0.5f));
}

void buildScene(Scene& s) {
    std::mt19937 rng(7);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    for (int i = 0; i < kBoxes; ++i) {
        BoxDesc b;
        b.size = {uni(0.5f, 4.f), uni(0.5f, 3.f), uni(0.5f, 4.f)};
        b.position = {uni(-kHalfSquare, kHalfSquare), b.size.y * 0.5f, uni(-kHalfSquare, kHalfSquare)};
        b.yawDegrees = uni(0.f, 360.f);
        s.boxes.push_back(b);
    }
    // Rays near the ground, mostly level, never starting inside a box (the two engines treat
    // such rays differently by design).
    while (int(s.rays.size()) < kRays) {
        RayDesc r;
        r.origin = {uni(-kHalfSquare, kHalfSquare), uni(0.1f, 3.f), uni(-kHalfSquare, kHalfSquare)};
        float yaw = uni(0.f, 6.2831853f), pitch = uni(-0.35f, 0.35f);
        r.direction = {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
        bool inside = false;
        for (const BoxDesc& b : s.boxes)
            if (insideBox(b, r.origin)) inside = true;
        if (!inside) s.rays.push_back(r);
    }

    s.engine = std::make_unique<Engine>();
    s.engine->add<physics::PhysicsWorld>();
    for (int i = 0; i < kBoxes; ++i) {
        const BoxDesc& b = s.boxes[std::size_t(i)];
        GameObject* go = GameObject::create("Box" + std::to_string(i));
        go->transform().setPosition(b.position);
        go->transform().setRotation(angleAxis(b.yawDegrees, vecUp()));
        go->addComponent<BoxCollider>()->size = b.size;
        s.objects.push_back(go);
    }
    s.engine->step(0.02f);  // one physics step: the tree is built

    s.config = std::make_unique<btDefaultCollisionConfiguration>();
    s.dispatcher = std::make_unique<btCollisionDispatcher>(s.config.get());
    s.broadphase = std::make_unique<btDbvtBroadphase>();
    s.world = std::make_unique<btCollisionWorld>(s.dispatcher.get(), s.broadphase.get(), s.config.get());
    for (int i = 0; i < kBoxes; ++i) {
        const BoxDesc& b = s.boxes[std::size_t(i)];
        // Default margin: the box keeps its full half extents for the default ray test.
        auto shape = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
        auto body = std::make_unique<btCollisionObject>();
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(b.position.x, b.position.y, b.position.z));
        t.setRotation(btQuaternion(btVector3(0.f, 1.f, 0.f), b.yawDegrees * kDeg2Rad));
        body->setWorldTransform(t);
        body->setCollisionShape(shape.get());
        body->setUserIndex(i);
        s.world->addCollisionObject(body.get());
        s.shapes.push_back(std::move(shape));
        s.bodies.push_back(std::move(body));
    }
    s.world->updateAabbs();
}

// Index of the box hit and its distance; -1 for a miss.
std::pair<int, float> castOurs(const RayDesc& r, float length) {
    RaycastHit hit;
    if (!Physics::raycast(Ray{r.origin, r.direction}, hit, length)) return {-1, 0.f};
    const std::string& name = hit.gameObject()->name;
    return {std::stoi(name.substr(3)), hit.distance};
}

// `flags` 0 is the library's default (sub-simplex) ray test; kF_UseGjkConvexCastRaytest the other.
std::pair<int, float> castBullet(const RayDesc& r, float length, unsigned flags) {
    btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    Vec3 end = r.origin + r.direction * length;
    btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_flags = flags;
    scene().world->rayTest(from, to, cb);
    if (!cb.hasHit()) return {-1, 0.f};
    return {cb.m_collisionObject->getUserIndex(), cb.m_closestHitFraction * length};
}

// Brute force in doubles over the box descriptions: the index of the nearest box, or -1.
std::pair<int, double> castReference(const RayDesc& r, float length, const std::vector<BoxDesc>& boxes) {
    int best = -1;
    double bestT = length;
    for (int i = 0; i < kBoxes; ++i) {
        const BoxDesc& b = boxes[std::size_t(i)];
        glm::dquat q = glm::inverse(glm::dquat(angleAxis(b.yawDegrees, vecUp())));
        glm::dvec3 o = q * (glm::dvec3(r.origin) - glm::dvec3(b.position));
        glm::dvec3 d = q * glm::dvec3(r.direction);
        glm::dvec3 h = glm::dvec3(b.size) * 0.5;
        double tn = 0.0, tf = bestT;
        bool miss = false;
        for (int k = 0; k < 3 && !miss; ++k) {
            if (d[k] == 0.0) {
                miss = std::abs(o[k]) > h[k];
                continue;
            }
            double t1 = (-h[k] - o[k]) / d[k], t2 = (h[k] - o[k]) / d[k];
            tn = std::max(tn, std::min(t1, t2));
            tf = std::min(tf, std::max(t1, t2));
        }
        if (!miss && tn <= tf) best = i, bestT = tn;
    }
    return {best, bestT};
}

// Same box, or two boxes met at the same distance (touching boxes, a shared edge).
bool agree(std::pair<int, double> a, std::pair<int, double> b) {
    if (a.first == b.first) return true;
    return a.first >= 0 && b.first >= 0 && std::abs(a.second - b.second) <= 1e-4 * std::max(1.0, a.second);
}

void reportAgreement(float length) {
    int hits = 0, oursWrong = 0, bulletWrong = 0, gjkWrong = 0, disagree = 0, disagreeOursRight = 0;
    for (const RayDesc& r : scene().rays) {
        auto exact = castReference(r, length, scene().boxes);
        auto ours = castOurs(r, length);
        auto bullet = castBullet(r, length, 0);
        auto gjk = castBullet(r, length, btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest);
        if (ours.first >= 0) ++hits;
        oursWrong += agree(ours, exact) ? 0 : 1;
        bulletWrong += agree(bullet, exact) ? 0 : 1;
        gjkWrong += agree(gjk, exact) ? 0 : 1;
        if (!agree(ours, bullet)) {
            ++disagree;
            disagreeOursRight += agree(ours, exact) ? 1 : 0;
        }
    }
    std::printf("%2.0f m rays: %d of %d hit. Ours and Bullet disagree on the object hit for %d rays (ties aside); "
                "ours matches the exact answer in %d of them.\n"
                "           Against a double-precision brute force: ours wrong %d, Bullet wrong %d "
                "(with its GJK ray test: %d).\n",
                length, hits, kRays, disagree, disagreeOursRight, oursWrong, bulletWrong, gjkWrong);
}

// Where the moving benchmark puts box k at `phase`: a tenth of the boxes sway along x.
Vec3 swayed(const BoxDesc& b, std::size_t k, float phase) { return b.position + Vec3(std::sin(phase + float(k)), 0.f, 0.f); }

// Ours against the brute force with every tenth box moved (between physics steps), then put back.
// Run after the still benchmarks: the moved boxes stay in the world's moving tree afterwards.
void reportAgreementMoved(float length) {
    Scene& s = scene();
    std::vector<BoxDesc> moved = s.boxes;
    for (std::size_t k = 0; k < s.objects.size(); k += 10) {
        moved[k].position = swayed(s.boxes[k], k, 2.5f);
        s.objects[k]->transform().setPosition(moved[k].position);
    }
    int wrong = 0, checked = 0;
    for (const RayDesc& r : s.rays) {
        bool inside = false;  // a ray from inside a box finds what lies beyond it: not compared
        for (const BoxDesc& b : moved) inside = inside || insideBox(b, r.origin);
        if (inside) continue;
        ++checked;
        wrong += agree(castOurs(r, length), castReference(r, length, moved)) ? 0 : 1;
    }
    for (std::size_t k = 0; k < s.objects.size(); k += 10) s.objects[k]->transform().setPosition(s.boxes[k].position);
    std::printf("%2.0f m rays with a tenth of the boxes moved: ours wrong %d of %d against the brute force.\n", length,
                wrong, checked);
}

double g_stillNsPerRay20 = 0.0;  // BM_OursNearest/20 of this run, for the moving one's ratio

void BM_OursNearest(benchmark::State& state) {
    const float length = float(state.range(0));
    const auto& rays = scene().rays;
    std::size_t i = 0;
    int hits = 0;
    RaycastHit hit;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const RayDesc& r = rays[i++ & (kRays - 1)];
        hits += Physics::raycast(Ray{r.origin, r.direction}, hit, length) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - t0;
    if (length == 20.f) g_stillNsPerRay20 = spent.count() / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["rays/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hit%"] = 100.0 * hits / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_BulletNearest(benchmark::State& state, unsigned flags) {
    const float length = float(state.range(0));
    const auto& rays = scene().rays;
    btCollisionWorld* world = scene().world.get();
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const RayDesc& r = rays[i++ & (kRays - 1)];
        btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        Vec3 end = r.origin + r.direction * length;
        btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_flags = flags;
        world->rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
    state.counters["rays/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hit%"] = 100.0 * hits / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// Our world while a tenth of the boxes move every 64 rays (a busy frame): refits included.
void BM_OursNearestWhileMoving(benchmark::State& state) {
    const float length = float(state.range(0));
    Scene& s = scene();
    std::size_t i = 0;
    RaycastHit hit;
    float phase = 0.f;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if ((i & 63) == 0) {
            phase += 0.01f;
            for (std::size_t k = 0; k < s.objects.size(); k += 10) s.objects[k]->transform().setPosition(swayed(s.boxes[k], k, phase));
        }
        const RayDesc& r = s.rays[i++ & (kRays - 1)];
        benchmark::DoNotOptimize(Physics::raycast(Ray{r.origin, r.direction}, hit, length));
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - t0;
    for (std::size_t k = 0; k < s.objects.size(); k += 10) s.objects[k]->transform().setPosition(s.boxes[k].position);
    static bool checked = false;
    if (!std::exchange(checked, true)) reportAgreementMoved(length);
    state.counters["rays/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (g_stillNsPerRay20 > 0.0 && length == 20.f)
        state.counters["vs_still"] = spent.count() / double(std::max<benchmark::IterationCount>(1, state.iterations())) /
                                     g_stillNsPerRay20;
}

// The same rays and moves, with the time of the loop of setPosition calls itself taken out: what
// the game pays for moving its objects (the movers benchmark counts that) is not a ray's cost.
// Whatever the world does for the moves (the look at each moved collider in the next query, the
// refits, the shapes worked out when a ray reaches them) is still in the time; "vs_still" is
// that time per ray over a ray among still boxes (20 m rays, same run).
void BM_OursNearestWhileMovingRaysOnly(benchmark::State& state) {
    const float length = float(state.range(0));
    Scene& s = scene();
    std::size_t i = 0;
    RaycastHit hit;
    float phase = 0.f;
    std::chrono::duration<double, std::nano> moving{0.0};
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if ((i & 63) == 0) {
            const auto m0 = std::chrono::steady_clock::now();
            phase += 0.01f;
            for (std::size_t k = 0; k < s.objects.size(); k += 10) s.objects[k]->transform().setPosition(swayed(s.boxes[k], k, phase));
            moving += std::chrono::steady_clock::now() - m0;
        }
        const RayDesc& r = s.rays[i++ & (kRays - 1)];
        benchmark::DoNotOptimize(Physics::raycast(Ray{r.origin, r.direction}, hit, length));
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - t0 - moving;
    for (std::size_t k = 0; k < s.objects.size(); k += 10) s.objects[k]->transform().setPosition(s.boxes[k].position);
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["rays/s"] = benchmark::Counter(n / (spent.count() * 1e-9));
    state.counters["moves_ns"] = moving.count() / n;  // the setPosition loop, per ray
    if (g_stillNsPerRay20 > 0.0 && length == 20.f) state.counters["vs_still"] = spent.count() / n / g_stillNsPerRay20;
}

BENCHMARK(BM_OursNearest)->Arg(1)->Arg(20);
BENCHMARK_CAPTURE(BM_BulletNearest, default, 0u)->Arg(1)->Arg(20);
BENCHMARK_CAPTURE(BM_BulletNearest, gjk, unsigned(btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest))->Arg(1)->Arg(20);
BENCHMARK(BM_OursNearestWhileMoving)->Arg(20);
BENCHMARK(BM_OursNearestWhileMovingRaysOnly)->Arg(20);

} // namespace

BENCHMARK_MAIN();
