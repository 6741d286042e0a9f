#include "platform/render/Occlusion.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

/// Where the ray enters the box (0 when it starts inside); false when it misses it before `maxT`.
bool enterBox(const Vec3& origin, const Vec3& invDir, const Bounds& box, float maxT, float& tEnter) {
    const Vec3 mn = box.min(), mx = box.max();
    float t0 = 0.f, t1 = maxT;
    for (int a = 0; a < 3; ++a) {
        if (std::isinf(invDir[a])) {
            if (origin[a] < mn[a] || origin[a] > mx[a]) return false;
            continue;
        }
        float ta = (mn[a] - origin[a]) * invDir[a], tb = (mx[a] - origin[a]) * invDir[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    tEnter = t0;
    return true;
}

/// The nearest front-facing triangle of `mesh` along the (object-space) ray, before `best`.
bool nearestTriangle(const Mesh& mesh, const Vec3& o, const Vec3& d, float& best) {
    bool found = false;
    const auto& pos = mesh.positions;
    const auto& idx = mesh.indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vec3& a = pos[idx[i]];
        const Vec3 e1 = pos[idx[i + 1]] - a, e2 = pos[idx[i + 2]] - a;
        // Front faces only: the outward side (cross(b - a, c - a)) must face the ray. This holds
        // in object space for mirroring transforms too, as the renderer turns its winding round.
        if (glm::dot(glm::cross(e1, e2), d) >= 0.f) continue;
        const Vec3 p = glm::cross(d, e2);
        const float det = glm::dot(e1, p);
        if (std::abs(det) < 1e-20f) continue;
        const float inv = 1.f / det;
        const Vec3 s = o - a;
        const float u = glm::dot(s, p) * inv;
        if (u < 0.f || u > 1.f) continue;
        const Vec3 q = glm::cross(s, e1);
        const float v = glm::dot(d, q) * inv;
        if (v < 0.f || u + v > 1.f) continue;
        const float t = glm::dot(e2, q) * inv;
        if (t > 0.f && t < best) {
            best = t;
            found = true;
        }
    }
    return found;
}

} // namespace

bool isSameOrBelow(const GameObject& object, const GameObject& ancestor) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

DrawnScene::DrawnScene(const Camera& camera) {
    Engine* engine = Engine::current();
    if (!engine) return;
    for (MeshRenderer* r : camerasVisibleRenderers(camera, drawableRenderers(*engine))) {
        if (r->color.a < 0.999f || !r->mesh.mesh) continue;  // see-through: hides nothing
        const Mat4& m = r->transform().localToWorldMatrix();
        if (std::abs(glm::determinant(glm::mat3(m))) < 1e-12f) continue;  // squashed flat: draws nothing
        items_.push_back({r, r->mesh.mesh, transformBounds(m, r->mesh.mesh->bounds), glm::inverse(m)});
    }
}

DrawnHit DrawnScene::raycast(const Ray& ray, float maxDistance, const GameObject* skip) const {
    DrawnHit out;
    const float len = glm::length(ray.direction);
    if (!(len > 0.f)) return out;
    const Vec3 dir = ray.direction / len;
    const Vec3 invDir(1.f / dir.x, 1.f / dir.y, 1.f / dir.z);
    // Boxes first, nearest entry first, so that most meshes behind the first hit are never opened.
    struct Candidate {
        float enter;
        const Item* item;
    };
    std::vector<Candidate> candidates;
    for (const Item& it : items_) {
        float enter;
        if (enterBox(ray.origin, invDir, it.world, maxDistance, enter)) candidates.push_back({enter, &it});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.enter < b.enter; });
    float best = maxDistance;
    for (const Candidate& c : candidates) {
        if (c.enter > best) break;
        if (skip && isSameOrBelow(c.item->renderer->gameObject(), *skip)) continue;
        // In object space the ray parameter stays the world distance: the direction is carried
        // over as a vector, unnormalised.
        const Vec3 o(c.item->toLocal * Vec4(ray.origin, 1.f));
        const Vec3 d(c.item->toLocal * Vec4(dir, 0.f));
        if (nearestTriangle(*c.item->mesh, o, d, best)) out.renderer = c.item->renderer;
    }
    if (out.renderer) out.distance = best;
    return out;
}

