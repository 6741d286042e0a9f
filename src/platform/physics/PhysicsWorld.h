#pragma once
// The colliders of one engine, the hierarchy over them and the trigger bookkeeping.
//
// The world is a system of its engine (engine.add<physics::PhysicsWorld>()): colliders of the
// engine join it when they become enabled, it runs in the engine's physics-step phase (after the
// components' fixedUpdate) and it goes with the engine.
// Colliders live in one of two trees. Those that stand still sit in a four-wide tree built once
// with the surface-area heuristic, with tight leaves. A collider that moves leaves it (its slot
// there turns dead) for a binary tree that changes one leaf at a time: its leaf there holds its
// box grown by a margin, so small moves change nothing, and only a move out of the margin takes
// the leaf out and puts it back where it fits now (its ancestors refitted, nobody else's).
//
// Moved transforms report themselves to the world (Transform::setChangeSink). Each query first
// looks at the colliders of the transforms that reported since the last look, and only at
// those: in a frame where every follower casts its rays and then steps, each move is looked at
// once, by the next query. Each step also looks at every collider for changed fields (center,
// size, radius), takes new colliders into a tree, and now and then tidies: the still tree is
// rebuilt when many of its slots are dead (colliders that stood still for a while go back to
// it then), the moving tree when its surface-area cost has grown well past its last build.

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/System.h"
#include "platform/physics/Bvh.h"
#include "platform/physics/DynamicTree.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Shapes.h"

#include <cstdint>
#include <vector>

namespace tov {
class Engine;
class GameObject;
class Transform;
}

namespace tov::physics {

class PhysicsWorld : public System {
public:
    /// An empty world for `engine`; made by engine.add<physics::PhysicsWorld>().
    explicit PhysicsWorld(Engine& engine);
    /// Lets go of every collider still in it (they then belong to no world).
    ~PhysicsWorld() override;

    /// The physics-step phase: step().
    void physicsStep() override { step(); }

    /// Takes a collider in (it becomes hittable at once).
    void add(Collider& collider);
    /// Lets a collider go; its trigger contacts end without exit calls.
    void remove(Collider& collider);

    /// Catches up with moved colliders. Changed collider fields (center, size, radius) are seen
    /// at once on colliders added since the last step, otherwise with `full`, which also tidies
    /// the tree (new colliders in, removed ones out).
    void sync(bool full);
    /// Nearest hit; see Physics::raycast.
    bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers);
    /// Every hit, nearest first; see Physics::raycastAll.
    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers);
    /// One physics step: full sync, then trigger enter and exit calls.
    void step();

    /// Colliders taking part now.
    int colliderCount() const { return static_cast<int>(live_); }

    /// How much upkeep the world has done (for tests and tuning).
    struct Stats {
        std::uint64_t scans = 0;          // passes over every collider looking for moves
        std::uint64_t refits = 0;         // catch-ups after moves that changed a tree
        std::uint64_t reinserts = 0;      // leaves moved in the moving tree (out of their margin)
        std::uint64_t rebuilds = 0;       // full builds of the still tree
        std::uint64_t movingRebuilds = 0; // builds of the moving tree (its cost had grown)
    };
    const Stats& stats() const { return stats_; }
    /// Colliders kept in the trees (the rest wait in the short list).
    int treeSize() const;
    /// Colliders in the tree of moving ones.
    int movingCount() const { return moving_.leafCount(); }
    /// The tree of moving colliders (for tests: its shape and cost).
    const DynamicTree& movingTree() const { return moving_; }

private:
    struct Entry {
        Collider* collider = nullptr;  // nullptr: a free slot
        GameObject* object = nullptr;
        const Transform* transform = nullptr;
        WorldShape shape;
        Prim prim;
        glm::mat3 linear{0.f};         // turn and scale of the transform the shape was made with
        Vec3 extents{0.f};             // half-size of the world box around the shape
        Aabb aabb;                     // padded world box
        std::int32_t treeSlot = -1;    // index in prims_ (the still tree), else -1
        std::int32_t movingLeaf = -1;  // leaf in moving_, else -1; in neither: the short list
        std::uint64_t serial = 0;
        std::uint64_t movedAtStep = 0; // step count when it last moved
        std::int32_t nextOnTransform = -1;  // the next entry on the same transform
    };
    struct Pair {
        std::uint64_t lo, hi;  // the two colliders' serials, lower first
        Ref<Collider> a, b;
        std::uint64_t serialA = 0, serialB = 0;
        bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
        bool operator==(const Pair& o) const { return lo == o.lo && hi == o.hi; }
    };

    void refresh(Entry& e, std::uint32_t index, std::uint64_t version);
    bool place(Entry& e, std::uint32_t index);
    void rebuildTree();
    bool inWorld(const Ref<Collider>& c, std::uint64_t serial) const;
    void notify(Collider& self, Collider& other, bool enter);

    // What the scan for moves reads, packed tight (one per entry, same index).
    struct Watch {
        const Transform* transform = nullptr;  // nullptr: a free slot
        const Collider* collider = nullptr;
        std::uint64_t version = 0;
        float key[7] = {};                     // the collider fields the shape was made from
    };

    std::vector<Entry> entries_;
    std::vector<Watch> watch_;
    std::vector<std::uint32_t> free_;
    std::uint32_t live_ = 0;
    std::uint64_t nextSerial_ = 1;

    Bvh bvh_;                         // colliders standing still
    std::vector<Prim> prims_;         // its primitives in leaf order
    DynamicTree moving_;              // colliders that move; payload: entry index
    float movingBuiltCost_ = 0.f;     // moving_.cost() after its last build (0: none yet)
    std::vector<std::uint32_t> loose_;  // entries in no tree (new, or without a usable shape)
    std::vector<Transform*> moved_;     // watched transforms whose pose changed since the last look
    std::vector<Transform*> movedScratch_;  // the list being looked at (kept to reuse its memory)
    // A watched transform's sinkTag is its first entry; the others are chained through
    // Entry::nextOnTransform.
    std::uint32_t deadInTree_ = 0;
    bool wantRebuild_ = false;

    std::uint64_t steps_ = 0;         // physics steps so far
    std::vector<Pair> pairs_;         // trigger contacts of the last step, sorted
    std::vector<std::uint32_t> triggers_;  // trigger entries, as the last full look found them
    Stats stats_;
};

} // namespace tov::physics
