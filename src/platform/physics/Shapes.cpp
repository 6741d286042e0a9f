/*
 * Turns colliders into world-space shapes in doubles and runs the exact geometry on them. A shape
 * built from a collider's transform feeds three uses: a world bounding box, a pairwise overlap
 * test, and a compact float primitive for ray tests. A ray hit found on the primitive comes back
 * here for its surface normal, and its distance can be recomputed from the double shape. The
 * functions keep no state, so a shape or primitive describes its collider only as it was when
 * built and must be rebuilt after a change.
 */
#include "platform/physics/Shapes.h"

#include "platform/GameObject.h"
#include "platform/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>

namespace tov::physics {

namespace {

using DMat3 = glm::dmat3;

// Gives flat or empty boxes a tiny thickness so that every box spans three directions.
void keepSolid(DVec3 axis[3]) {
    double len[3];
    double longest = 0.0;
    for (int k = 0; k < 3; ++k) {
        len[k] = glm::length(axis[k]);
        longest = std::max(longest, len[k]);
    }
    // Thickness is relative to the longest half-edge: lengths 5, 2 and 0 give eps 5e-6, so the
    // third edge becomes the normal of the other two at length 5e-6. Without this, a flat box
    // would have a zero determinant and makePrim would turn it into a dead primitive.
    const double eps = longest > 0.0 ? longest * 1e-6 : 1e-6;
    int good[3], nGood = 0, bad[3], nBad = 0;
    for (int k = 0; k < 3; ++k) (len[k] >= eps ? good[nGood++] : bad[nBad++]) = k;
    if (nBad == 0) return;
    if (nGood == 2) {
        DVec3 n = glm::cross(axis[good[0]], axis[good[1]]);
        double nl = glm::length(n);
        if (nl > 0.0) {
            axis[bad[0]] = n * (eps / nl);
            return;
        }
        bad[nBad++] = good[1];  // the two are parallel: treat the box as a stick
        nGood = 1;
    }
    if (nGood == 1) {
        DVec3 u = axis[good[0]] / len[good[0]];
        // Picks a world axis well away from u, since a cross product with a nearly parallel vector
        // would be close to zero and could not be normalized reliably.
        DVec3 helper = std::abs(u.x) < 0.9 ? DVec3(1.0, 0.0, 0.0) : DVec3(0.0, 1.0, 0.0);
        DVec3 v = glm::normalize(glm::cross(u, helper));
        DVec3 w = glm::cross(u, v);
        axis[bad[0]] = v * eps;
        axis[bad[1]] = w * eps;
        return;
    }
    // Reached when all half-edges are zero, as the longest one otherwise passes its own threshold.
    // The box becomes a tiny world-aligned cube.
    for (int k = 0; k < 3; ++k) {
        axis[k] = DVec3(0.0);
        axis[k][k] = eps;
    }
}

// Squared distance from q to the box (center, half-edges h) for any, even skewed, half-edges:
// the box-constrained least-squares problem in the three box coordinates, solved exactly by
// trying every choice of which coordinates sit at -1, at +1 or in between.
double boxPointDistance2(const DVec3& center, const DVec3 h[3], const DVec3& q) {
    const DVec3 r = q - center;
    double G[3][3], g[3];
    for (int i = 0; i < 3; ++i) {
        g[i] = glm::dot(h[i], r);
        for (int j = 0; j < 3; ++j) G[i][j] = glm::dot(h[i], h[j]);
    }
    double best = std::numeric_limits<double>::infinity();
    for (int code = 0; code < 27; ++code) {
        // Reads code as three base-3 digits: 14 gives states 2, 1, 1, which is the corner u = (+1,
        // -1, -1). Code 0 leaves all three coordinates free and covers a point inside the box.
        int state[3] = {code % 3, (code / 3) % 3, code / 9};  // 0 free, 1 at -1, 2 at +1
        double u[3] = {0.0, 0.0, 0.0};
        int freeIdx[3], nFree = 0;
        for (int i = 0; i < 3; ++i) {
            if (state[i] == 0) freeIdx[nFree++] = i;
            else u[i] = state[i] == 1 ? -1.0 : 1.0;
        }
        if (nFree > 0) {
            // Solve G_FF u_F = g_F - G_FB u_B.
            double A[3][3], b[3];
            // Builds the equations for the free coordinates, moving the fixed ones to the
            // right-hand side. For unit half-edges and q - center = (3, 0.5, 0), code 2 fixes u0 =
            // +1 and solves u1 = 0.5, u2 = 0, giving squared distance 4.
            for (int a = 0; a < nFree; ++a) {
                int i = freeIdx[a];
                b[a] = g[i];
                for (int j = 0; j < 3; ++j)
                    if (state[j] != 0) b[a] -= G[i][j] * u[j];
                for (int c = 0; c < nFree; ++c) A[a][c] = G[i][freeIdx[c]];
            }
            double x[3];
            if (nFree == 1) {
                if (A[0][0] <= 0.0) continue;
                x[0] = b[0] / A[0][0];
            } else if (nFree == 2) {
                double det = A[0][0] * A[1][1] - A[0][1] * A[1][0];
                if (det <= 0.0) continue;
                x[0] = (b[0] * A[1][1] - A[0][1] * b[1]) / det;
                x[1] = (A[0][0] * b[1] - b[0] * A[1][0]) / det;
            } else {
                DMat3 m;  // glm is column-major: m[col][row]
                for (int a = 0; a < 3; ++a)
                    for (int c = 0; c < 3; ++c) m[c][a] = A[a][c];
                double det = glm::determinant(m);
                if (det <= 0.0) continue;
                DVec3 sol = glm::inverse(m) * DVec3(b[0], b[1], b[2]);
                x[0] = sol.x, x[1] = sol.y, x[2] = sol.z;
            }
            bool feasible = true;
            for (int a = 0; a < nFree; ++a) {
                if (x[a] < -1.0 || x[a] > 1.0) feasible = false;
                u[freeIdx[a]] = x[a];
            }
            // An unconstrained minimum outside the cube is not a box point. Dropping it loses
            // nothing, because the true closest point then lies on a face, edge or corner that
            // another code tries. The eight corner codes solve nothing and skip this check, so
            // best is always assigned a candidate.
            if (!feasible) continue;
        }
        DVec3 p = center + h[0] * u[0] + h[1] * u[1] + h[2] * u[2];
        DVec3 diff = p - q;
        best = std::min(best, glm::dot(diff, diff));
    }
    return best;
}

bool boxesOverlap(const WorldShape& a, const WorldShape& b) {
    const DVec3* ha = a.axis;
    const DVec3* hb = b.axis;
    const DVec3 d = b.center - a.center;
    auto separated = [&](const DVec3& n) {
        // Each sum is the box's half-width projected on n. Since n scales both sides of the
        // comparison equally, it needs no normalizing. Two cubes with half-edges 0.5 and centers
        // 1.2 apart along x give n = (0.25, 0, 0) and 0.3 > 0.125 + 0.125, so they are separated.
        // The strict comparison makes touching boxes overlap, and a zero n separates nothing.
        double ra = std::abs(glm::dot(ha[0], n)) + std::abs(glm::dot(ha[1], n)) + std::abs(glm::dot(ha[2], n));
        double rb = std::abs(glm::dot(hb[0], n)) + std::abs(glm::dot(hb[1], n)) + std::abs(glm::dot(hb[2], n));
        return std::abs(glm::dot(d, n)) > ra + rb;
    };
    // Face directions of both boxes (normals of the planes two half-edges span).
    for (int i = 0; i < 3; ++i) {
        if (separated(glm::cross(ha[(i + 1) % 3], ha[(i + 2) % 3]))) return false;
        if (separated(glm::cross(hb[(i + 1) % 3], hb[(i + 2) % 3]))) return false;
    }
    // Edge against edge; nearly parallel edges give no new direction.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            DVec3 n = glm::cross(ha[i], hb[j]);
            double scale = glm::dot(ha[i], ha[i]) * glm::dot(hb[j], hb[j]);
            // Compares squared sine with 1e-12, so edges within about 1e-6 radians of parallel are
            // skipped; their cross product would be mostly rounding noise.
            if (glm::dot(n, n) <= 1e-12 * scale) continue;
            if (separated(n)) return false;
        }
    return true;
}

bool boxSphereOverlap(const WorldShape& box, const WorldShape& ball) {
    return boxPointDistance2(box.center, box.axis, ball.center) <= ball.radius * ball.radius;
}

} // namespace

