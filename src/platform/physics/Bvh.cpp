/*
 * Turns a list of boxes into a four-wide tree in two passes, then keeps that tree's boxes current
 * as leaves move. buildRange splits recursively and permutes the caller's order array in place, so
 * a leaf is just a run of it; collapse then merges the temporary two-wide nodes into the final
 * ones and records the parent and leaf links. Refitting climbs those links and changes boxes only,
 * never the shape or the order. Primitive numbers after the build are therefore positions in leaf
 * order, not indices into the original bounds.
 */
#include "platform/physics/Bvh.h"

#include <algorithm>
#include <numeric>

namespace tov::physics {

namespace {
constexpr int kBins = 16;
constexpr std::uint32_t kMaxLeaf = 4;
// Two-wide nodes exist only at depths 0 to 59, and collapsing never deepens the tree. A visit pops
// one entry and pushes at most four, so a walk holds at most 1 + 60 * 3 = 181 entries, within
// kStack.
constexpr int kMaxDepth = 60;       // the walks keep a fixed stack; deeper ranges become leaves
constexpr float kNodeCost = 1.0f;   // relative cost of one node visit (two box tests)
constexpr float kPrimCost = 1.2f;   // relative cost of one primitive test

void store(BvhNode& n, int c, const Aabb& b) {
    for (int k = 0; k < 3; ++k) {
        n.lo[k][c] = b.lo[k];
        n.hi[k][c] = b.hi[k];
    }
}

} // namespace

// With fewer than two boxes the order is still filled in but no node is made, so the caller has to
// test the lone primitive itself. bounds_ and order_ borrow the arguments only while buildRange
// runs.
void Bvh::build(const std::vector<Aabb>& bounds, std::vector<std::uint32_t>& order) {
    clear();
    const auto n = static_cast<std::uint32_t>(bounds.size());
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    if (n < 2) return;
    centroids_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) centroids_[i] = (bounds[i].lo + bounds[i].hi) * 0.5f;
    bounds_ = &bounds;
    order_ = &order;
    nodes2_.clear();
    nodes2_.reserve(n);
    buildRange(0, n, true, 0);
    bounds_ = nullptr;
    order_ = nullptr;
    nodes_.reserve(nodes2_.size() / 2 + 1);
    up_.reserve(nodes2_.size() / 2 + 1);
    leafOf_.assign(n, kNoParent);
    collapse(0);
    up_[0] = kNoParent;
    nodes2_.clear();
}

