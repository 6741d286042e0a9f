/*
 * Keeps the nodes of a binary box tree in one array, linked by index, with released nodes chained
 * through their payload for reuse. Inserting and removing a leaf relink the few nodes around it,
 * then refitUp climbs towards the root, where balance may rotate and copyView refreshes the copies
 * that ray walks read. The climb runs bottom up because a node's box, height and view come from
 * the nodes below it. A reference into nodes_ must not be held across allocate, which may move the
 * array.
 */
#include "platform/physics/DynamicTree.h"

#include <algorithm>

namespace tov::physics {

namespace {
Aabb merged(const Aabb& a, const Aabb& b) {
    Aabb m = a;
    m.grow(b);
    return m;
}

bool same(const Aabb& a, const Aabb& b) { return a.lo == b.lo && a.hi == b.hi; }
} // namespace

// ----------------------------------------------------------------------------- nodes

std::int32_t DynamicTree::allocate() {
    if (free_ == kNull) {
        nodes_.emplace_back();
        return std::int32_t(nodes_.size() - 1);
    }
    const std::int32_t n = free_;
    // The next link must be read before the reset below wipes it. The end of the chain, -1, is
    // stored as 0xffffffff and converts back to kNull.
    free_ = std::int32_t(nodes_[std::size_t(n)].payload);
    nodes_[std::size_t(n)] = Node{};
    return n;
}

void DynamicTree::release(std::int32_t n) {
    Node& node = nodes_[std::size_t(n)];
    node.height = -1;
    node.parent = kNull;
    node.child[0] = node.child[1] = kNull;
    node.payload = std::uint32_t(free_);
    free_ = n;
}

// Refreshes an inner node's view of the level below its children (after it changed there).
void DynamicTree::copyView(std::int32_t node) {
    // Reads both children and their children, so those links, boxes and heights must be final
    // first. With a leaf A and an inner node holding B and C, the slots become A, B, C and one
    // unused.
    Node& n = nodes_[std::size_t(node)];
    int used = 0;
    auto put = [&](std::int32_t i) {
        const Node& x = nodes_[std::size_t(i)];
        for (int k = 0; k < 3; ++k) {
            n.lo[k][used] = x.box.lo[k];
            n.hi[k][used] = x.box.hi[k];
        }
        n.slot[used] = i;
        // A ray walk tells leaves from inner nodes by this value alone, so a leaf's payload must
        // not be 0xffffffff.
        n.slotPayload[used] = x.height == 0 ? x.payload : kInner;
        ++used;
    };
    for (int c = 0; c < 2; ++c) {
        const Node& ch = nodes_[std::size_t(n.child[c])];
        if (ch.height == 0) {
            put(n.child[c]);
        } else {
            put(ch.child[0]);
            put(ch.child[1]);
        }
    }
    const Aabb none;
    for (; used < 4; ++used) {
        for (int k = 0; k < 3; ++k) {
            n.lo[k][used] = none.lo[k];
            n.hi[k][used] = none.hi[k];
        }
        n.slot[used] = kNull;
        n.slotPayload[used] = kInner;
    }
}

// ----------------------------------------------------------------------------- leaves

std::int32_t DynamicTree::insert(const Aabb& box, std::uint32_t payload) {
    const std::int32_t leaf = allocate();
    Node& n = nodes_[std::size_t(leaf)];
    n.box = box;
    n.payload = payload;
    n.height = 0;
    insertLeaf(leaf);
    ++leaves_;
    return leaf;
}

void DynamicTree::remove(std::int32_t leaf) {
    // Unlinking needs the leaf's parent, which release clears. `leaf` must be the id of a leaf
    // still in the tree.
    removeLeaf(leaf);
    release(leaf);
    --leaves_;
}

// The leaf is unlinked but not released in between, so its id and payload survive and leaves_
// stays right. The new box must be stored before insertLeaf, which reads it from the node.
void DynamicTree::move(std::int32_t leaf, const Aabb& box) {
    removeLeaf(leaf);
    nodes_[std::size_t(leaf)].box = box;
    insertLeaf(leaf);
}

void DynamicTree::insertLeaf(std::int32_t leaf) {
    if (root_ == kNull) {
        root_ = leaf;
        nodes_[std::size_t(leaf)].parent = kNull;
        return;
    }
    // Walk down to the sibling that makes the tree's surface area grow least: a new parent above
    // `index` costs its whole box, going further down costs every box on the way that grows.
    const Aabb box = nodes_[std::size_t(leaf)].box;
    std::int32_t index = root_;
    while (nodes_[std::size_t(index)].height > 0) {
        const Node& n = nodes_[std::size_t(index)];
        const float area = n.box.halfArea();
        const float combined = merged(n.box, box).halfArea();
        // Say the node's half area is 10 and would be 12 with the new box: `here` is 24 and
        // `inherited` 4. A leaf child growing to 8 costs 8 + 4 = 12, an inner child growing from 6
        // to 9 costs 3 + 4 = 7, so the walk goes on into the inner child.
        const float here = 2.f * combined;
        const float inherited = 2.f * (combined - area);
        float down[2];
        for (int c = 0; c < 2; ++c) {
            const Node& ch = nodes_[std::size_t(n.child[c])];
            const float grown = merged(ch.box, box).halfArea();
            down[c] = (ch.height == 0 ? grown : grown - ch.box.halfArea()) + inherited;
        }
        if (here < down[0] && here < down[1]) break;
        index = down[0] < down[1] ? n.child[0] : n.child[1];
    }

    const std::int32_t sibling = index;
    const std::int32_t oldParent = nodes_[std::size_t(sibling)].parent;
    const std::int32_t parent = allocate();
    Node& p = nodes_[std::size_t(parent)];
    p.parent = oldParent;
    p.box = merged(box, nodes_[std::size_t(sibling)].box);
    p.height = nodes_[std::size_t(sibling)].height + 1;
    p.child[0] = sibling;
    p.child[1] = leaf;
    nodes_[std::size_t(sibling)].parent = parent;
    nodes_[std::size_t(leaf)].parent = parent;
    copyView(parent);
    if (oldParent == kNull) {
        root_ = parent;
    } else {
        Node& op = nodes_[std::size_t(oldParent)];
        op.child[op.child[0] == sibling ? 0 : 1] = parent;
    }
    refitUp(oldParent, true);
    // The refit starts above the new parent, so that node is not balanced itself and a leaf can
    // end up beside a tall subtree. The walks have a stack of fixed size, which this limit on
    // depth protects.
    if (height() > kMaxHeight) rebuild();
}

// Takes out the leaf together with its parent, since an inner node must have two children. The
// leaf's own slot stays allocated, for move to use again or remove to release.
void DynamicTree::removeLeaf(std::int32_t leaf) {
    if (leaf == root_) {
        root_ = kNull;
        return;
    }
    const std::int32_t parent = nodes_[std::size_t(leaf)].parent;
    const Node& p = nodes_[std::size_t(parent)];
    const std::int32_t grand = p.parent;
    const std::int32_t sibling = p.child[0] == leaf ? p.child[1] : p.child[0];
    nodes_[std::size_t(sibling)].parent = grand;
    if (grand == kNull) {
        root_ = sibling;
    } else {
        Node& g = nodes_[std::size_t(grand)];
        g.child[g.child[0] == parent ? 0 : 1] = sibling;
    }
    release(parent);
    nodes_[std::size_t(leaf)].parent = kNull;
    refitUp(grand, true);
}

// Recomputes the boxes, heights and views from `node` up to the root, rotating where one side
// has grown two levels taller than the other. With `stopWhenUnchanged`, stops once two nodes in
// a row keep their box and height without a rotation: a node's view reaches two levels down, so
// nothing above the second can change then. `node`'s child on the way up has changed.
void DynamicTree::refitUp(std::int32_t node, bool stopWhenUnchanged) {
    bool belowChanged = true;
    while (node != kNull) {
        const Aabb oldBox = nodes_[std::size_t(node)].box;
        const std::int32_t oldHeight = nodes_[std::size_t(node)].height;
        const std::int32_t top = balance(node);
        Node& n = nodes_[std::size_t(top)];
        const Node& a = nodes_[std::size_t(n.child[0])];
        const Node& b = nodes_[std::size_t(n.child[1])];
        n.box = merged(a.box, b.box);
        n.height = 1 + std::max(a.height, b.height);
        copyView(top);
        const bool changed = top != node || n.height != oldHeight || !same(n.box, oldBox);
        // Suppose a child's box grew but still fits inside this node's old box. This node is
        // unchanged, yet its parent's view holds a copy of that child, so the climb goes one node
        // further. If the parent is unchanged too, the views above it copy nothing that differs.
        if (stopWhenUnchanged && !changed && !belowChanged) return;
        belowChanged = changed;
        node = n.parent;
    }
}

// The rotation of an AVL tree: when one child of `ia` is two levels taller than the other, its
// taller grandchild stays with it and the shorter one moves under `ia`. Answers the node now in
// `ia`'s place.
std::int32_t DynamicTree::balance(std::int32_t ia) {
    Node& a = nodes_[std::size_t(ia)];
    // The height is still the one from before the change below. At 1 both children were leaves,
    // and an insertion makes one of them at most 1 tall, a difference that needs no rotation.
    if (a.height < 2) return ia;
    const int diff = nodes_[std::size_t(a.child[1])].height - nodes_[std::size_t(a.child[0])].height;
    if (diff >= -1 && diff <= 1) return ia;
    // `up` is the taller child, `keep` the shorter one.
    const int upSide = diff > 1 ? 1 : 0;
    const std::int32_t iu = a.child[upSide];
    const std::int32_t ik = a.child[1 - upSide];
    Node& u = nodes_[std::size_t(iu)];
    // A child two levels taller than its sibling has height 2 or more, so it is an inner node and
    // both grandchildren exist.
    const std::int32_t i0 = u.child[0], i1 = u.child[1];
    const bool firstTaller = nodes_[std::size_t(i0)].height > nodes_[std::size_t(i1)].height;
    const std::int32_t tall = firstTaller ? i0 : i1;
    const std::int32_t shortOne = firstTaller ? i1 : i0;

    // `u` takes `a`'s place, with `a` and the taller grandchild as its children.
    u.parent = a.parent;
    a.parent = iu;
    if (u.parent == kNull) {
        root_ = iu;
    } else {
        Node& g = nodes_[std::size_t(u.parent)];
        g.child[g.child[0] == ia ? 0 : 1] = iu;
    }
    u.child[0] = ia;
    u.child[1] = tall;
    a.child[upSide] = shortOne;
    a.child[1 - upSide] = ik;
    nodes_[std::size_t(shortOne)].parent = ia;
    const Node& k = nodes_[std::size_t(ik)];
    const Node& s = nodes_[std::size_t(shortOne)];
    const Node& t = nodes_[std::size_t(tall)];
    // `a` must be finished before `u`, whose box includes it. With `k` at 1 and the grandchildren
    // at 2 and 1, `a` becomes 2 and `u` 3, where the unrotated node would have been 4. The view of
    // `u` is left to refitUp.
    a.box = merged(k.box, s.box);
    a.height = 1 + std::max(k.height, s.height);
    copyView(ia);
    u.box = merged(a.box, t.box);
    u.height = 1 + std::max(a.height, t.height);
    return iu;
}

// ----------------------------------------------------------------------------- quality

float DynamicTree::cost() const {
    if (root_ == kNull) return 0.f;
    double sum = 0.0;
    for (const Node& n : nodes_)
        if (n.height > 0) sum += double(n.box.halfArea());
    // The floor avoids a division by zero when the root box has no area. A lone leaf gives 0, as
    // there is no inner node to add.
    return float(sum / std::max(double(nodes_[std::size_t(root_)].box.halfArea()), 1e-30));
}

void DynamicTree::rebuild() {
    std::vector<std::int32_t> leaves;
    leaves.reserve(std::size_t(leaves_));
    // Releasing does not shrink or reorder the array, so the indices hold during the scan. A tree
    // of n leaves has n - 1 inner nodes, just as many as buildRange then takes back from the free
    // list.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].height == 0) leaves.push_back(std::int32_t(i));
        else if (nodes_[i].height > 0) release(std::int32_t(i));
    }
    root_ = leaves.empty() ? kNull : buildRange(leaves.data(), leaves.data() + leaves.size());
    if (root_ != kNull) nodes_[std::size_t(root_)].parent = kNull;
}