WorldShape worldShapeOf(const Collider& collider) {
    const Transform& t = collider.transform();
    const glm::dmat4 m(t.localToWorldMatrix());
    WorldShape s;
    s.kind = collider.kind();
    if (collider.kind() == ColliderKind::Box) {
        const auto& box = static_cast<const BoxCollider&>(collider);
        s.center = DVec3(m * glm::dvec4(DVec3(box.center), 1.0));
        // Column k of the matrix is the image of the local axis k, so scale and skew from parents
        // stay in the half-edge. A negative size only flips the edge, which describes the same
        // box.
        for (int k = 0; k < 3; ++k) s.axis[k] = DVec3(m[k]) * (double(box.size[k]) * 0.5);
        keepSolid(s.axis);
    } else {
        const auto& ball = static_cast<const SphereCollider&>(collider);
        s.center = DVec3(m * glm::dvec4(DVec3(ball.center), 1.0));
        // A ball stays a ball under uneven scale by taking the largest absolute factor: radius 0.5
        // under scale (1, -3, 2) becomes 1.5.
        DVec3 ls = glm::abs(DVec3(t.lossyScale()));
        s.radius = std::abs(double(ball.radius)) * std::max({ls.x, ls.y, ls.z});
    }
    return s;
}

Bounds boundsOf(const WorldShape& s) {
    // The farthest reach along a world axis is the sum of the absolute half-edge components,
    // attained at a corner.
    DVec3 e = s.kind == ColliderKind::Sphere ? DVec3(s.radius)
                                              : glm::abs(s.axis[0]) + glm::abs(s.axis[1]) + glm::abs(s.axis[2]);
    return {Vec3(s.center), Vec3(e)};
}