// Answers either a leaf (count above 0, child = first position in the order) or an inner node
// (count 0, child = index in nodes2_). forceNode is set for the root alone, so that even two
// primitives get a node to hold them.
Bvh::Built Bvh::buildRange(std::uint32_t begin, std::uint32_t end, bool forceNode, int depth) {
    auto& order = *order_;
    const auto& bounds = *bounds_;
    const std::uint32_t count = end - begin;
    Aabb box, cbox;
    for (std::uint32_t i = begin; i < end; ++i) {
        box.grow(bounds[order[i]]);
        Vec3 c = centroids_[order[i]];
        cbox.grow(Aabb{c, c});
    }

    std::uint32_t mid = begin;
    bool split = false;
    if (count > 1 && depth < kMaxDepth) {
        // Binned surface-area heuristic over the three axes.
        const float leafCost = kPrimCost * float(count);
        // Infinity makes any finite split acceptable where a leaf is not wanted. Otherwise a split
        // must beat the leaf: two primitives cost 2.4 as a leaf, and if split into boxes of 0.2 of
        // the parent's area each, 1 + 1.2 * 0.4 = 1.48, so they are split.
        float bestCost = forceNode || count > kMaxLeaf ? std::numeric_limits<float>::infinity() : leafCost;
        int bestAxis = -1, bestBin = 0;
        const float parentArea = std::max(box.halfArea(), 1e-30f);
        for (int axis = 0; axis < 3; ++axis) {
            const float lo = cbox.lo[axis], hi = cbox.hi[axis];
            // Without spread on this axis the scale below would divide by zero.
            if (!(hi > lo)) continue;
            const float scale = float(kBins) / (hi - lo);
            Aabb binBox[kBins];
            std::uint32_t binCount[kBins] = {};
            for (std::uint32_t i = begin; i < end; ++i) {
                // The highest centroid lands on bin 16 and is clamped into the last one. With lo 0
                // and hi 8 the scale is 2: centroid 3 goes to bin 6, centroid 8 to 16 and so to
                // 15.
                int b = std::min(kBins - 1, int((centroids_[order[i]][axis] - lo) * scale));
                binBox[b].grow(bounds[order[i]]);
                ++binCount[b];
            }
            float rightArea[kBins];
            std::uint32_t rightCount[kBins];
            Aabb acc;
            std::uint32_t accN = 0;
            // Sweeps from the right so that entry b covers bins b to 15; the left sweep below can
            // then price a cut after bin b using entry b + 1.
            for (int b = kBins - 1; b > 0; --b) {
                acc.grow(binBox[b]);
                accN += binCount[b];
                rightArea[b] = acc.halfArea();
                rightCount[b] = accN;
            }
            acc = Aabb{};
            accN = 0;
            for (int b = 0; b < kBins - 1; ++b) {
                acc.grow(binBox[b]);
                accN += binCount[b];
                // A cut with an empty side would leave the range undivided for the recursion.
                if (accN == 0 || rightCount[b + 1] == 0) continue;
                float c = kNodeCost + kPrimCost * (acc.halfArea() * float(accN) +
                                                   rightArea[b + 1] * float(rightCount[b + 1])) / parentArea;
                if (c < bestCost) {
                    bestCost = c;
                    bestAxis = axis;
                    bestBin = b;
                }
            }
        }
        if (bestAxis >= 0) {
            const float lo = cbox.lo[bestAxis];
            const float scale = float(kBins) / (cbox.hi[bestAxis] - lo);
            auto it = std::partition(order.begin() + begin, order.begin() + end, [&](std::uint32_t p) {
                // Must stay the same expression as in the binning above, or primitives could fall
                // on the other side of the cut than the one that was priced.
                return std::min(kBins - 1, int((centroids_[p][bestAxis] - lo) * scale)) <= bestBin;
            });
            mid = std::uint32_t(it - order.begin());
            split = mid > begin && mid < end;
        } else if (forceNode || count > kMaxLeaf) {
            // Every centroid in one spot: halve the range as it is.
            mid = begin + count / 2;
            split = true;
        }
    }
    if (!split && forceNode && count > 1) {
        mid = begin + count / 2;
        split = true;
    }
    if (!split) return {std::int32_t(begin), count, box};

    // The slot is taken before the recursion so that a parent precedes its children. Only the
    // index is kept across the calls, because they append to nodes2_.
    const auto index = std::uint32_t(nodes2_.size());
    nodes2_.emplace_back();
    Built left = buildRange(begin, mid, false, depth + 1);
    Built right = buildRange(mid, end, false, depth + 1);
    Node2& node = nodes2_[index];
    node.box[0] = left.box, node.child[0] = left.child, node.count[0] = left.count;
    node.box[1] = right.box, node.child[1] = right.child, node.count[1] = right.count;
    return {std::int32_t(index), 0, box};
}

// Each final node absorbs up to three two-wide ones: itself and two opened children. Opening a
// child replaces its slot with its two children, a net gain of one slot.
std::uint32_t Bvh::collapse(std::uint32_t i2) {
    struct Slot {
        Aabb box;
        std::int32_t child;
        std::uint32_t count;
    };
    Slot slots[4];
    int n = 2;
    for (int c = 0; c < 2; ++c) slots[c] = {nodes2_[i2].box[c], nodes2_[i2].child[c], nodes2_[i2].count[c]};
    // Pull grandchildren up: always open the largest inner child, until four slots are used.
    while (n < 4) {
        int open = -1;
        // Starts below zero so that an inner child with a flat box of area 0 can still be opened.
        float area = -1.f;
        for (int j = 0; j < n; ++j)
            if (!slots[j].count && slots[j].box.halfArea() > area) open = j, area = slots[j].box.halfArea();
        if (open < 0) break;
        const Node2& inner = nodes2_[std::uint32_t(slots[open].child)];
        slots[n++] = {inner.box[1], inner.child[1], inner.count[1]};
        slots[open] = {inner.box[0], inner.child[0], inner.count[0]};
    }
    const auto index = std::uint32_t(nodes_.size());
    nodes_.emplace_back();
    up_.push_back(kNoParent);
    std::int32_t child[4];
    for (int j = 0; j < n; ++j) {
        // Packs node and slot into one number: node 5, slot 2 gives 22, and 22 >> 2 = 5, 22 & 3 =
        // 2 unpack it.
        const std::uint32_t ref = index * 4 + std::uint32_t(j);
        if (slots[j].count) {
            child[j] = slots[j].child;
            for (std::uint32_t p = 0; p < slots[j].count; ++p) leafOf_[std::uint32_t(child[j]) + p] = ref;
        } else {
            child[j] = std::int32_t(collapse(std::uint32_t(slots[j].child)));
            up_[std::uint32_t(child[j])] = ref;
        }
    }
    // Fetched only now, since the recursive calls grow nodes_ and may move it.
    BvhNode& node = nodes_[index];
    for (int j = 0; j < 4; ++j) {
        if (j < n) {
            store(node, j, slots[j].box);
            node.child[j] = child[j];
            node.count[j] = slots[j].count;
        } else {
            // The inverted box is neutral in unionOf, so unused slots need no special case there.
            store(node, j, Aabb{});
            node.child[j] = -1;
            node.count[j] = 0;
        }
    }
    return index;
}

