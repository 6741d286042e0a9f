#pragma once
// Ray casts against the colliders of the current engine (its physics world; a cast in an engine
// without one throws std::logic_error naming the missing system).
//
//   RaycastHit hit;
//   if (Physics::raycast(camera.screenPointToRay(tap), hit, 200.f)) pick(hit.collider->gameObject());
//
// A cast reports the nearest surface within maxDistance (a hit exactly at maxDistance counts) of
// the colliders whose object's layer is in the mask. A collider the ray starts inside is not
// reported at all: the ray then finds whatever lies beyond it. The direction need not be unit
// length; a zero direction hits nothing.

#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/physics/Collider.h"

#include <limits>
#include <vector>

namespace tov {

class GameObject;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;  // the collider hit
    Vec3 point{0.f};               // where, in world space
    Vec3 normal{0.f};              // unit surface normal there, on the side the ray came from
    float distance = 0.f;          // from the ray origin to `point`, in world units

    /// The object carrying the collider hit (nullptr when nothing was hit).
    GameObject* gameObject() const;
    /// Its transform (nullptr when nothing was hit).
    Transform* transform() const;
};

struct Physics {
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// Nearest hit of `ray` within `maxDistance` world units (default: unlimited) on the layers in
    /// `layerMask`; trigger volumes count unless `hitTriggers` is false. Fills `hit`; false if none.
    static bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = Layers::defaultRaycastMask(), bool hitTriggers = true);
    /// The same from an origin and a direction (any length but zero).
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = Layers::defaultRaycastMask(), bool hitTriggers = true);
    /// Every collider the ray meets within `maxDistance`, nearest first (one hit per collider).
    static std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = Layers::defaultRaycastMask(),
                                              bool hitTriggers = true);
    /// Brings the world up to date at once. Moves are noticed by themselves, and so are changes
    /// of center, size or radius on colliders added since the last physics step; on older ones
    /// such a change is noticed at the next physics step or after this call.
    static void syncTransforms();
    /// True when the two colliders' world shapes share a point now (touching counts).
    static bool overlap(const Collider& a, const Collider& b);
};

} // namespace tov
