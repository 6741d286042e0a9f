#pragma once
// A flattened bounding-volume hierarchy over axis-aligned boxes. Every node holds the boxes of
// its (up to) four children, so one visit tests all four at once; a child is either another node
// (stored after its parent) or a leaf, a run of primitives in leaf order. Built two-wide with the
// surface-area heuristic, then collapsed to four-wide. A leaf's box can be changed after the
// build (refitLeaf): its ancestors are refitted up to the first one that stays the same, so a
// collider that moves near where the tree was built keeps its place in it.

#include "platform/Math.h"

#include <cstdint>
#include <immintrin.h>
#include <limits>
#include <vector>

namespace tov::physics {

/// Axis-aligned box as minimum and maximum corners; the default one is empty.
struct Aabb {
    Vec3 lo{std::numeric_limits<float>::infinity()};
    Vec3 hi{-std::numeric_limits<float>::infinity()};

    /// Grows to hold `o`.
    void grow(const Aabb& o) {
        lo = glm::min(lo, o.lo);
        hi = glm::max(hi, o.hi);
    }
    /// True when the box holds no point (the default, inverted box).
    bool isEmpty() const { return !(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z); }
    /// Half the surface area (square units); 0 for an empty box.
    float halfArea() const {
        if (isEmpty()) return 0.f;
        Vec3 e = hi - lo;
        return e.x * e.y + e.y * e.z + e.z * e.x;
    }
    /// True when the two boxes share a point (touching counts).
    bool overlaps(const Aabb& o) const {
        return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z &&
               o.lo.z <= hi.z;
    }
};

/// Four children side by side, laid out for 4-wide tests: lo[axis][child], hi[axis][child]. An
/// unused slot has an inverted (empty) box, which no ray or box test ever enters.
struct alignas(64) BvhNode {
    float lo[3][4];
    float hi[3][4];
    std::int32_t child[4];   // internal child: node index; leaf: first primitive; unused: -1
    std::uint32_t count[4];  // 0 for an internal child, else the primitives in the leaf
};
static_assert(sizeof(BvhNode) == 128);

/// A ray prepared for box tests: origin, reciprocal direction (zero components replaced by a
/// huge value of the right sign) and, per axis, which of a node's lo / hi rows it meets first.
struct BvhRay {
    float o[3];
    float inv[3];
    int nearRow[3], farRow[3];  // float offsets into a node: 4 * axis, or 12 + 4 * axis

    /// Prepares the ray (o, d); `d` need not be normalised but must not be zero.
    BvhRay(Vec3 origin, Vec3 d) : o{origin.x, origin.y, origin.z} {
        for (int k = 0; k < 3; ++k) {
            float dk = d[k];
            inv[k] = dk != 0.f ? 1.f / dk : (std::signbit(dk) ? -1e30f : 1e30f);
            bool neg = inv[k] < 0.f;
            nearRow[k] = neg ? 12 + 4 * k : 4 * k;
            farRow[k] = neg ? 4 * k : 12 + 4 * k;
        }
    }
};

class Bvh {
public:
    /// Builds over `bounds` (at least two); `order` receives the primitive indices in leaf order.
    void build(const std::vector<Aabb>& bounds, std::vector<std::uint32_t>& order);
    /// Drops every node (an empty tree visits nothing).
    void clear() {
        nodes_.clear();
        up_.clear();
        leafOf_.clear();
    }
    /// True when there is no tree (fewer than two primitives were given).
    bool empty() const { return nodes_.empty(); }
    /// The nodes, root first; every child node comes after its parent.
    const std::vector<BvhNode>& nodes() const { return nodes_; }

