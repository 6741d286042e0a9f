#include "platform/physics/PhysicsWorld.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>
#include <iterator>

namespace tov::physics {

namespace {

// New colliders are tested one by one until the next step; past this many the still tree is
// rebuilt at once.
constexpr std::size_t kMaxLoose = 16;
// Every this many steps the world looks at both trees: their cost, and who stood still.
constexpr std::uint64_t kTidySteps = 64;
// A moving tree whose surface-area cost has grown this much since its last build is built anew.
constexpr float kMaxMovingCost = 1.5f;
// The still tree is built anew once refitted leaves have made its cost grow this much.
constexpr float kMaxStillCost = 1.5f;
// A collider that has not moved for this many steps may go back to the still tree.
constexpr std::uint64_t kSettleSteps = 100;

// The leaf of a collider that moves holds its box grown by a margin: moving a little keeps it
// inside its leaf, so a walker that steps and then looks ahead (every follower on every physics
// step) changes only its primitive, not a tree. Colliders that stand still keep tight leaves.
// Queries stay exact: the shape test decides, the leaf box only culls. In the binary tree a
// leaf is taken out and put back where it fits now, so a wide margin pays; in the still tree a
// refit is cheap and every ray pays for wide leaves, so the margin there is narrower.
constexpr float kMovingMargin = 1.0f;
constexpr float kStillMargin = 0.25f;
// A collider in the still tree keeps its slot there, its leaf refitted, while its box stays
// within this distance of where it was when the tree was built; farther off it goes to the
// moving tree.
constexpr float kRoam = 5.0f;

Aabb grown(const Aabb& b, float by) { return Aabb{b.lo - Vec3(by), b.hi + Vec3(by)}; }

bool holds(const Aabb& outer, const Aabb& inner) {
    return outer.lo.x <= inner.lo.x && outer.lo.y <= inner.lo.y && outer.lo.z <= inner.lo.z &&
           outer.hi.x >= inner.hi.x && outer.hi.y >= inner.hi.y && outer.hi.z >= inner.hi.z;
}

bool sameBox(const Aabb& a, const Aabb& b) { return a.lo == b.lo && a.hi == b.hi; }

float maxAbs(Vec3 v) { return std::max(std::max(std::abs(v.x), std::abs(v.y)), std::abs(v.z)); }

void fillKey(const Collider& c, float key[7]) {
    if (c.kind() == ColliderKind::Box) {
        const auto& b = static_cast<const BoxCollider&>(c);
        key[0] = b.center.x, key[1] = b.center.y, key[2] = b.center.z;
        key[3] = b.size.x, key[4] = b.size.y, key[5] = b.size.z;
        key[6] = 0.f;
    } else {
        const auto& s = static_cast<const SphereCollider&>(c);
        key[0] = s.center.x, key[1] = s.center.y, key[2] = s.center.z;
        key[3] = s.radius, key[4] = 0.f, key[5] = 0.f;
        key[6] = 1.f;
    }
}

[[gnu::always_inline]] inline bool sameKey(const Collider& c, const float key[7]) {
    if (c.kind() == ColliderKind::Box) {
        const auto& b = static_cast<const BoxCollider&>(c);
        return key[6] == 0.f && b.center.x == key[0] && b.center.y == key[1] && b.center.z == key[2] &&
               b.size.x == key[3] && b.size.y == key[4] && b.size.z == key[5];
    }
    const auto& s = static_cast<const SphereCollider&>(c);
    return key[6] == 1.f && s.center.x == key[0] && s.center.y == key[1] && s.center.z == key[2] &&
           s.radius == key[3] && key[4] == 0.f && key[5] == 0.f;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : System(engine) {}

PhysicsWorld::~PhysicsWorld() {
    for (Entry& e : entries_) {
        if (!e.collider) continue;
        e.collider->world_ = nullptr;
        auto* watched = const_cast<Transform*>(e.transform);
        if (watched->sinkTag >= 0) {
            watched->setChangeSink(nullptr);
            watched->sinkTag = -1;
        }
    }
}

int PhysicsWorld::treeSize() const {
    return static_cast<int>(prims_.size()) - static_cast<int>(deadInTree_) + moving_.leafCount();
}

// ----------------------------------------------------------------------------- membership

void PhysicsWorld::add(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->remove(c);
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
        watch_.emplace_back();
        looks_.emplace_back();
    }
    Entry& e = entries_[index];
    e = Entry{};
    e.collider = &c;
    e.object = &c.gameObject();
    e.transform = &c.transform();
    e.serial = nextSerial_++;
    refresh(e, index, e.transform->worldVersion());
    Transform* watched = const_cast<Transform*>(e.transform);  // the world only subscribes to it
    if (watched->sinkTag < 0) watched->setChangeSink(&moved_);
    looks_[index].next = watched->sinkTag;
    watched->sinkTag = std::int32_t(index);
    loose_.push_back(index);
    aim(index);
    ++live_;
    c.world_ = this;
    c.slot_ = index;
    c.serial_ = e.serial;
}

void PhysicsWorld::remove(Collider& c) {
    if (c.world_ != this) return;
    const std::uint32_t index = c.slot_;
    Entry& e = entries_[index];
    Watch& w = watch_[index];
    if (w.treeSlot >= 0) {
        const auto slot = std::uint32_t(w.treeSlot);
        prims_[slot].kind = kPrimDead;
        treeBoxes_[slot] = Aabb{};
        bvh_.refitLeaf(slot, treeBoxes_.data());
        ++deadInTree_;
    } else if (w.movingLeaf >= 0) {
        moving_.remove(w.movingLeaf);
    } else {
        auto it = std::find(loose_.begin(), loose_.end(), index);
        if (it != loose_.end()) {
            *it = loose_.back();
            loose_.pop_back();
        }
    }
    // Out of its transform's chain; the last one out stops watching the transform.
    Transform* watched = const_cast<Transform*>(e.transform);
    std::int32_t* link = &watched->sinkTag;
    while (*link >= 0 && *link != std::int32_t(index)) link = &looks_[std::size_t(*link)].next;
    if (*link == std::int32_t(index)) *link = looks_[index].next;
    if (watched->sinkTag < 0) watched->setChangeSink(nullptr);
    e = Entry{};
    w = Watch{};
    looks_[index] = Look{};
    free_.push_back(index);
    --live_;
    c.world_ = nullptr;
}

bool PhysicsWorld::inWorld(const Ref<Collider>& ref, std::uint64_t serial) const {
    const Collider* c = ref.get();
    return c && c->world_ == this && c->serial_ == serial;
}

// ----------------------------------------------------------------------------- upkeep

void PhysicsWorld::refresh(Entry& e, std::uint32_t index, std::uint64_t version) {
    Watch& w = watch_[index];
    const bool sameFields = w.collider == e.collider && sameKey(*e.collider, e.collider->seen_);
    w.transform = e.transform;
    w.collider = e.collider;
    w.version = version;
    fillKey(*e.collider, e.collider->seen_);
    const Mat4& m = e.transform->localToWorldMatrix();
    const glm::mat3 linear(m);
    Bounds b;
    if (sameFields && e.collider->kind() == ColliderKind::Box && !e.aabb.isEmpty() && linear == e.linear) {
        // Only carried along (the usual move): the half-edges and the map to the unit cube stay
        // as they were; the centre is worked out as worldShapeOf does it.
        const auto& box = static_cast<const BoxCollider&>(*e.collider);
        e.shape.center = DVec3(glm::dmat4(m) * glm::dvec4(DVec3(box.center), 1.0));
        for (int k = 0; k < 3; ++k) e.prim.c[k] = float(e.shape.center[k]);
        e.prim.kind = e.kind;
        b = Bounds{Vec3(e.shape.center), e.extents};
    } else {
        e.shape = worldShapeOf(*e.collider);
        e.prim = makePrim(e.shape, index);
        b = boundsOf(e.shape);
        e.linear = linear;
        e.extents = b.extents;
    }
    Vec3 lo = b.min(), hi = b.max();
    // Pad by a few float steps of the coordinates so that box tests on the tree never reject
    // what the exact shape test would accept.
    // (Folded pairwise: the compiler turns a list into a loop, and this runs on every move.)
    const float magLo = std::max(std::max(std::abs(lo.x), std::abs(lo.y)), std::abs(lo.z));
    const float mag = std::max(std::max(std::max(magLo, std::abs(hi.x)), std::abs(hi.y)), std::abs(hi.z));
    float pad = mag * 1e-6f + 1e-6f;
    e.aabb.lo = lo - Vec3(pad);
    e.aabb.hi = hi + Vec3(pad);
    if (!finite(e.aabb.lo) || !finite(e.aabb.hi)) {
        e.prim.kind = kPrimDead;
        e.aabb = Aabb{};
    }
    e.kind = e.prim.kind;
    // The pose a later move is compared with (see defer).
    Look& l = looks_[index];
    const Transform& t = *e.transform;
    l.posAt = t.parent() ? Vec3(std::numeric_limits<float>::quiet_NaN()) : t.localPosition();
    l.turnAt = t.turnVersion();
    l.collider = e.collider;
    l.stale = false;
}

const Aabb* PhysicsWorld::held(std::uint32_t index) const {
    const Watch& w = watch_[index];
    if (w.treeSlot >= 0) return &treeBoxes_[std::size_t(w.treeSlot)];
    if (w.movingLeaf >= 0) return &moving_.box(w.movingLeaf);
    return nullptr;
}

// Works out how far the collider's shape may shift, as it is now, and still fit inside what its
// tree holds for it: the padded box carried along must stay inside that box less a slop far
// above the rounding of working the shape out anew at the new place (a few float steps of the
// coordinates and of the position, and the padding's own growth with them).
void PhysicsWorld::aim(std::uint32_t index) {
    Look& l = looks_[index];
    const Entry& e = entries_[index];
    const Aabb* box = held(index);
    l.primSlot = watch_[index].treeSlot;
    if (!box || e.aabb.isEmpty() || !(l.posAt.x == l.posAt.x)) {
        l.minShift = Vec3(std::numeric_limits<float>::infinity());
        l.maxShift = Vec3(-std::numeric_limits<float>::infinity());
        return;
    }
    const float mag = std::max(std::max(maxAbs(box->lo), maxAbs(box->hi)), maxAbs(l.posAt));
    const Vec3 slop(mag * 2e-5f + 1e-5f);
    l.minShift = box->lo - e.aabb.lo + slop;
    l.maxShift = box->hi - e.aabb.hi - slop;
}

bool PhysicsWorld::place(Entry& e, std::uint32_t index) {
    Watch& w = watch_[index];
    e.movedAtStep = steps_;
    bool changed = false;
    if (w.treeSlot >= 0) {
        const auto slot = std::size_t(w.treeSlot);
        prims_[slot] = e.prim;
        if (!e.aabb.isEmpty() && holds(treeBoxes_[slot], e.aabb)) {
            // Inside what its leaf holds: nothing to change.
        } else if (!e.aabb.isEmpty() && holds(e.home, e.aabb)) {
            // Out of its margin but near where the tree was built: its leaf and the ancestors
            // that change are refitted, in place.
            treeBoxes_[slot] = grown(e.aabb, kStillMargin);
            bvh_.refitLeaf(std::uint32_t(slot), treeBoxes_.data());
            ++stats_.leafRefits;
            changed = true;
        } else {
            // Gone far from where the tree was built (or unusable now): out of it, its slot
            // turns dead, and into the moving tree.
            prims_[slot].kind = kPrimDead;
            treeBoxes_[slot] = Aabb{};
            bvh_.refitLeaf(std::uint32_t(slot), treeBoxes_.data());
            w.treeSlot = -1;
            ++deadInTree_;
            if (e.aabb.isEmpty()) loose_.push_back(index);
            else w.movingLeaf = moving_.insert(grown(e.aabb, kMovingMargin), index);
            changed = true;
        }
    } else if (w.movingLeaf >= 0) {
        if (e.aabb.isEmpty()) {
            moving_.remove(w.movingLeaf);
            w.movingLeaf = -1;
            loose_.push_back(index);
            changed = true;
        } else if (!holds(moving_.box(w.movingLeaf), e.aabb)) {
            moving_.move(w.movingLeaf, grown(e.aabb, kMovingMargin));
            ++stats_.reinserts;
            changed = true;
        }
    }
    // In the short list it is tested from its entry.
    aim(index);
    return changed;
}

// A move of a transform without a parent that changed only its position shifts the shape by as
// much. When the shape so shifted still fits inside what its tree holds for it, the shape is
// left as it was, marked stale, and worked out when a ray first reaches its leaf: most moved
// colliders are reached by no ray before they move again. A change of the collider's fields
// goes the long way, as before.
bool PhysicsWorld::defer(const Transform& t, std::uint32_t index) {
    Look& l = looks_[index];
    const Vec3 shift = t.localPosition() - l.posAt;
    if (!(shift.x >= l.minShift.x && shift.y >= l.minShift.y && shift.z >= l.minShift.z &&
          shift.x <= l.maxShift.x && shift.y <= l.maxShift.y && shift.z <= l.maxShift.z))
        return false;  // too far, not aimed, or NaN
    if (t.parent() || t.turnVersion() != l.turnAt) return false;
    if (!sameKey(*l.collider, l.collider->seen_)) return false;
    if (!l.stale) {
        l.stale = true;
        (l.primSlot >= 0 ? prims_[std::size_t(l.primSlot)] : entries_[index].prim).kind = kPrimStale;
        stale_.push_back(index);
    }
    ++stats_.deferred;
    return true;
}

// Works out a stale collider's shape as a ray reaches it; its trees stay as they are.
void PhysicsWorld::freshen(std::uint32_t index) {
    Entry& e = entries_[index];
    refresh(e, index, e.transform->worldVersion());
    e.movedAtStep = steps_;
    ++stats_.freshened;
    const Watch& w = watch_[index];
    if (w.treeSlot >= 0) prims_[std::size_t(w.treeSlot)] = e.prim;
    // Cannot happen with the slop of aim(); if it ever did, the query places it and starts again.
    if (!holds(*held(index), e.aabb)) misplaced_.push_back(index);
    else aim(index);
}

// Works out every stale collider and puts it where it belongs now.
void PhysicsWorld::freshenAll() {
    for (std::uint32_t i : stale_) {
        Entry& e = entries_[i];
        if (!e.collider) continue;
        if (!looks_[i].stale) continue;
        refresh(e, i, e.transform->worldVersion());
        place(e, i);
    }
    stale_.clear();
}

void PhysicsWorld::sync(bool full) {
    bool rebuild = wantRebuild_ || loose_.size() > kMaxLoose;

    // Colliders added since the last step are often still being set up (size or radius assigned
    // right after adding): those few are checked every time, fields included.
    for (std::uint32_t i : loose_) {
        Entry& e = entries_[i];
        const std::uint64_t v = watch_[i].transform->worldVersion();
        if (v != watch_[i].version || !sameKey(*e.collider, e.collider->seen_)) refresh(e, i, v);
    }
    bool treeChanged = false;
    if (full || rebuild) {
        // A step (or a rebuild): look at every collider, fields included.
        // The pass reads only the packed watch list, the transforms and the colliders; an
        // entry itself only when its collider has changed (a stale one has: it moved).
        ++stats_.scans;
        for (Transform* t : moved_) t->inSink = false;
        moved_.clear();
        triggers_.clear();
        const auto n = static_cast<std::uint32_t>(watch_.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            const Watch& w = watch_[i];
            if (!w.transform) continue;
            if (w.collider->isTrigger) triggers_.push_back(i);
            const std::uint64_t v = w.transform->worldVersion();
            if (v == w.version && sameKey(*w.collider, w.collider->seen_)) continue;
            refresh(entries_[i], i, v);
            treeChanged |= place(entries_[i], i);
        }
        stale_.clear();
    } else if (!moved_.empty()) {
        // Between steps only the colliders whose transforms reported a change are looked at.
        std::vector<Transform*>& moved = movedScratch_;
        moved.clear();
        moved.swap(moved_);
        // Each look reads three lines of memory, each found through the one before (the
        // transform, its entry's look, the collider): fetched 24, 16 and 8 transforms ahead.
        const std::size_t count = moved.size();
        auto lookAhead = [&](std::size_t m) { return m < count ? moved[m]->sinkTag : -1; };
        for (std::size_t m = 0; m < count; ++m) {
            if (m + 24 < count) _mm_prefetch(reinterpret_cast<const char*>(moved[m + 24]), _MM_HINT_T0);
            if (const std::int32_t k = lookAhead(m + 16); k >= 0)
                _mm_prefetch(reinterpret_cast<const char*>(&looks_[std::size_t(k)]), _MM_HINT_T0);
            if (const std::int32_t k = lookAhead(m + 8); k >= 0)
                _mm_prefetch(reinterpret_cast<const char*>(looks_[std::size_t(k)].collider), _MM_HINT_T0);
            Transform* t = moved[m];
            t->inSink = false;
            for (std::int32_t i = t->sinkTag; i >= 0; i = looks_[std::size_t(i)].next) {
                const auto k = std::uint32_t(i);
                if (defer(*t, k)) continue;
                const std::uint64_t v = t->worldVersion();
                if (v == watch_[k].version) continue;
                refresh(entries_[k], k, v);
                treeChanged |= place(entries_[k], k);
            }
        }
    }
    if (treeChanged) ++stats_.refits;
    if (full && !rebuild) {
        const std::size_t still = prims_.size() - deadInTree_;
        // Many dead slots in the still tree, or many new colliders beside it (a level loading).
        rebuild = (deadInTree_ > 0 && deadInTree_ * 4 >= prims_.size()) ||
                  (!loose_.empty() && loose_.size() + still >= 2 && loose_.size() * 4 > still);
        if (!rebuild && steps_ % kTidySteps == 0) {
            // Colliders that stopped in the still tree get tight leaves again.
            for (std::uint32_t i = 0; i < entries_.size(); ++i) {
                const Entry& e = entries_[i];
                if (!e.collider || steps_ - e.movedAtStep <= kSettleSteps) continue;
                const Watch& w = watch_[i];
                if (w.treeSlot >= 0 && !e.aabb.isEmpty()) {
                    const auto slot = std::uint32_t(w.treeSlot);
                    if (sameBox(treeBoxes_[slot], e.aabb)) continue;
                    treeBoxes_[slot] = e.aabb;
                    bvh_.refitLeaf(slot, treeBoxes_.data());
                    aim(i);
                }
            }
            // Many colliders that went far from where the tree was built (and new ones): built
            // anew where they are now, so that a ray walks one tree again.
            rebuild = moving_.leafCount() > 0 && std::size_t(moving_.leafCount()) * 8 >= std::size_t(treeSize());
            // Leaves refitted far from how the tree was built make every ray pay.
            rebuild = rebuild || (!bvh_.empty() && bvh_.cost() > kMaxStillCost * builtCost_);
            if (!rebuild && moving_.leafCount() >= 16) {
                const float cost = moving_.cost();
                if (movingBuiltCost_ <= 0.f || cost > kMaxMovingCost * movingBuiltCost_) {
                    ++stats_.movingRebuilds;
                    moving_.rebuild();
                    movingBuiltCost_ = moving_.cost();
                }
            }
        }
        if (!rebuild && !loose_.empty()) {
            // A few new colliders beside a big still tree: into the moving tree, tight, until
            // the still tree is built next.
            std::size_t kept = 0;
            for (std::uint32_t i : loose_) {
                Entry& e = entries_[i];
                if (e.aabb.isEmpty()) {
                    loose_[kept++] = i;
                } else {
                    watch_[i].movingLeaf = moving_.insert(e.aabb, i);
                    aim(i);
                }
            }
            loose_.resize(kept);
        }
    }
    if (rebuild) rebuildTree();
}

void PhysicsWorld::rebuildTree() {
    freshenAll();
    wantRebuild_ = false;
    ++stats_.rebuilds;
    std::vector<std::uint32_t> liveIdx;
    liveIdx.reserve(live_);
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.collider) continue;
        Watch& w = watch_[i];
        if (w.movingLeaf >= 0) {
            moving_.remove(w.movingLeaf);
            w.movingLeaf = -1;
        }
        liveIdx.push_back(i);
    }
    prims_.clear();
    treeBoxes_.clear();
    deadInTree_ = 0;
    loose_.clear();
    if (liveIdx.size() < 2) {
        bvh_.clear();
        builtCost_ = 0.f;
        for (std::uint32_t i : liveIdx) {
            watch_[i].treeSlot = -1;
            loose_.push_back(i);
            aim(i);
        }
        return;
    }
    std::vector<Aabb> bounds(liveIdx.size());
    for (std::size_t k = 0; k < liveIdx.size(); ++k) {
        Entry& e = entries_[liveIdx[k]];
        // An unusable shape still gets a spot in the tree; its primitive is dead.
        if (e.aabb.isEmpty()) {
            Vec3 c(e.shape.center);
            bounds[k] = finite(c) ? Aabb{c, c} : Aabb{Vec3(0.f), Vec3(0.f)};
        } else {
            // Colliders still on the move get leaves with a margin from the start.
            const bool moving = e.movedAtStep > 0 && steps_ - e.movedAtStep <= kSettleSteps;
            bounds[k] = moving ? grown(e.aabb, kStillMargin) : e.aabb;
        }
        e.home = grown(bounds[k], kRoam);
    }
    std::vector<std::uint32_t> order;
    bvh_.build(bounds, order);
    prims_.resize(order.size());
    treeBoxes_.resize(order.size());
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        const std::uint32_t idx = liveIdx[order[slot]];
        watch_[idx].treeSlot = static_cast<std::int32_t>(slot);
        prims_[slot] = entries_[idx].prim;
        treeBoxes_[slot] = bounds[order[slot]];
        aim(idx);
    }
    builtCost_ = bvh_.cost();
}

