/*
 * Static entry points for ray casts and overlap tests. Casts and syncs look up the current
 * engine's PhysicsWorld on each call and hand the work to it.
 */
#include "platform/physics/Physics.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Shapes.h"

namespace tov {

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Physics::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
    return Engine::instance().get<physics::PhysicsWorld>().raycast(ray, hit, maxDistance, layerMask, hitTriggers);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      bool hitTriggers) {
    return raycast(Ray{origin, direction}, hit, maxDistance, layerMask, hitTriggers);
}

std::vector<RaycastHit> Physics::raycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
    return Engine::instance().get<physics::PhysicsWorld>().raycastAll(ray, maxDistance, layerMask, hitTriggers);
}

// The full pass compares the fields of each watched collider, which the sync(false) inside a cast
// does only for loose ones unless a rebuild is due.
void Physics::syncTransforms() { Engine::instance().get<physics::PhysicsWorld>().sync(true); }

// Both shapes are worked out from the colliders here, not read from the world's entries, so no
// sync is needed first.
bool Physics::overlap(const Collider& a, const Collider& b) {
    return physics::shapesOverlap(physics::worldShapeOf(a), physics::worldShapeOf(b));
}

} // namespace tov