    /// Entry distances of the ray into the four child boxes of `n` (+infinity where it misses
    /// within [0, tMax]); answers the mask of children entered.
    static int enter(const BvhNode& n, const BvhRay& r, const __m128 o[3], const __m128 inv[3], float tMax,
                     float tOut[4]) {
        return enter(&n.lo[0][0], r, o, inv, tMax, tOut);
    }
    /// The same on any four boxes laid out as a node's lo[3][4] and hi[3][4] rows from `base`.
    static int enter(const float* base, const BvhRay& r, const __m128 o[3], const __m128 inv[3], float tMax,
                     float tOut[4]) {
        __m128 tn = _mm_setzero_ps();
        __m128 tf = _mm_set1_ps(tMax);
        for (int k = 0; k < 3; ++k) {
            __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(base + r.nearRow[k]), o[k]), inv[k]);
            __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(base + r.farRow[k]), o[k]), inv[k]);
            tn = _mm_max_ps(tn, a);
            tf = _mm_min_ps(tf, b);
        }
        const __m128 hit = _mm_cmple_ps(tn, tf);
        _mm_storeu_ps(tOut, _mm_or_ps(_mm_and_ps(hit, tn), _mm_andnot_ps(hit, _mm_set1_ps(kInf))));
        return _mm_movemask_ps(hit);
    }

    /// Visits, nearest first, every leaf the ray may reach before `best`; `leaf(first, count)`
    /// may lower `best`, which prunes the rest of the walk.
    template <class LeafFn>
    void traverseRay(const BvhRay& r, float& best, LeafFn&& leaf) const {
        if (nodes_.empty()) return;
        const __m128 o[3] = {_mm_set1_ps(r.o[0]), _mm_set1_ps(r.o[1]), _mm_set1_ps(r.o[2])};
        const __m128 inv[3] = {_mm_set1_ps(r.inv[0]), _mm_set1_ps(r.inv[1]), _mm_set1_ps(r.inv[2])};
        struct Item {
            std::uint32_t node;
            float t;
        };
        Item stack[kStack];
        int sp = 0;
        stack[sp++] = {0u, 0.f};
        while (sp > 0) {
            const Item it = stack[--sp];
            if (it.t > best) continue;
            const BvhNode& n = nodes_[it.node];
            float t[4];
            int mask = enter(n, r, o, inv, best, t);
            if (!mask) continue;
            // The entered children, nearest first (at most four: insertion sort).
            int order[4], m = 0;
            for (int c = 0; c < 4; ++c) {
                if (!(mask & (1 << c))) continue;
                int j = m++;
                while (j > 0 && t[order[j - 1]] > t[c]) {
                    order[j] = order[j - 1];
                    --j;
                }
                order[j] = c;
            }
            // Leaves now, nearest first; inner nodes onto the stack so the nearest comes off first.
            for (int j = 0; j < m; ++j) {
                const int c = order[j];
                if (n.count[c] && t[c] <= best) leaf(std::uint32_t(n.child[c]), n.count[c]);
            }
            for (int j = m; j-- > 0;) {
                const int c = order[j];
                if (!n.count[c] && t[c] <= best) stack[sp++] = {std::uint32_t(n.child[c]), t[c]};
            }
        }
    }

    /// Visits every leaf whose box overlaps `q` with `leaf(first, count)`.
    template <class LeafFn>
    void traverseBox(const Aabb& q, LeafFn&& leaf) const {
        if (nodes_.empty()) return;
        std::uint32_t stack[kStack];
        int sp = 0;
        stack[sp++] = 0;
        while (sp > 0) {
            const BvhNode& n = nodes_[stack[--sp]];
            for (int c = 0; c < 4; ++c) {
                if (n.lo[0][c] > q.hi.x || n.hi[0][c] < q.lo.x || n.lo[1][c] > q.hi.y || n.hi[1][c] < q.lo.y ||
                    n.lo[2][c] > q.hi.z || n.hi[2][c] < q.lo.z)
                    continue;
                if (n.count[c]) leaf(std::uint32_t(n.child[c]), n.count[c]);
                else stack[sp++] = std::uint32_t(n.child[c]);
            }
        }
    }

    /// Deepest path from the root to a leaf (nodes on it).
    int depth() const;

    /// Gives the leaf holding primitive `prim` the union of `boxes[first .. first + count)` over
    /// its primitives (boxes in leaf order) and refits its ancestors, stopping at the first one
    /// whose box stays as it was. Answers the nodes changed.
    int refitLeaf(std::uint32_t prim, const Aabb* boxes);
    /// The box the tree holds for the leaf of primitive `prim`.
    Aabb leafBox(std::uint32_t prim) const;
    /// Surface-area cost of the tree as it is now: every slot's area over the root's, inner
    /// slots weighted as a node visit and leaves as their primitive tests (lower is better).
    float cost() const;
    /// Checks that every inner slot's box is the union of its child's four (for tests).
    bool valid() const;

private:
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    // The walks keep fixed stacks: a node pushes at most four children, and builds stop
    // splitting below kMaxDepth two-wide levels, so this never fills.
    static constexpr int kStack = 256;

    // The two-wide tree of the build, collapsed into the four-wide one afterwards.
    struct Node2 {
        Aabb box[2];
        std::int32_t child[2];
        std::uint32_t count[2];
    };
    struct Built {
        std::int32_t child;
        std::uint32_t count;
        Aabb box;
    };
    Built buildRange(std::uint32_t begin, std::uint32_t end, bool forceNode, int depth);
    std::uint32_t collapse(std::uint32_t node2);

    static constexpr std::uint32_t kNoParent = 0xffffffffu;

    std::vector<BvhNode> nodes_;
    std::vector<std::uint32_t> up_;      // per node: its parent node * 4 + its slot there (root: kNoParent)
    std::vector<std::uint32_t> leafOf_;  // per primitive: the node * 4 + slot of its leaf
    std::vector<Node2> nodes2_;  // during a build
    const std::vector<Aabb>* bounds_ = nullptr;  // during a build
    std::vector<std::uint32_t>* order_ = nullptr;
    std::vector<Vec3> centroids_;
};

} // namespace tov::physics
