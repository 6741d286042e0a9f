#pragma once
// What a camera's picture shows along a ray. The drawn scene is the opaque mesh renderers the
// camera draws (its culling mask; see-through ones hide nothing), each triangle from its front
// only, as the renderer culls back faces. A pick that should only reach what the player can see
// asks raycastSeen: the physics ray's hit counts only when nothing drawn lies in front of it, so
// walls, roofs and trees hide what stands behind them whether or not they have colliders.
//
//   RaycastHit hit;
//   if (raycastSeen(camera, camera.screenPointToRay(tap), hit, 200.f)) pick(hit.collider->gameObject());
//
// The same test answers per pixel what the object-id pass (render/IdPass.h) draws, so a player
// bot can tell how much of a thing shows without graphics.

#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/physics/Physics.h"

#include <functional>
#include <limits>
#include <optional>
#include <memory>
#include <vector>

namespace tov {

class Camera;
class GameObject;
class MeshRenderer;
struct Mesh;

/// The nearest drawn triangle along a ray.
struct DrawnHit {
    MeshRenderer* renderer = nullptr;  // whose triangle; nullptr: none
    float distance = std::numeric_limits<float>::infinity();
};

/// The drawn scene of one camera at one moment, taken once for many rays.
class DrawnScene {
public:
    /// The opaque renderers `camera` draws now, with their poses.
    explicit DrawnScene(const Camera& camera);

    /// The nearest front-facing triangle along `ray` (any direction length) within `maxDistance`
    /// world units, leaving out the renderers on `skip` and below it (when given).
    DrawnHit raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                     const GameObject* skip = nullptr) const;

    size_t size() const { return items_.size(); }

private:
    struct Item {
        MeshRenderer* renderer;
        std::shared_ptr<const Mesh> mesh;
        Bounds world;
        Mat4 toLocal;
    };
    std::vector<Item> items_;
};

/// How much of an object a camera's picture shows, estimated with rays through a grid of pixels
/// over its screen box.
struct Sighting {
    float pixels = 0.f;           // screen pixels where the object (or something below it) is the nearest drawn surface
    std::optional<Vec2> tapPoint; // such a pixel (centre, from the bottom left) where raycastSeen hits the object's own collider
};

/// Looks at `object` in `camera`'s picture with at most about `maxRays` rays. Pixels for which
/// `usable` answers false (covered by the interface, say) neither count nor serve as tap points.
/// Tap points count within `pickDistance` of the camera.
Sighting sightOf(const DrawnScene& drawn, const Camera& camera, GameObject& object, float pickDistance,
                 int maxRays = 256, const std::function<bool(Vec2)>& usable = {});

/// Whether `object` is `ancestor` or lies below it.
bool isSameOrBelow(const GameObject& object, const GameObject& ancestor);

/// Physics::raycast that only reports a collider the camera's picture shows there: false when
/// nothing is hit, or when a drawn triangle of anything but the hit object (and what is below it)
/// lies in front of the hit point.
bool raycastSeen(const Camera& camera, const Ray& ray, RaycastHit& hit, float maxDistance = Physics::kInfinity,
                 int layerMask = Layers::defaultRaycastMask());
/// The same against a drawn scene taken before.
bool raycastSeen(const DrawnScene& drawn, const Ray& ray, RaycastHit& hit, float maxDistance = Physics::kInfinity,
                 int layerMask = Layers::defaultRaycastMask());

} // namespace tov
