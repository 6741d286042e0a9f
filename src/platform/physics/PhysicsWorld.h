#pragma once
// The colliders of one engine, the hierarchy over them and the trigger bookkeeping.
//
// The world is a system of its engine (engine.add<physics::PhysicsWorld>()): colliders of the
// engine join it when they become enabled, it runs in the engine's physics-step phase (after the
// components' fixedUpdate) and it goes with the engine.
//
// Colliders sit in a four-wide tree built with the surface-area heuristic: tight leaves for
// those that stand still, leaves with a margin for those that were moving at the build. A
// collider that moves keeps its place there: while its box stays inside what its leaf holds for
// it nothing changes; when it leaves that, its leaf gets the new box grown by a margin and only
// the ancestors whose boxes change are refitted (the walk up stops at the first that stays the
// same). A collider that goes far from where the tree was built leaves it (its slot there turns
// dead) for a binary tree that changes one leaf at a time, with leaves grown by a margin too;
// colliders added after the build wait there (or, for their first step, in a short list).
//
// Moved transforms report themselves to the world (Transform::setChangeSink). Each query first
// looks at the colliders of the transforms that reported since the last look, and only at
// those, each once. A move of a transform without a parent that changed nothing but its
// position, to where the collider's box still fits inside what its tree holds for it, is only
// noted: the collider's primitive is marked stale and worked out when a ray first reaches its
// leaf (or at the next step), so colliders that no ray comes near cost a check per move. Other
// moves are worked out at once. Each step looks at every collider for changed fields (center,
// size, radius), takes new colliders into a tree, and now and then tidies: the four-wide tree is
// rebuilt when many of its slots are dead, when refits have made its surface-area cost grow by
// half, or when colliders in the binary tree have stood still for a while (they go back then);
// the binary tree when its cost has grown well past its last build.

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/System.h"
#include "platform/physics/Bvh.h"
#include "platform/physics/DynamicTree.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Shapes.h"

#include <cstdint>
#include <limits>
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
        std::uint64_t leafRefits = 0;     // leaves of the still tree refitted in place (out of their margin)
        std::uint64_t deferred = 0;       // moves left for the first ray that reaches the collider
        std::uint64_t freshened = 0;      // stale colliders worked out as a ray reached them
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
    /// The four-wide tree (for tests: its boxes stay the unions of their children).
    const Bvh& stillTree() const { return bvh_; }
    /// Checks that each tree's boxes hold the padded box of every collider in it as it is now,
    /// stale ones included, and that every collider is in exactly one place (for tests).
    bool holdsEveryCollider() const;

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
        Aabb home;                     // where it may go and keep its slot in the still tree
        std::uint64_t serial = 0;
        std::uint64_t movedAtStep = 0; // step count when it last moved
        std::uint32_t kind = kPrimDead;  // prim.kind as worked out (a stale one's says so)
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
    void aim(std::uint32_t index);
    bool defer(const Transform& t, std::uint32_t index);
    void freshen(std::uint32_t index);
    void freshenAll();
    const Aabb* held(std::uint32_t index) const;
    template <class LeafTest>
    void walk(const Vec3& o, const Vec3& d, float& limit, LeafTest&& test);
    void rebuildTree();
    bool inWorld(const Ref<Collider>& c, std::uint64_t serial) const;
    void notify(Collider& self, Collider& other, bool enter);

    // What the pass over every collider reads, two entries to a cache line (same index).
    struct Watch {
        const Transform* transform = nullptr;  // nullptr: a free slot
        Collider* collider = nullptr;          // its fields as last seen: Collider::seen_
        std::uint64_t version = 0;
        std::int32_t treeSlot = -1;            // index in prims_ (the still tree), else -1
        std::int32_t movingLeaf = -1;          // leaf in moving_, else -1; in neither: the short list
    };
    static_assert(sizeof(Watch) == 32);
    // What a move between steps is checked against, one cache line per entry (same index): the
    // local position of its transform when the shape was worked out (NaN: it had a parent) and
    // its turn version then, how far the shape may shift from there and still fit inside what
    // its tree holds for it, and where its primitive is.
    struct alignas(64) Look {
        Vec3 posAt{0.f};
        Vec3 minShift{std::numeric_limits<float>::infinity()};   // min > max: no shift at all
        Vec3 maxShift{-std::numeric_limits<float>::infinity()};
        std::int32_t next = -1;                // the next entry on the same transform
        std::uint64_t turnAt = 0;
        const Collider* collider = nullptr;
        std::int32_t primSlot = -1;            // in prims_; -1: the entry's own
        bool stale = false;                    // its primitive is marked stale
    };
    static_assert(sizeof(Look) == 64);

    std::vector<Entry> entries_;
    std::vector<Watch> watch_;
    std::vector<Look> looks_;
    std::vector<std::uint32_t> free_;
    std::uint32_t live_ = 0;
    std::uint64_t nextSerial_ = 1;

    Bvh bvh_;                         // the still tree: the four-wide one, built now and then
    std::vector<Prim> prims_;         // its primitives in leaf order
    std::vector<Aabb> treeBoxes_;     // the box each of them holds in its leaf (empty: dead)
    float builtCost_ = 0.f;           // bvh_.cost() after its last build
    DynamicTree moving_;              // colliders that move; payload: entry index
    float movingBuiltCost_ = 0.f;     // moving_.cost() after its last build (0: none yet)
    std::vector<std::uint32_t> loose_;  // entries in no tree (new, or without a usable shape)
    std::vector<Transform*> moved_;     // watched transforms whose pose changed since the last look
    std::vector<Transform*> movedScratch_;  // the list being looked at (kept to reuse its memory)
    std::vector<std::uint32_t> stale_;      // entries that may be stale (their primitive says)
    std::vector<std::uint32_t> misplaced_;  // stale entries a tree box turned out not to hold
    // A watched transform's sinkTag is its first entry; the others are chained through
    // Look::next.
    std::uint32_t deadInTree_ = 0;
    bool wantRebuild_ = false;

    std::uint64_t steps_ = 0;         // physics steps so far
    std::vector<Pair> pairs_;         // trigger contacts of the last step, sorted
    std::vector<std::uint32_t> triggers_;  // trigger entries, as the last full look found them
    Stats stats_;
};

} // namespace tov::physics