bool shapesOverlap(const WorldShape& a, const WorldShape& b) {
    const bool aBall = a.kind == ColliderKind::Sphere, bBall = b.kind == ColliderKind::Sphere;
    if (aBall && bBall) {
        DVec3 d = a.center - b.center;
        double r = a.radius + b.radius;
        return glm::dot(d, d) <= r * r;
    }
    if (aBall) return boxSphereOverlap(b, a);
    if (bBall) return boxSphereOverlap(a, b);
    return boxesOverlap(a, b);
}

Prim makePrim(const WorldShape& s, std::uint32_t entry) {
    Prim p;
    p.entry = entry;
    p.c[0] = float(s.center.x), p.c[1] = float(s.center.y), p.c[2] = float(s.center.z);
    if (s.kind == ColliderKind::Sphere) {
        p.kind = kPrimSphere;
        p.m[0] = float(s.radius);
        p.m[1] = float(s.radius * s.radius);
        return p;
    }
    DMat3 h(s.axis[0], s.axis[1], s.axis[2]);  // columns: the half-edges
    double det = glm::determinant(h);
    double scale = glm::length(s.axis[0]) * glm::length(s.axis[1]) * glm::length(s.axis[2]);
    // Dividing out the edge lengths makes this a test of skew, not of thinness: perpendicular
    // edges 1, 1 and 1e-6 pass. The negated form also sends NaN to the dead kind.
    if (!(std::abs(det) > 1e-12 * scale)) {
        p.kind = kPrimDead;
        return p;
    }
    DMat3 inv = glm::inverse(h);  // world offset -> cube coordinates
    p.kind = kPrimBox;
    // Stores the inverse by rows although glm indexes by column, so that each cube coordinate is
    // one dot product with three consecutive floats.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) p.m[3 * row + col] = static_cast<float>(inv[col][row]);
    return p;
}

