#include "platform/physics/PhysicsWorld.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

#include <algorithm>
#include <iterator>

namespace tov::physics {

namespace {

// New colliders are tested one by one until the next step; past this many the still tree is
// rebuilt at once.
constexpr std::size_t kMaxLoose = 16;
// Every this many steps the world looks at the moving tree: its cost, and who stood still.
constexpr std::uint64_t kTidySteps = 64;
// A moving tree whose surface-area cost has grown this much since its last build is built anew.
constexpr float kMaxMovingCost = 1.5f;
// A collider that has not moved for this many steps may go back to the still tree.
constexpr std::uint64_t kSettleSteps = 100;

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

bool sameKey(const Collider& c, const float key[7]) {
    float now[7];
    fillKey(c, now);
    for (int i = 0; i < 7; ++i)
        if (now[i] != key[i]) return false;
    return true;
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
    e.nextOnTransform = watched->sinkTag;
    watched->sinkTag = std::int32_t(index);
    loose_.push_back(index);
    ++live_;
    c.world_ = this;
    c.slot_ = index;
    c.serial_ = e.serial;
}

void PhysicsWorld::remove(Collider& c) {
    if (c.world_ != this) return;
    const std::uint32_t index = c.slot_;
    Entry& e = entries_[index];
    if (e.treeSlot >= 0) {
        prims_[std::size_t(e.treeSlot)].kind = kPrimDead;
        ++deadInTree_;
    } else if (e.movingLeaf >= 0) {
        moving_.remove(e.movingLeaf);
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
    while (*link >= 0 && *link != std::int32_t(index)) link = &entries_[std::size_t(*link)].nextOnTransform;
    if (*link == std::int32_t(index)) *link = e.nextOnTransform;
    if (watched->sinkTag < 0) watched->setChangeSink(nullptr);
    e = Entry{};
    watch_[index] = Watch{};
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
    const bool sameFields = w.collider == e.collider && sameKey(*e.collider, w.key);
    w.transform = e.transform;
    w.collider = e.collider;
    w.version = version;
    fillKey(*e.collider, w.key);
    const Mat4& m = e.transform->localToWorldMatrix();
    const glm::mat3 linear(m);
    Bounds b;
    if (sameFields && e.collider->kind() == ColliderKind::Box && !e.aabb.isEmpty() && linear == e.linear) {
        // Only carried along (the usual move): the half-edges and the map to the unit cube stay
        // as they were; the centre is worked out as worldShapeOf does it.
        const auto& box = static_cast<const BoxCollider&>(*e.collider);
        e.shape.center = DVec3(glm::dmat4(m) * glm::dvec4(DVec3(box.center), 1.0));
        for (int k = 0; k < 3; ++k) e.prim.c[k] = float(e.shape.center[k]);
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
}

namespace {
// The leaf of a collider that moves holds its box grown by this margin: moving a little keeps it
// inside its leaf, so a walker that steps and then looks ahead (every follower on every physics
// step) changes only its primitive, not the tree. Colliders that stand still keep tight leaves.
// Queries stay exact: the shape test decides, the leaf box only culls.
constexpr float kLeafMargin = 1.0f;

Aabb fattened(const Aabb& b) { return Aabb{b.lo - Vec3(kLeafMargin), b.hi + Vec3(kLeafMargin)}; }

bool holds(const Aabb& outer, const Aabb& inner) {
    return outer.lo.x <= inner.lo.x && outer.lo.y <= inner.lo.y && outer.lo.z <= inner.lo.z &&
           outer.hi.x >= inner.hi.x && outer.hi.y >= inner.hi.y && outer.hi.z >= inner.hi.z;
}
} // namespace

bool PhysicsWorld::place(Entry& e, std::uint32_t index) {
    e.movedAtStep = steps_;
    if (e.treeSlot >= 0) {
        // Out of the still tree: its slot there turns dead (that tree's boxes only cull).
        prims_[std::size_t(e.treeSlot)].kind = kPrimDead;
        e.treeSlot = -1;
        ++deadInTree_;
        if (e.aabb.isEmpty()) loose_.push_back(index);
        else e.movingLeaf = moving_.insert(fattened(e.aabb), index);
        return true;
    }
    if (e.movingLeaf < 0) return false;  // in the short list: tested from its entry
    if (e.aabb.isEmpty()) {
        moving_.remove(e.movingLeaf);
        e.movingLeaf = -1;
        loose_.push_back(index);
        return true;
    }
    if (holds(moving_.box(e.movingLeaf), e.aabb)) return false;
    moving_.move(e.movingLeaf, fattened(e.aabb));
    ++stats_.reinserts;
    return true;
}

void PhysicsWorld::sync(bool full) {
    bool rebuild = wantRebuild_ || loose_.size() > kMaxLoose;

    // Colliders added since the last step are often still being set up (size or radius assigned
    // right after adding): those few are checked every time, fields included.
    for (std::uint32_t i : loose_) {
        Entry& e = entries_[i];
        const std::uint64_t v = watch_[i].transform->worldVersion();
        if (v != watch_[i].version || !sameKey(*e.collider, watch_[i].key)) refresh(e, i, v);
    }
    bool treeChanged = false;
    if (full || rebuild) {
        // A step (or a rebuild): look at every collider, fields included.
        // The pass reads only the packed watch list, the transforms and the colliders; an
        // entry itself only when its collider has changed.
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
            if (v == w.version && sameKey(*w.collider, w.key)) continue;
            refresh(entries_[i], i, v);
            treeChanged |= place(entries_[i], i);
        }
    } else if (!moved_.empty()) {
        // Between steps only the colliders whose transforms reported a change are looked at.
        std::vector<Transform*>& moved = movedScratch_;
        moved.clear();
        moved.swap(moved_);
        for (Transform* t : moved) {
            t->inSink = false;
            const std::uint64_t v = t->worldVersion();
            for (std::int32_t i = t->sinkTag; i >= 0; i = entries_[std::size_t(i)].nextOnTransform) {
                const auto k = std::uint32_t(i);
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
        if (!rebuild && steps_ % kTidySteps == 0 && !moving_.empty()) {
            // Colliders that have stood still for a while belong in the still tree.
            std::size_t settled = 0;
            for (const Entry& e : entries_)
                if (e.movingLeaf >= 0 && steps_ - e.movedAtStep > kSettleSteps) ++settled;
            rebuild = settled > 0 && settled * 8 >= std::size_t(treeSize());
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
                if (e.aabb.isEmpty()) loose_[kept++] = i;
                else e.movingLeaf = moving_.insert(e.aabb, i);
            }
            loose_.resize(kept);
        }
    }
    if (rebuild) rebuildTree();
}

void PhysicsWorld::rebuildTree() {
    wantRebuild_ = false;
    ++stats_.rebuilds;
    std::vector<std::uint32_t> liveIdx;
    liveIdx.reserve(live_);
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.collider) continue;
        if (e.movingLeaf >= 0) {
            if (steps_ - e.movedAtStep <= kSettleSteps) continue;  // still on the move
            moving_.remove(e.movingLeaf);
            e.movingLeaf = -1;
        }
        liveIdx.push_back(i);
    }
    prims_.clear();
    deadInTree_ = 0;
    loose_.clear();
    if (liveIdx.size() < 2) {
        bvh_.clear();
        for (std::uint32_t i : liveIdx) {
            entries_[i].treeSlot = -1;
            loose_.push_back(i);
        }
        return;
    }
    std::vector<Aabb> bounds(liveIdx.size());
    for (std::size_t k = 0; k < liveIdx.size(); ++k) {
        const Entry& e = entries_[liveIdx[k]];
        // An unusable shape still gets a spot in the tree; its primitive is dead.
        if (e.aabb.isEmpty()) {
            Vec3 c(e.shape.center);
            bounds[k] = finite(c) ? Aabb{c, c} : Aabb{Vec3(0.f), Vec3(0.f)};
        } else {
            bounds[k] = e.aabb;
        }
    }
    std::vector<std::uint32_t> order;
    bvh_.build(bounds, order);
    prims_.resize(order.size());
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        const std::uint32_t idx = liveIdx[order[slot]];
        Entry& e = entries_[idx];
        e.treeSlot = static_cast<std::int32_t>(slot);
        prims_[slot] = e.prim;
    }
}

// ----------------------------------------------------------------------------- queries

bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
    hit = RaycastHit{};
    const float len = glm::length(ray.direction);
    if (!(len > 0.f) || !std::isfinite(len) || !finite(ray.origin) || !(maxDistance >= 0.f)) return false;
    const Vec3 o = ray.origin;
    const Vec3 d = ray.direction / len;
    sync(false);

