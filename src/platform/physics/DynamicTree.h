#pragma once
// A binary tree over boxes that come, go and move one at a time. Inserting walks down to the
// sibling that grows the surface area least; removing lifts the sibling into the parent's place;
// either way only the ancestors of that leaf are refitted (stopping where a box and height stay as
// they were), and a rotation wherever one side of a node has grown two levels taller than the
// other keeps the tree about as deep as a balanced one.
// The physics world keeps its moving colliders here, with leaf boxes fattened by a margin so that
// small moves change nothing at all.
//
//   DynamicTree tree;
//   auto leaf = tree.insert(box, entry);   // payload: what the leaf stands for
//   tree.move(leaf, newBox);                // the same leaf at its new place
//   tree.remove(leaf);

#include "platform/physics/Bvh.h"

#include <algorithm>
#include <cstdint>
#include <immintrin.h>
#include <vector>

namespace tov::physics {

class DynamicTree {
public:
    static constexpr std::int32_t kNull = -1;

    /// Adds a leaf for `box` (not empty) standing for `payload`; answers its id, stable until removed.
    std::int32_t insert(const Aabb& box, std::uint32_t payload);
    /// Takes a leaf out; its id may be given to a later leaf.
    void remove(std::int32_t leaf);
    /// Gives a leaf a new box: out of the tree and back in where it fits now (same id).
    void move(std::int32_t leaf, const Aabb& box);
    /// The box a leaf was given.
    const Aabb& box(std::int32_t leaf) const { return nodes_[std::size_t(leaf)].box; }
    /// Leaves in the tree.
    int leafCount() const { return leaves_; }
    bool empty() const { return root_ == kNull; }
    /// Levels below the root (0 for a single leaf, -1 for an empty tree).
    int height() const { return root_ == kNull ? -1 : nodes_[std::size_t(root_)].height; }
    /// Surface-area cost of the tree: the inner nodes' areas over the root's (lower is better;
    /// a well-built tree of n leaves is near 2 log4 n).
    float cost() const;
    /// Builds the inner nodes anew, top down by the median of the leaf centres along the widest
    /// axis; leaf ids stay as they were.
    void rebuild();
    /// Checks parents, heights, that every box is its children's union and that every node's
    /// copies of the level below are current (for tests).
    bool valid() const;

    /// Visits, nearest first, every leaf whose box the ray enters before `best`;
    /// `leaf(payload)` may lower `best`, which prunes the rest of the walk.
    template <class LeafFn>
    void traverseRay(const BvhRay& r, float& best, LeafFn&& leaf) const {
        if (root_ == kNull) return;
        const Node& top = nodes_[std::size_t(root_)];
        float t;
        if (!enter(top.box, r, best, t)) return;
        if (top.height == 0) {
            leaf(top.payload);
            return;
        }
        const __m128 o[3] = {_mm_set1_ps(r.o[0]), _mm_set1_ps(r.o[1]), _mm_set1_ps(r.o[2])};
        const __m128 inv[3] = {_mm_set1_ps(r.inv[0]), _mm_set1_ps(r.inv[1]), _mm_set1_ps(r.inv[2])};
        struct Item {
            std::int32_t node;
            float t;
        };
        Item stack[kStack];
        int sp = 0;
        stack[sp++] = {root_, t};
        while (sp > 0) {
            const Item it = stack[--sp];
            if (it.t > best) continue;
            const Node& n = nodes_[std::size_t(it.node)];
            float tc[4];
            const int mask = Bvh::enter(&n.lo[0][0], r, o, inv, best, tc);
            if (!mask) continue;
            // The entered slots, nearest first (at most four: insertion sort).
            int order[4], m = 0;
            for (int c = 0; c < 4; ++c) {
                if (!(mask & (1 << c))) continue;
                int j = m++;
                while (j > 0 && tc[order[j - 1]] > tc[c]) {
                    order[j] = order[j - 1];
                    --j;
                }
                order[j] = c;
            }
            // Leaves now, nearest first; inner nodes onto the stack so the nearest comes off first.
            for (int j = 0; j < m; ++j) {
                const int c = order[j];
                if (n.slotPayload[c] != kInner && tc[c] <= best) leaf(n.slotPayload[c]);
            }
            for (int j = m; j-- > 0;) {
                const int c = order[j];
                if (n.slotPayload[c] == kInner && tc[c] <= best) stack[sp++] = {n.slot[c], tc[c]};
            }
        }
    }

    /// Visits the payload of every leaf whose box overlaps `q`.
    template <class LeafFn>
    void traverseBox(const Aabb& q, LeafFn&& leaf) const {
        if (root_ == kNull) return;
        std::int32_t stack[kStack];
        int sp = 0;
        stack[sp++] = root_;
        while (sp > 0) {
            const Node& n = nodes_[std::size_t(stack[--sp])];
            if (!n.box.overlaps(q)) continue;
            if (n.height == 0) {
                leaf(n.payload);
            } else {
                stack[sp++] = n.child[0];
                stack[sp++] = n.child[1];
            }
        }
    }

private:
    // A visit pops one item and pushes at most four from two levels down, so a walk holds at most
    // 1.5 items per level; a tree deeper than kMaxHeight is rebuilt (a build is under 33 deep).
    static constexpr int kStack = 192;
    static constexpr int kMaxHeight = 100;

    static constexpr std::uint32_t kInner = 0xffffffffu;

    // An inner node keeps, for the walks, copies of what lies two levels below it: the children
    // of each inner child, or a leaf child itself, as four slots laid out like a BvhNode (unused
    // slots hold empty boxes). A ray walk so steps two levels at a time and never reads a leaf.
    struct alignas(64) Node {
        float lo[3][4];
        float hi[3][4];
        std::int32_t slot[4];              // the node in each slot, kNull when unused
        std::uint32_t slotPayload[4];      // a leaf slot's payload, else kInner
        Aabb box;
        std::int32_t parent = kNull;
        std::int32_t child[2] = {kNull, kNull};  // both kNull for a leaf
        std::int32_t height = 0;                 // 0 for a leaf; -1 for a free node
        std::uint32_t payload = 0;               // leaf: what it stands for; free: next free node
    };
    static_assert(sizeof(Node) == 192);

    void copyView(std::int32_t node);

    /// Entry distance of the ray into `b` within [0, tMax] (same float test as the four-wide tree).
    static bool enter(const Aabb& b, const BvhRay& r, float tMax, float& tOut) {
        float tn = 0.f, tf = tMax;
        for (int k = 0; k < 3; ++k) {
            const float a = (b.lo[k] - r.o[k]) * r.inv[k];
            const float c = (b.hi[k] - r.o[k]) * r.inv[k];
            tn = std::max(tn, std::min(a, c));
            tf = std::min(tf, std::max(a, c));
        }
        tOut = tn;
        return tn <= tf;
    }

    std::int32_t allocate();
    void release(std::int32_t node);
    void insertLeaf(std::int32_t leaf);
    void removeLeaf(std::int32_t leaf);
    std::int32_t balance(std::int32_t a);
    void refitUp(std::int32_t node, bool stopWhenUnchanged);
    std::int32_t buildRange(std::int32_t* first, std::int32_t* last);

    std::vector<Node> nodes_;
    std::int32_t root_ = kNull;
    std::int32_t free_ = kNull;
    int leaves_ = 0;
};

} // namespace tov::physics