namespace {
// The union of a node's four slot boxes.
Aabb unionOf(const BvhNode& n) {
    Aabb b;
    for (int k = 0; k < 3; ++k) {
        // The first shuffle pairs neighbouring lanes, the second the two halves, which leaves the
        // result in lane 0: 3, 1, 4, 2 becomes 1, 1, 2, 2 and then 1 throughout. The aligned loads
        // rely on BvhNode's alignment.
        const __m128 lo = _mm_load_ps(n.lo[k]), hi = _mm_load_ps(n.hi[k]);
        __m128 mn = _mm_min_ps(lo, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 3, 0, 1)));
        mn = _mm_min_ps(mn, _mm_shuffle_ps(mn, mn, _MM_SHUFFLE(1, 0, 3, 2)));
        __m128 mx = _mm_max_ps(hi, _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(2, 3, 0, 1)));
        mx = _mm_max_ps(mx, _mm_shuffle_ps(mx, mx, _MM_SHUFFLE(1, 0, 3, 2)));
        b.lo[k] = _mm_cvtss_f32(mn);
        b.hi[k] = _mm_cvtss_f32(mx);
    }
    return b;
}

bool sameSlot(const BvhNode& n, int c, const Aabb& b) {
    // Exact comparison works because minimum and maximum pick one of their inputs without
    // rounding.
    return n.lo[0][c] == b.lo.x && n.lo[1][c] == b.lo.y && n.lo[2][c] == b.lo.z && n.hi[0][c] == b.hi.x &&
           n.hi[1][c] == b.hi.y && n.hi[2][c] == b.hi.z;
}

Aabb slotBox(const BvhNode& n, int c) {
    return Aabb{Vec3(n.lo[0][c], n.lo[1][c], n.lo[2][c]), Vec3(n.hi[0][c], n.hi[1][c], n.hi[2][c])};
}
} // namespace

// `prim` and `boxes` both use leaf order. The whole leaf is united again, so its box can shrink as
// well as grow.
int Bvh::refitLeaf(std::uint32_t prim, const Aabb* boxes) {
    std::uint32_t ref = leafOf_[prim];
    const BvhNode& leafNode = nodes_[ref >> 2];
    const std::uint32_t first = std::uint32_t(leafNode.child[ref & 3]);
    Aabb box;
    for (std::uint32_t p = first; p < first + leafNode.count[ref & 3]; ++p) box.grow(boxes[p]);
    int changed = 0;
    while (ref != kNoParent) {
        BvhNode& n = nodes_[ref >> 2];
        const int c = int(ref & 3);
        // An unchanged slot means every ancestor's union is unchanged too. A leaf that grows but
        // stays within its node's old union answers 1 and stops at the parent.
        if (sameSlot(n, c, box)) break;
        store(n, c, box);
        ++changed;
        box = unionOf(n);
        ref = up_[ref >> 2];
    }
    return changed;
}

Aabb Bvh::leafBox(std::uint32_t prim) const {
    const std::uint32_t ref = leafOf_[prim];
    return slotBox(nodes_[ref >> 2], int(ref & 3));
}

float Bvh::cost() const {
    if (nodes_.empty()) return 0.f;
    double sum = 0.0;
    // A root with two leaves of two primitives, each half the root's area, costs 2 * (0.5 * 1.2 *
    // 2) = 2.4; the visit to the root itself is not counted.
    for (const BvhNode& n : nodes_)
        for (int c = 0; c < 4; ++c) {
            if (n.child[c] < 0) continue;
            const double area = slotBox(n, c).halfArea();
            sum += n.count[c] ? area * kPrimCost * n.count[c] : area * kNodeCost;
        }
    return float(sum / std::max(double(unionOf(nodes_[0]).halfArea()), 1e-30));
}

bool Bvh::valid() const {
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        const BvhNode& n = nodes_[i];
        for (int c = 0; c < 4; ++c) {
            // Leaf slots are passed over, as the tree does not keep the primitives' boxes to
            // compare with.
            if (n.child[c] < 0 || n.count[c]) continue;
            const auto child = std::uint32_t(n.child[c]);
            if (up_[child] != i * 4 + std::uint32_t(c)) return false;
            if (!sameSlot(n, c, unionOf(nodes_[child]))) return false;
        }
    }
    return true;
}

int Bvh::depth() const {
    if (nodes_.empty()) return 0;
    int deepest = 0;
    std::vector<std::pair<std::uint32_t, int>> stack{{0u, 1}};
    while (!stack.empty()) {
        auto [i, d] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, d);
        for (int c = 0; c < 4; ++c)
            if (nodes_[i].child[c] >= 0 && !nodes_[i].count[c]) stack.push_back({std::uint32_t(nodes_[i].child[c]), d + 1});
    }
    return deepest;
}

} // namespace tov::physics
