#pragma once
// Position, rotation and scale of a scene object relative to its parent, with the world-space
// views derived from the chain of parents.

#include "platform/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tov {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // --- hierarchy ---
    Transform* parent() const { return parent_; }
    /// Re-parents; with `worldPositionStays` the world pose is kept, otherwise the local one.
    void setParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* getChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    /// Child by path of names separated by '/', inactive children included; nullptr if none.
    Transform* find(std::string_view path) const;
    Transform& root();
    bool isChildOf(const Transform& other) const;

    // --- local pose ---
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(quatFromEuler(degrees)); }

    // --- world pose ---
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    /// World scale as the product of the local scales (exact without rotated non-uniform parents).
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * vecForward(); }
    Vec3 right() const { return rotation() * vecRight(); }
    Vec3 up() const { return rotation() * vecUp(); }
    /// Turns the object so that +z points along `forward` (world space).
    void setForward(Vec3 forward) { setRotation(lookRotation(forward, vecUp())); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

    // --- motion ---
    void translate(Vec3 delta, Space relativeTo = Space::Self);
    void rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
    void rotate(Vec3 axis, float degrees, Space relativeTo = Space::Self);
    /// Turns about the world axis through `point` by `degrees`, moving the position with it.
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    /// Turns +z towards `target` with +y towards `worldUp`.
    void lookAt(Vec3 target, Vec3 worldUp = {0.f, 1.f, 0.f});
    void lookAt(const Transform& target, Vec3 worldUp = {0.f, 1.f, 0.f}) { lookAt(target.position(), worldUp); }

    /// Grows whenever this transform's world pose may have changed (for caches of world data).
    std::uint64_t worldVersion() const;
    /// Grows whenever its local rotation or scale is set or its parent changes: while it stays
    /// the same, a transform without a parent only carries things along by its position.
    std::uint64_t turnVersion() const { return turnVersion_; }
    /// Grows whenever any transform is moved, turned, scaled or re-parented (one read tells a
    /// cache of world data that nothing anywhere has moved since it last looked).
    static std::uint64_t changeCount();

    /// Reports every later change of this transform's world pose by adding it to `sink` (once
    /// until the sink's owner clears `inSink`); nullptr stops it. The physics world watches its
    /// colliders' transforms this way.
    void setChangeSink(std::vector<Transform*>* sink);
    /// Set while this transform waits in its change sink.
    bool inSink = false;
    /// Kept for the sink's owner while it watches this transform (the physics world: its first
    /// collider entry on it); -1 otherwise.
    std::int32_t sinkTag = -1;
    ~Transform();

private:
    friend class GameObject;
    friend class Engine;
    void markDirty();
    std::vector<Transform*>* changeSink_ = nullptr;
    void detachFromParent();

    // What the physics world reads for every move sits in the first cache line with the sink
    // fields: parent, position and turn version.
    GameObject* owner_;
    Transform* parent_ = nullptr;
    Vec3 localPosition_{0.f};
    std::uint64_t turnVersion_ = 0;
    std::vector<Transform*> children_;
    Quat localRotation_ = quatIdentity();
    Vec3 localScale_{1.f};
    mutable Mat4 world_{1.f};
    mutable bool dirty_ = true;
    mutable std::uint64_t version_ = 1;
};

} // namespace tov
