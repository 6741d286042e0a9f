#pragma once
// Collider components: the shapes that ray casts hit and that trigger volumes notice. A collider
// takes part while it is enabled and its object is active; its layer is its object's layer.
//
//   BoxCollider    a box of `size` around `center`, in the object's local space (so the world box
//                  turns and stretches with the object)
//   SphereCollider a ball of `radius` around `center`; the world radius is `radius` times the
//                  largest absolute axis of the object's world scale

#include "platform/Component.h"
#include "platform/Math.h"

#include <cstdint>

namespace tov {

class GameObject;

namespace physics {
class PhysicsWorld;
}

enum class ColliderKind { Box, Sphere };

class Collider : public Component {
public:
    /// A trigger volume reports objects entering it (onTriggerEnter / onTriggerExit). Default false.
    bool isTrigger = false;

    /// Leaves its world if it is still in one.
    ~Collider() override;

    /// World-space axis-aligned box around the shape as it is now (metres).
    virtual Bounds bounds() const = 0;
    /// The object whose transform places this collider (the one it sits on).
    GameObject* attachedObject() const;
    /// Which shape this is, for code that needs the concrete class.
    ColliderKind kind() const { return kind_; }

    /// Joins the physics world of its engine (engine.get<physics::PhysicsWorld>()); with none, it
    /// stays out of every ray cast and a warning says so once.
    void onEnable() final;
    /// Leaves the physics world; trigger contacts end without exit calls.
    void onDisable() final;

    static void describe(ComponentDescription<Collider>& d);

protected:
    /// For the concrete colliders: which shape they are.
    explicit Collider(ColliderKind kind) : kind_(kind) {}

private:
    friend class physics::PhysicsWorld;
    ColliderKind kind_;
    physics::PhysicsWorld* world_ = nullptr;  // the world it is in, while it takes part
    std::uint32_t slot_ = 0;                  // its entry in that world
    std::uint64_t serial_ = 0;                // grows with every entry into a world
    float seen_[7] = {};                      // its fields as its world last worked out its shape
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderKind::Box) {}

    /// Middle of the box in the object's local space (local units). Default (0, 0, 0).
    Vec3 center{0.f};
    /// Full edge lengths of the box in local units. Default (1, 1, 1).
    Vec3 size{1.f};

    /// World-space axis-aligned box around the turned and scaled box.
    Bounds bounds() const override;

    static void describe(ComponentDescription<BoxCollider>& d);
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderKind::Sphere) {}

    /// Middle of the ball in the object's local space (local units). Default (0, 0, 0).
    Vec3 center{0.f};
    /// Radius in local units (scaled by the largest absolute world-scale axis). Default 0.5.
    float radius = 0.5f;

    /// World-space axis-aligned box around the ball.
    Bounds bounds() const override;
    /// Ball radius in world units: `radius` times the largest absolute axis of the world scale.
    float worldRadius() const;
    /// Ball centre in world space.
    Vec3 worldCenter() const;

    static void describe(ComponentDescription<SphereCollider>& d);
};

} // namespace tov
