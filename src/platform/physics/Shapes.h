#pragma once
// World-space shapes of colliders and the exact tests on them: ray against box and ball, and
// overlap of two shapes (separating axes for boxes, closest point for box against ball).

#include "platform/Math.h"
#include "platform/physics/Collider.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace tov::physics {

using DVec3 = glm::dvec3;

/// A collider's shape in world space, in doubles. A box is every point center + Σ u_i·axis[i]
/// with each |u_i| ≤ 1 (axis = half-edge vectors; skewed when a turned child sits under a
/// stretched parent). A ball is center and radius.
struct WorldShape {
    ColliderKind kind = ColliderKind::Box;
    DVec3 center{0.0};
    DVec3 axis[3] = {DVec3(0.0), DVec3(0.0), DVec3(0.0)};
    double radius = 0.0;
};

/// The world shape of a collider as its transform is now. Boxes flat in some direction get a
/// hair-thin (1e-6 relative) thickness so that they stay solid.
WorldShape worldShapeOf(const Collider& collider);
/// World axis-aligned box around a shape.
Bounds boundsOf(const WorldShape& shape);
/// True when the two shapes share at least one point (touching counts).
bool shapesOverlap(const WorldShape& a, const WorldShape& b);

// kPrimStale: a collider that moved and whose primitive the physics world works out again only
// when a ray reaches it (never tested as it is).
enum : std::uint32_t { kPrimBox = 0, kPrimSphere = 1, kPrimDead = 2, kPrimStale = 3 };

/// A shape prepared for fast ray tests, one cache line. A box keeps its world centre and the
/// rows of the map from world offsets to the unit cube [-1, 1]^3; a ball its centre and radius.
struct alignas(64) Prim {
    float c[3] = {0.f, 0.f, 0.f};
    std::uint32_t kind = kPrimDead;
    float m[9] = {};  // box: world-to-cube rows; ball: m[0] = radius, m[1] = radius²
    std::uint32_t entry = 0;  // the collider's entry in its world
    float pad[2] = {};
};
static_assert(sizeof(Prim) == 64);

/// Prepares a shape for ray tests; a box that cannot be inverted becomes a dead primitive.
Prim makePrim(const WorldShape& shape, std::uint32_t entry);

/// Ray from `o` along the unit direction `d`: the distance to the first surface point within
/// [0, maxT], or false. A ray that starts inside the shape reports nothing (false).
inline bool rayPrim(const Prim& p, const Vec3& o, const Vec3& d, float maxT, float& tOut) {
    const float dx = o.x - p.c[0], dy = o.y - p.c[1], dz = o.z - p.c[2];
    if (p.kind == kPrimBox) {
        float tn = -std::numeric_limits<float>::infinity();
        float tf = std::numeric_limits<float>::infinity();
        for (int k = 0; k < 3; ++k) {
            const float* r = p.m + 3 * k;
            const float ou = r[0] * dx + r[1] * dy + r[2] * dz;
            const float du = r[0] * d.x + r[1] * d.y + r[2] * d.z;
            if (du != 0.f) {
                const float inv = 1.f / du;
                float t1 = (-1.f - ou) * inv, t2 = (1.f - ou) * inv;
                if (t1 > t2) std::swap(t1, t2);
                tn = t1 > tn ? t1 : tn;
                tf = t2 < tf ? t2 : tf;
            } else if (ou < -1.f || ou > 1.f) {
                return false;
            }
        }
        if (!(tn <= tf) || tn < 0.f || tn > maxT) return false;
        tOut = tn;
        return true;
    }
    if (p.kind == kPrimSphere) {
        const float r2 = p.m[1];
        const float b = dx * d.x + dy * d.y + dz * d.z;
        const float c2 = dx * dx + dy * dy + dz * dz - r2;
        if (c2 < 0.f || b > 0.f) return false;  // starts inside, or heads away
        const float hx = dx - b * d.x, hy = dy - b * d.y, hz = dz - b * d.z;
        const float disc = r2 - (hx * hx + hy * hy + hz * hz);
        if (disc < 0.f) return false;
        // The nearer root as c2 / (larger root): no cancellation when the origin is close.
        const float q = -b + std::sqrt(disc);
        const float t = q > 0.f ? c2 / q : 0.f;
        if (t > maxT) return false;
        tOut = t;
        return true;
    }
    return false;
}

/// Unit surface normal where the ray (o, unit d) meets the primitive at distance t.
Vec3 primNormal(const Prim& p, const Vec3& o, const Vec3& d, float t);

/// The distance found by rayPrim worked out again in doubles from the shape (rounding of the
/// float test stays below 1e-7 of the distance); `t` itself if the double test disagrees.
float refineDistance(const WorldShape& shape, const Vec3& o, const Vec3& d, float t);

} // namespace tov::physics