    float best = maxDistance;
    std::int64_t found = -1;
    auto test = [&](const Prim& p) {
        float t;
        if (!rayPrim(p, o, d, best, t)) return;
        const Entry& e = entries_[p.entry];
        if (!Layers::inMask(e.object->layer, layerMask)) return;
        if (!hitTriggers && e.collider->isTrigger) return;
        best = t;
        found = p.entry;
    };
    for (std::uint32_t i : loose_) test(entries_[i].prim);
    const BvhRay br(o, d);
    if (!bvh_.empty()) {
        const Prim* prims = prims_.data();
        bvh_.traverseRay(br, best, [&](std::uint32_t first, std::uint32_t count) {
            for (std::uint32_t k = 0; k < count; ++k) test(prims[first + k]);
        });
    }
    moving_.traverseRay(br, best, [&](std::uint32_t entry) { test(entries_[entry].prim); });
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
    auto test = [&](const Prim& p) {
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
    };
    for (std::uint32_t i : loose_) test(entries_[i].prim);
    const BvhRay br(o, d);
    if (!bvh_.empty()) {
        bvh_.traverseRay(br, limit, [&](std::uint32_t first, std::uint32_t count) {
            for (std::uint32_t k = 0; k < count; ++k) test(prims_[first + k]);
        });
    }
    moving_.traverseRay(br, limit, [&](std::uint32_t entry) { test(entries_[entry].prim); });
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
                if (entries_[j].collider && entries_[j].treeSlot == std::int32_t(k)) consider(j);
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