bool PhysicsWorld::holdsEveryCollider() const {
    std::vector<int> seen(entries_.size(), 0);
    for (std::uint32_t i : loose_) ++seen[i];
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const Watch& w = watch_[i];
        if (!e.collider) {
            if (w.treeSlot >= 0 || w.movingLeaf >= 0 || seen[i]) return false;
            continue;
        }
        if (w.treeSlot >= 0) ++seen[i];
        if (w.movingLeaf >= 0) ++seen[i];
        if (seen[i] != 1) return false;
        // Where it is now, as a fresh look would find it.
        const Bounds b = boundsOf(worldShapeOf(*e.collider));
        const Aabb now{b.min(), b.max()};
        if (!finite(now.lo) || !finite(now.hi)) continue;
        if (const Aabb* box = held(i)) {
            if (!holds(*box, now)) return false;
            if (w.treeSlot >= 0 && !holds(bvh_.leafBox(std::uint32_t(w.treeSlot)), *box)) return false;
            if (w.treeSlot >= 0 && prims_[std::size_t(w.treeSlot)].entry != i) return false;
        }
    }
    return bvh_.valid() && moving_.valid();
}

// ----------------------------------------------------------------------------- queries

// Every primitive the ray may meet within `limit` goes to test(prim); a stale one is worked out
// first. `test` may lower `limit`.
template <class LeafTest>
void PhysicsWorld::walk(const Vec3& o, const Vec3& d, float& limit, LeafTest&& test) {
    auto visit = [&](const Prim& p) {
        if (p.kind == kPrimStale) freshen(p.entry);
        test(p);
    };
    for (std::uint32_t i : loose_) visit(entries_[i].prim);
    const BvhRay br(o, d);
    if (!bvh_.empty()) {
        const Prim* prims = prims_.data();
        bvh_.traverseRay(br, limit, [&](std::uint32_t first, std::uint32_t count) {
            for (std::uint32_t k = 0; k < count; ++k) visit(prims[first + k]);
        });
    }
    moving_.traverseRay(br, limit, [&](std::uint32_t entry) { visit(entries_[entry].prim); });
}

bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
    hit = RaycastHit{};
    const float len = glm::length(ray.direction);
    if (!(len > 0.f) || !std::isfinite(len) || !finite(ray.origin) || !(maxDistance >= 0.f)) return false;
    const Vec3 o = ray.origin;
    const Vec3 d = ray.direction / len;
    sync(false);

    float best = maxDistance;
    std::int64_t found = -1;
    walk(o, d, best, [&](const Prim& p) {
        float t;
        if (!rayPrim(p, o, d, best, t)) return;
        const Entry& e = entries_[p.entry];
        if (!Layers::inMask(e.object->layer, layerMask)) return;
        if (!hitTriggers && e.collider->isTrigger) return;
        best = t;
        found = p.entry;
    });
    if (!misplaced_.empty()) {
        for (std::uint32_t i : misplaced_) place(entries_[i], i);
        misplaced_.clear();
        return raycast(ray, hit, maxDistance, layerMask, hitTriggers);
    }
    if (found < 0) return false;
    const Entry& e = entries_[std::size_t(found)];
    best = std::min(refineDistance(e.shape, o, d, best), maxDistance);
    hit.collider = e.collider;
    hit.distance = best;
    hit.point = o + d * best;
    hit.normal = primNormal(e.prim, o, d, best);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Ray& ray, float maxDistance, int layerMask,
                                                 bool hitTriggers) {
    std::vector<RaycastHit> out;
    const float len = glm::length(ray.direction);
    if (!(len > 0.f) || !std::isfinite(len) || !finite(ray.origin) || !(maxDistance >= 0.f)) return out;
    const Vec3 o = ray.origin;
    const Vec3 d = ray.direction / len;
    sync(false);

    float limit = maxDistance;  // never lowered: every hit counts
    walk(o, d, limit, [&](const Prim& p) {
        float t;
        if (!rayPrim(p, o, d, limit, t)) return;
        const Entry& e = entries_[p.entry];
        if (!Layers::inMask(e.object->layer, layerMask)) return;
        if (!hitTriggers && e.collider->isTrigger) return;
        t = std::min(refineDistance(e.shape, o, d, t), maxDistance);
        RaycastHit h;
        h.collider = e.collider;
        h.distance = t;
        h.point = o + d * t;
        h.normal = primNormal(p, o, d, t);
        out.push_back(h);
    });
    if (!misplaced_.empty()) {
        for (std::uint32_t i : misplaced_) place(entries_[i], i);
        misplaced_.clear();
        return raycastAll(ray, maxDistance, layerMask, hitTriggers);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

// ----------------------------------------------------------------------------- triggers

void PhysicsWorld::step() {
    ++steps_;
    sync(true);

    std::vector<Pair> now;
    for (std::uint32_t i : triggers_) {
        const Entry& e = entries_[i];
        if (!e.collider || !e.collider->isTrigger || e.aabb.isEmpty()) continue;
        auto consider = [&](std::uint32_t j) {
            if (j == i) return;
            const Entry& f = entries_[j];
            if (!f.collider || f.object == e.object) return;
            if (f.collider->isTrigger && j < i) return;  // two triggers: their pair is found once
            if (!f.aabb.overlaps(e.aabb)) return;
            if (!shapesOverlap(e.shape, f.shape)) return;
            Pair p;
            p.lo = std::min(e.serial, f.serial);
            p.hi = std::max(e.serial, f.serial);
            p.a.reset(e.collider);
            p.b.reset(f.collider);
            p.serialA = e.serial;
            p.serialB = f.serial;
            now.push_back(std::move(p));
        };
        bvh_.traverseBox(e.aabb, [&](std::uint32_t first, std::uint32_t count) {
            for (std::uint32_t k = first; k < first + count; ++k) {
                const std::uint32_t j = prims_[k].entry;
                if (entries_[j].collider && watch_[j].treeSlot == std::int32_t(k)) consider(j);
            }
        });
        moving_.traverseBox(e.aabb, [&](std::uint32_t j) { consider(j); });
        for (std::uint32_t j : loose_) consider(j);
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    // Contacts that ended while both colliders still take part are exits; the others (a
    // collider destroyed, deactivated or disabled) just drop out.
    std::vector<Pair> exits, enters;
    std::set_difference(pairs_.begin(), pairs_.end(), now.begin(), now.end(), std::back_inserter(exits));
    std::set_difference(now.begin(), now.end(), pairs_.begin(), pairs_.end(), std::back_inserter(enters));
    pairs_ = std::move(now);

    auto stillThere = [&](const Pair& p) { return inWorld(p.a, p.serialA) && inWorld(p.b, p.serialB); };
    for (const Pair& p : exits) {
        if (!stillThere(p)) continue;
        notify(*p.a.get(), *p.b.get(), false);
        if (stillThere(p)) notify(*p.b.get(), *p.a.get(), false);
    }
    for (const Pair& p : enters) {
        if (!stillThere(p)) continue;
        notify(*p.a.get(), *p.b.get(), true);
        if (stillThere(p)) notify(*p.b.get(), *p.a.get(), true);
    }
}

void PhysicsWorld::notify(Collider& self, Collider& other, bool enter) {
    std::vector<Ref<Component>> targets;
    for (const auto& c : self.gameObject().components()) targets.emplace_back(c.get());
    Ref<Collider> otherRef(&other);
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled() || !otherRef) continue;
        if (enter) engine().safeCall(*c, "onTriggerEnter", [&] { c->onTriggerEnter(other); });
        else engine().safeCall(*c, "onTriggerExit", [&] { c->onTriggerExit(other); });
    }
}

} // namespace tov::physics
