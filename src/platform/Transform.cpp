/*
 * Keeps the local pose of objects in a tree and derives their world matrices on demand. A setter
 * stores the local value and calls markDirty, which spreads to the children; the next matrix read
 * rebuilds what is stale, parents first, and draws a new version number. World setters convert
 * through the parent and end in the local ones. Even const reads write the cached matrix, dirty
 * flag and version, and all transforms share two plain counters.
 */
#include "platform/Transform.h"

#include "platform/GameObject.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <immintrin.h>

namespace tov {

namespace {
// Shared by all transforms, so no two rebuilds get the same number; the first one gets 2, above
// the 1 a new transform starts with.
std::uint64_t g_versionCounter = 1;
// Grows once per markDirty call, children included, so compare it for equality; the difference is
// not a number of moves.
std::uint64_t g_changeCount = 1;

// a * b four lanes at a time, each column summed in glm's order ((a0·b0 + a1·b1) + a2·b2) + a3·b3,
// so the result is the same to the bit as glm's operator* and several times faster (moving
// objects rebuild their world matrix on every move).
Mat4 multiply(const Mat4& a, const Mat4& b) {
    const __m128 a0 = _mm_loadu_ps(&a[0][0]), a1 = _mm_loadu_ps(&a[1][0]);
    const __m128 a2 = _mm_loadu_ps(&a[2][0]), a3 = _mm_loadu_ps(&a[3][0]);
    Mat4 r;
    for (int j = 0; j < 4; ++j) {
        __m128 s = _mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(b[j][0])), _mm_mul_ps(a1, _mm_set1_ps(b[j][1])));
        s = _mm_add_ps(s, _mm_mul_ps(a2, _mm_set1_ps(b[j][2])));
        s = _mm_add_ps(s, _mm_mul_ps(a3, _mm_set1_ps(b[j][3])));
        _mm_storeu_ps(&r[j][0], s);
    }
    return r;
}
} // namespace

std::uint64_t Transform::changeCount() { return g_changeCount; }

Transform::~Transform() { setChangeSink(nullptr); }

void Transform::setChangeSink(std::vector<Transform*>* sink) {
    // An entry still waiting in the old sink is removed, so that a destroyed transform leaves no
    // dangling pointer there. This relies on inSink: whoever clears the flag must also take the
    // entry out. The sink itself has to outlive the watch.
    if (changeSink_ && inSink) {
        auto& v = *changeSink_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    inSink = false;
    changeSink_ = sink;
}

void Transform::markDirty() {
    ++g_changeCount;
    // A watched transform that turns dirty reports itself (a dirty one has reported already:
    // its watcher cleans it when it looks).
    if (changeSink_ && !inSink) {
        changeSink_->push_back(this);
        inSink = true;
    }
    if (dirty_) return;  // descendants of a dirty transform are dirty already
    dirty_ = true;
    for (Transform* c : children_) c->markDirty();
}

std::uint64_t Transform::worldVersion() const {
    // The version changes only when the matrix is rebuilt, so a pending rebuild has to happen
    // before it is read.
    localToWorldMatrix();
    return version_;
}

const Mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Scale applies first, then rotation, then translation: with scale 2, no turn and position
        // (5,0,0), the local point (1,0,0) lands at (7,0,0).
        const Mat4 local = multiply(multiply(glm::translate(Mat4(1.f), localPosition_), glm::mat4_cast(localRotation_)),
                                    glm::scale(Mat4(1.f), localScale_));
        // Asking the parent cleans the whole chain above, so no clean transform is left below a
        // dirty one; the early return in markDirty depends on this.
        world_ = parent_ ? multiply(parent_->localToWorldMatrix(), local) : local;
        dirty_ = false;
        version_ = ++g_versionCounter;
    }
    return world_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::transformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }
Vec3 Transform::inverseTransformPoint(Vec3 p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.f)); }

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markDirty();
}

void Transform::setLocalRotation(Quat q) {
    const Quat turned = glm::normalize(q);
    // Compared bit by bit after normalizing: setting the same rotation again keeps the turn
    // version, while q and -q count as different although they turn alike.
    if (std::memcmp(&turned, &localRotation_, sizeof turned) != 0) ++turnVersion_;
    localRotation_ = turned;
    markDirty();
}

void Transform::setLocalScale(Vec3 s) {
    if (std::memcmp(&s, &localScale_, sizeof s) != 0) ++turnVersion_;
    localScale_ = s;
    markDirty();
}

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

void Transform::setPosition(Vec3 p) {
    if (parent_) setLocalPosition(parent_->inverseTransformPoint(p));
    else setLocalPosition(p);
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

void Transform::setRotation(Quat q) {
    if (parent_) setLocalRotation(glm::inverse(parent_->rotation()) * q);
    else setLocalRotation(q);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
    return s;
}

void Transform::translate(Vec3 delta, Space relativeTo) {
    // The delta is turned by the world rotation but not scaled, so a length of 1 moves 1 world
    // unit even on an object of scale 2.
    if (relativeTo == Space::Self) setPosition(position() + transformDirection(delta));
    else setPosition(position() + delta);
}

void Transform::rotate(Vec3 eulerDegrees, Space relativeTo) {
    Quat r = quatFromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) setLocalRotation(localRotation_ * r);
    else setRotation(r * rotation());
}

void Transform::rotate(Vec3 axis, float degrees, Space relativeTo) {
    Quat r = angleAxis(degrees, axis);
    if (relativeTo == Space::Self) setLocalRotation(localRotation_ * r);
    else setRotation(r * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat r = angleAxis(degrees, axis);
    // Example: position (3,0,0), point (1,0,0) and a half turn about y make the offset (2,0,0)
    // into (-2,0,0), so the object ends at (-1,0,0).
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    if (glm::length(dir) < 1e-12f) return;
    setRotation(lookRotation(dir, worldUp));
}

Transform* Transform::getChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// An empty path answers this transform, and empty parts are skipped, so "a//b" equals "a/b". Among
// children of the same name the first is followed, with no return to the others if the rest of the
// path fails there.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// A transform counts as a child of itself, which lets setParent refuse it as its own parent.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Leaves the matrix stale without marking it; the caller must call markDirty afterwards, as
// setParent does.
void Transform::detachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
    ++turnVersion_;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(*this)) return;  // would make a cycle
    // The world pose and the active state are read while the old parent is still linked; after
    // detaching they could no longer be derived.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = owner_->activeInHierarchy();
    detachFromParent();
    parent_ = newParent;
    ++turnVersion_;
    if (newParent) newParent->children_.push_back(this);
    owner_->onParentChanged();
    if (worldPositionStays) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
        // World scale 6 under a parent of scale 2 becomes local 3. An axis where the parent's
        // scale is 0 cannot be divided and takes the world value.
        localScale_ = Vec3(ps.x != 0.f ? ws.x / ps.x : ws.x, ps.y != 0.f ? ws.y / ps.y : ws.y,
                           ps.z != 0.f ? ws.z / ps.z : ws.z);
        markDirty();
        setRotation(wr);
        setPosition(wp);
    } else {
        markDirty();
    }
    owner_->hierarchyActivationMaybeChanged(wasActive);
}

} // namespace tov
