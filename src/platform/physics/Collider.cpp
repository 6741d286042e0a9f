/*
 * Ties a collider's place in the physics world to its component life: enabling adds it, while
 * disabling or destroying it removes it if it is still in one. World-space geometry is worked out
 * from the component on each call and not stored here, so it follows the current fields. The
 * describe functions register the editable fields by name.
 */
#include "platform/physics/Collider.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Shapes.h"

#include <utility>

namespace tov {

// The derived part is already destroyed when this runs, so the removal must not call the pure
// virtual bounds().
Collider::~Collider() {
    if (world_) world_->remove(*this);
}

GameObject* Collider::attachedObject() const { return &gameObject(); }

void Collider::onEnable() {
    if (auto* world = gameObject().engine().find<physics::PhysicsWorld>()) {
        world->add(*this);
        return;
    }
    static bool warned = false;  // once per run: a test or tool that needs no physics says nothing
    // The flag is shared by all colliders, and exchange answers its old value, so only the first
    // failure is logged.
    if (!std::exchange(warned, true))
        Log::warning("Collider on '" + gameObject().name + "' is not hittable: its engine has no physics world "
                     "(add it with engine.add<physics::PhysicsWorld>())");
}

void Collider::onDisable() {
    if (world_) world_->remove(*this);
}

Bounds BoxCollider::bounds() const { return physics::boundsOf(physics::worldShapeOf(*this)); }

Bounds SphereCollider::bounds() const { return physics::boundsOf(physics::worldShapeOf(*this)); }

// Reads the radius from the same world shape as bounds(), so the two cannot disagree about the
// scale.
float SphereCollider::worldRadius() const { return static_cast<float>(physics::worldShapeOf(*this).radius); }

Vec3 SphereCollider::worldCenter() const { return transform().transformPoint(center); }

TOV_COMPONENT(Collider, "a shape that ray casts hit and trigger volumes notice (base of the colliders)");
// The trigger flag is described once here; the concrete colliders name this description as their
// base instead of repeating the field.
void Collider::describe(ComponentDescription<Collider>& d) {
    d.field("isTrigger", &Collider::isTrigger, "reports colliders entering and leaving it instead of only being hit");
}

TOV_COMPONENT(BoxCollider, "a box collider in the object's local space, turned and scaled with the object");
void BoxCollider::describe(ComponentDescription<BoxCollider>& d) {
    d.base("Collider")
        .field("center", &BoxCollider::center, "middle of the box in local units")
        .field("size", &BoxCollider::size, "edge lengths of the box in local units");
}

TOV_COMPONENT(SphereCollider, "a ball collider; its radius grows with the largest axis of the world scale");
void SphereCollider::describe(ComponentDescription<SphereCollider>& d) {
    d.base("Collider")
        .field("center", &SphereCollider::center, "middle of the ball in local units")
        .field("radius", &SphereCollider::radius, "radius in local units");
}

} // namespace tov
