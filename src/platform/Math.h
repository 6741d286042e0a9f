#pragma once
// Vector and rotation helpers with the game's conventions: y up, +z forward, +x right, angles of
// Euler rotations in degrees applied z, then x, then y; quaternions stored (x, y, z, w).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace tov {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline Vec3 vecForward() { return {0.f, 0.f, 1.f}; }
inline Vec3 vecUp() { return {0.f, 1.f, 0.f}; }
inline Vec3 vecRight() { return {1.f, 0.f, 0.f}; }

/// Quaternion from (x, y, z, w) components, in that order.
inline Quat quatXYZW(float x, float y, float z, float w) { return Quat(w, x, y, z); }
inline Quat quatIdentity() { return Quat(1.f, 0.f, 0.f, 0.f); }

/// Rotation of `degrees` about `axis` (need not be normalised).
Quat angleAxis(float degrees, Vec3 axis);
/// Rotation from Euler angles in degrees: about z, then x, then y.
Quat quatFromEuler(Vec3 degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of quatFromEuler.
Vec3 eulerFromQuat(Quat q);
/// Rotation whose +z looks along `forward` with +y as close to `up` as possible; identity for a
/// zero forward.
Quat lookRotation(Vec3 forward, Vec3 up = {0.f, 1.f, 0.f});

/// Rounds to the nearest integer, an exact half to the even neighbour (57.5 -> 58, 56.5 -> 56).
int roundToEven(float value);

/// A half-line: origin and unit direction.
struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, 1.f};
    Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

/// Axis-aligned box as centre and half-size.
struct Bounds {
    Vec3 center{0.f};
    Vec3 extents{0.f};

    /// The box from its corners. An axis whose minimum lies above its maximum holds nothing: it is
    /// kept as centre 0 and half-size -inf, so that min() answers +inf and max() -inf there.
    static Bounds fromMinMax(Vec3 mn, Vec3 mx) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        Bounds b{(mn + mx) * 0.5f, (mx - mn) * 0.5f};
        for (int a = 0; a < 3; ++a)
            if (!(mn[a] <= mx[a])) {
                b.center[a] = 0.f;
                b.extents[a] = -inf;
            }
        return b;
    }
    /// The starting box of a union: minimum +inf, maximum -inf on every axis.
    static Bounds empty() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return fromMinMax(Vec3(inf), Vec3(-inf));
    }
    /// True when the box holds no point (some axis has its minimum above its maximum).
    bool isEmpty() const { return !(extents.x >= 0.f && extents.y >= 0.f && extents.z >= 0.f); }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.f; }
    /// Widens the box to hold `other` (per axis: smaller minimum, larger maximum).
    void encapsulate(const Bounds& other);
    void encapsulate(Vec3 point);
    bool contains(Vec3 p) const;
};

/// Whether the ray meets the box at or after its origin (a ray starting inside meets it); never
/// for an empty box.
bool rayIntersectsBounds(const Ray& ray, const Bounds& box);

/// World-space box of the local box `local` after the transformation `m`.
Bounds transformBounds(const Mat4& m, const Bounds& local);

} // namespace tov
