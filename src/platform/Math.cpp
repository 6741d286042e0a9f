#include "platform/Math.h"

#include <algorithm>
#include <cmath>

namespace tov {

Quat angleAxis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    if (len <= 0.f) return quatIdentity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat quatFromEuler(Vec3 d) {
    return angleAxis(d.y, vecUp()) * angleAxis(d.x, vecRight()) * angleAxis(d.z, vecForward());
}

static float wrapDegrees(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0.f) a += 360.f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float; this turns it into 0
    // and keeps the range half-open.
    if (a >= 360.f) a -= 360.f;
    return a;
}

Vec3 eulerFromQuat(Quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row]. The rotation is Ry * Rx * Rz.
    float r12 = m[2][1];
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    float sx = std::clamp(-r12, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {wrapDegrees(x * kRad2Deg), wrapDegrees(y * kRad2Deg), wrapDegrees(z * kRad2Deg)};
}

namespace {

/// The largest component made positive, as a rotation matrix turned into a quaternion comes out.
Quat signedLikeMatrix(Quat q) {
    const float ax = std::abs(q.x), ay = std::abs(q.y), az = std::abs(q.z), aw = std::abs(q.w);
    float big = q.w, most = aw;
    if (ax > most) big = q.x, most = ax;
    if (ay > most) big = q.y, most = ay;
    if (az > most) big = q.z;
    return big < 0.f ? -q : q;
}

/// The heading towards `z` (of length one) with the world's up kept up, built from its yaw and
/// pitch half-angles; `h` is the length of z on the ground (not zero). Each half-angle comes from
/// the cosine and sine of the whole one without a subtraction that loses precision: 1 + cos where
/// the cosine is positive, 1 - cos (over the sine) elsewhere.
Quat headingUpright(Vec3 z, float h) {
    // Yaw about y: cos = z.z / h, sin = z.x / h, scaled by h.
    float cy, sy;
    if (z.z >= 0.f) {
        cy = h + z.z;
        sy = z.x;
    } else {
        cy = std::abs(z.x);
        sy = z.x < 0.f ? -(h - z.z) : h - z.z;
    }
    const float ny = std::sqrt(cy * cy + sy * sy);
    cy /= ny;
    sy /= ny;
    // Pitch about x: cos = h (never negative), sin = -z.y.
    float cp = 1.f + h, sp = -z.y;
    const float np = std::sqrt(cp * cp + sp * sp);
    cp /= np;
    sp /= np;
    Quat q;
    q.w = cy * cp;
    q.x = cy * sp;
    q.y = sy * cp;
    q.z = -sy * sp;
    return signedLikeMatrix(q);
}

} // namespace

Quat lookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-12f) return quatIdentity();
    Vec3 z = forward / len;
    if (up.x == 0.f && up.y == 1.f && up.z == 0.f) {
        // The usual case, world up: the same rotation as the basis below gives, to rounding.
        const float h = std::sqrt(z.x * z.x + z.z * z.z);
        if (h >= 1e-6f) return headingUpright(z, h);
    }
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Up and forward are parallel: any right vector perpendicular to forward will do.
        x = glm::cross(std::abs(z.y) < 0.9f ? vecUp() : vecForward(), z);
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

int roundToEven(float value) { return static_cast<int>(std::nearbyint(static_cast<double>(value))); }

void Bounds::encapsulate(const Bounds& other) {
    // An empty box has minimum +inf and maximum -inf, so the other box's corners win unchanged.
    Vec3 mn = glm::min(min(), other.min());
    Vec3 mx = glm::max(max(), other.max());
    *this = fromMinMax(mn, mx);
}

void Bounds::encapsulate(Vec3 p) {
    Vec3 mn = glm::min(min(), p);
    Vec3 mx = glm::max(max(), p);
    *this = fromMinMax(mn, mx);
}

bool Bounds::contains(Vec3 p) const {
    Vec3 mn = min(), mx = max();
    return p.x >= mn.x && p.y >= mn.y && p.z >= mn.z && p.x <= mx.x && p.y <= mx.y && p.z <= mx.z;
}

bool rayIntersectsBounds(const Ray& ray, const Bounds& box) {
    if (box.isEmpty()) return false;
    Vec3 mn = box.min(), mx = box.max();
    // Slab test: tmin to tmax is the stretch of the ray inside the axes seen so far. Starting at 0
    // leaves out what lies behind the origin.
    float tmin = 0.f, tmax = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        float o = ray.origin[a], d = ray.direction[a];
        if (std::abs(d) < 1e-12f) {
            if (o < mn[a] || o > mx[a]) return false;
            continue;
        }
        float t1 = (mn[a] - o) / d, t2 = (mx[a] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

Bounds transformBounds(const Mat4& m, const Bounds& local) {
    Vec3 c = Vec3(m * Vec4(local.center, 1.f));
    // Each world half-size sums the absolute shares of the local ones: half-size 1 turned 45
    // degrees about y gives 0.707 + 0.707 = 1.414 in x.
    Vec3 e(0.f);
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) e[axis] += std::abs(m[k][axis]) * local.extents[k];
    return {c, e};
}

} // namespace tov