std::int32_t DynamicTree::buildRange(std::int32_t* first, std::int32_t* last) {
    if (last - first == 1) return *first;
    Aabb centres;
    for (std::int32_t* p = first; p != last; ++p) {
        const Aabb& b = nodes_[std::size_t(*p)].box;
        const Vec3 c = (b.lo + b.hi) * 0.5f;
        centres.grow(Aabb{c, c});
    }
    const Vec3 extent = centres.hi - centres.lo;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    // Splitting by count leaves neither half empty even when all centres coincide, so the
    // recursion ends: 5 leaves go 2 and 3.
    std::int32_t* mid = first + (last - first) / 2;
    std::nth_element(first, mid, last, [&](std::int32_t x, std::int32_t y) {
        const Aabb& bx = nodes_[std::size_t(x)].box;
        const Aabb& by = nodes_[std::size_t(y)].box;
        return bx.lo[axis] + bx.hi[axis] < by.lo[axis] + by.hi[axis];
    });
    const std::int32_t left = buildRange(first, mid);
    const std::int32_t right = buildRange(mid, last);
    // Allocated after both halves are built, so growth of the array in the recursion cannot leave
    // `n` dangling.
    const std::int32_t node = allocate();
    Node& n = nodes_[std::size_t(node)];
    n.child[0] = left;
    n.child[1] = right;
    n.box = merged(nodes_[std::size_t(left)].box, nodes_[std::size_t(right)].box);
    n.height = 1 + std::max(nodes_[std::size_t(left)].height, nodes_[std::size_t(right)].height);
    nodes_[std::size_t(left)].parent = node;
    nodes_[std::size_t(right)].parent = node;
    copyView(node);
    return node;
}