Vec3 primNormal(const Prim& p, const Vec3& o, const Vec3& d, float t) {
    if (p.kind == kPrimSphere) {
        Vec3 n = o + d * t - Vec3(p.c[0], p.c[1], p.c[2]);
        float len = glm::length(n);
        // A hit point exactly at the center has no outward direction, so the normal faces back
        // along the ray.
        return len > 0.f ? n / len : -d;
    }
    if (p.kind != kPrimBox) return -d;
    const Vec3 off = o - Vec3(p.c[0], p.c[1], p.c[2]);
    int bestAxis = 0;
    float bestT = -std::numeric_limits<float>::infinity();
    float bestSign = 1.f;
    for (int k = 0; k < 3; ++k) {
        const float* r = p.m + 3 * k;
        float ou = r[0] * off.x + r[1] * off.y + r[2] * off.z;
        float du = r[0] * d.x + r[1] * d.y + r[2] * d.z;
        if (du == 0.f) continue;
        // Distance at which the ray crosses the near plane of slab k. The slab entered last holds
        // the hit face: from offset (-3, -2, 0) along (0.8, 0.6, 0) into a unit-axis cube, x is
        // entered at 2.5 and y at about 1.67, so the normal is (-1, 0, 0). For boxes t is not
        // used.
        float entering = ((du > 0.f ? -1.f : 1.f) - ou) / du;
        if (entering > bestT) {
            bestT = entering;
            bestAxis = k;
            bestSign = du > 0.f ? -1.f : 1.f;
        }
    }
    const float* r = p.m + 3 * bestAxis;
    // The row is the gradient of cube coordinate k, hence perpendicular to that face even on a
    // skewed box, where the half-edge itself would not be.
    Vec3 n(r[0], r[1], r[2]);
    return glm::normalize(n) * bestSign;
}

float refineDistance(const WorldShape& s, const Vec3& of, const Vec3& df, float t) {
    const DVec3 o(of), d(df);
    if (s.kind == ColliderKind::Sphere) {
        DVec3 oc = o - s.center;
        double b = glm::dot(oc, d);
        double c2 = glm::dot(oc, oc) - s.radius * s.radius;
        // Takes the part of oc perpendicular to the ray, so disc avoids subtracting two large,
        // nearly equal squares when the origin is far away. This relies on d having unit length.
        DVec3 h = oc - b * d;
        double disc = s.radius * s.radius - glm::dot(h, h);
        if (c2 < 0.0 || b > 0.0 || disc < 0.0) return t;
        double q = -b + std::sqrt(disc);
        // Radius 1 with the origin 3 before the center gives b = -3, c2 = 8, disc = 1, q = 4 and
        // distance 2.
        return q > 0.0 ? float(c2 / q) : 0.f;
    }
    DMat3 h(s.axis[0], s.axis[1], s.axis[2]);
    if (glm::determinant(h) == 0.0) return t;
    DMat3 inv = glm::inverse(h);
    DVec3 ou = inv * (o - s.center), du = inv * d;
    double tn = -std::numeric_limits<double>::infinity(), tf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        if (du[k] == 0.0) {
            // A ray parallel to this slab never crosses its planes: outside them it misses and t
            // is kept, between them the slab sets no limit.
            if (ou[k] < -1.0 || ou[k] > 1.0) return t;
            continue;
        }
        double t1 = (-1.0 - ou[k]) / du[k], t2 = (1.0 - ou[k]) / du[k];
        tn = std::max(tn, std::min(t1, t2));
        tf = std::min(tf, std::max(t1, t2));
    }
    // An empty interval, a NaN or an entry behind the origin means the double test found no hit
    // from outside, so the float distance stands.
    if (!(tn <= tf) || tn < 0.0) return t;
    return float(tn);
}

} // namespace tov::physics
