#pragma once
// Poses of the AR bridges and the one conversion between the device's frame and the game's.
//
// The simulated device, like a real phone's tracker, works in a right-handed frame (y up, the
// camera looking down -z). The game's world is left-handed (y up, +z forward). The bridges hand
// the game converted values only: a position's z is negated and a rotation is mirrored to match,
// (x, y, z, w) -> (-x, -y, z, w). The conversion is its own inverse.

#include "platform/Math.h"

namespace tov::ar {

/// A rigid pose: where something is and how it is turned.
struct Pose {
    Vec3 position{0.f};
    Quat rotation = quatIdentity();

    Vec3 apply(Vec3 p) const { return position + rotation * p; }
    Pose operator*(const Pose& child) const { return {apply(child.position), glm::normalize(rotation * child.rotation)}; }
    Pose inverse() const {
        const Quat inv = glm::inverse(rotation);
        return {inv * -position, inv};
    }
};

/// Device frame (right-handed) <-> game frame (left-handed); the same formula both ways.
inline Vec3 mirrorZ(Vec3 p) { return {p.x, p.y, -p.z}; }
inline Quat mirrorZ(Quat q) { return quatXYZW(-q.x, -q.y, q.z, q.w); }
inline Pose mirrorZ(const Pose& p) { return {mirrorZ(p.position), mirrorZ(p.rotation)}; }

/// A pose as a 4x4 matrix (column vectors, translation in the last column) and back.
inline Mat4 poseMatrix(const Pose& p) {
    Mat4 m = glm::mat4_cast(p.rotation);
    m[3] = Vec4(p.position, 1.f);
    return m;
}
inline Pose poseFromMatrix(const Mat4& m) { return {Vec3(m[3]), glm::normalize(glm::quat_cast(glm::mat3(m)))}; }

/// Position of a device-frame pose matrix in the game's frame (z negated).
inline Vec3 gamePositionFromMatrix(const Mat4& m) { return mirrorZ(Vec3(m[3])); }
/// Rotation of a device-frame pose matrix in the game's frame.
inline Quat gameRotationFromMatrix(const Mat4& m) { return mirrorZ(poseFromMatrix(m).rotation); }

} // namespace tov::ar