bool raycastSeen(const DrawnScene& drawn, const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    RaycastHit h;
    if (!Physics::raycast(ray, h, maxDistance, layerMask)) return false;
    // A small margin: a surface drawn exactly on the collider's face does not hide it.
    const float margin = 1e-3f * std::max(1.f, h.distance);
    const DrawnHit front = drawn.raycast(ray, h.distance - margin, &h.collider->gameObject());
    if (front.renderer) return false;
    hit = h;
    return true;
}

bool raycastSeen(const Camera& camera, const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return raycastSeen(DrawnScene(camera), ray, hit, maxDistance, layerMask);
}

Sighting sightOf(const DrawnScene& drawn, const Camera& camera, GameObject& object, float pickDistance, int maxRays,
                 const std::function<bool(Vec2)>& usable) {
    Sighting out;
    if (!object.activeInHierarchy()) return out;
    const Bounds box = combinedBounds(renderersBelow(object, false));
    if (box.isEmpty()) return out;
    // The box's screen rectangle, cut to the camera's; nothing when it lies behind the camera.
    const Vec4 view = camera.pixelRect();
    Vec2 lo(view.x + view.z, view.y + view.w), hi(view.x, view.y);
    const Vec3 mn = box.min(), mx = box.max();
    for (int c = 0; c < 8; ++c) {
        const Vec3 corner((c & 1) ? mx.x : mn.x, (c & 2) ? mx.y : mn.y, (c & 4) ? mx.z : mn.z);
        const Vec3 s = camera.worldToScreenPoint(corner);
        if (s.z <= camera.nearClipPlane) {
            lo = Vec2(view.x, view.y);  // a corner behind: the box may cover any part of the view
            hi = Vec2(view.x + view.z, view.y + view.w);
            break;
        }
        lo = glm::min(lo, Vec2(s));
        hi = glm::max(hi, Vec2(s));
    }
    lo = glm::max(lo, Vec2(view.x, view.y));
    hi = glm::min(hi, Vec2(view.x + view.z, view.y + view.w));
    if (!(hi.x > lo.x && hi.y > lo.y)) return out;
    const float area = (hi.x - lo.x) * (hi.y - lo.y);
    const float step = std::max(1.f, std::sqrt(area / static_cast<float>(std::max(1, maxRays))));
    std::vector<Vec2> seen;
    Vec2 sum(0.f);
    for (float y = lo.y + step * 0.5f; y < hi.y; y += step)
        for (float x = lo.x + step * 0.5f; x < hi.x; x += step) {
            const Vec2 px(std::floor(x) + 0.5f, std::floor(y) + 0.5f);
            if (usable && !usable(px)) continue;
            const DrawnHit h = drawn.raycast(camera.screenPointToRay(Vec3(px, 0.f)));
            if (!h.renderer || !isSameOrBelow(h.renderer->gameObject(), object)) continue;
            seen.push_back(px);
            sum += px;
        }
    if (seen.empty()) return out;
    out.pixels = static_cast<float>(seen.size()) * step * step;
    // A tap point near the middle of what shows, where the pick really reaches the object.
    const Vec2 middle = sum / static_cast<float>(seen.size());
    std::sort(seen.begin(), seen.end(), [&](Vec2 a, Vec2 b) { return glm::length(a - middle) < glm::length(b - middle); });
    const size_t tries = std::min<size_t>(seen.size(), 24);
    for (size_t i = 0; i < tries; ++i) {
        RaycastHit hit;
        if (raycastSeen(drawn, camera.screenPointToRay(Vec3(seen[i], 0.f)), hit, pickDistance) && &hit.collider->gameObject() == &object) {
            out.tapPoint = seen[i];
            break;
        }
    }
    return out;
}

} // namespace tov