bool DynamicTree::valid() const {
    if (root_ == kNull) return leaves_ == 0;
    if (nodes_[std::size_t(root_)].parent != kNull) return false;
    int leaves = 0;
    std::vector<std::int32_t> stack{root_};
    while (!stack.empty()) {
        const std::int32_t i = stack.back();
        stack.pop_back();
        const Node& n = nodes_[std::size_t(i)];
        if (n.height == 0) {
            ++leaves;
            continue;
        }
        if (n.height < 0) return false;
        const Node& a = nodes_[std::size_t(n.child[0])];
        const Node& b = nodes_[std::size_t(n.child[1])];
        if (a.parent != i || b.parent != i) return false;
        if (n.height != 1 + std::max(a.height, b.height)) return false;
        if (!same(n.box, merged(a.box, b.box))) return false;
        // Filled in the slot order copyView uses, so the right nodes in another order fail as
        // well.
        std::int32_t expect[4] = {kNull, kNull, kNull, kNull};
        int used = 0;
        for (const Node* ch : {&a, &b}) {
            if (ch->height == 0) expect[used++] = ch == &a ? n.child[0] : n.child[1];
            else expect[used++] = ch->child[0], expect[used++] = ch->child[1];
        }
        for (int s = 0; s < 4; ++s) {
            if (n.slot[s] != expect[s]) return false;
            if (expect[s] == kNull) continue;
            const Node& x = nodes_[std::size_t(expect[s])];
            if (n.slotPayload[s] != (x.height == 0 ? x.payload : kInner)) return false;
            for (int k = 0; k < 3; ++k)
                if (n.lo[k][s] != x.box.lo[k] || n.hi[k][s] != x.box.hi[k]) return false;
        }
        stack.push_back(n.child[0]);
        stack.push_back(n.child[1]);
    }
    // Catches a leaf that is counted but can no longer be reached from the root.
    return leaves == leaves_;
}

} // namespace tov::physics
