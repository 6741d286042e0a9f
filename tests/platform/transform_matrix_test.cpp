// World matrices: built from position, rotation and scale (and the parent's matrix) they must
// match glm's own composition to the bit, signed zeros and infinities included (a NaN only has to
// stay a NaN: its sign bit is not kept), since cached shapes downstream compare them exactly.

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace tov {
namespace {

// The reference value: scale applies first, then rotation, then translation. Only local values go
// in, so for a child this is its matrix relative to the parent, not its world matrix.
Mat4 composed(const Transform& t) {
    return glm::translate(Mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Mat4(1.f), t.localScale());
}

void expectSameBits(const Mat4& got, const Mat4& want) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Only the wanted value decides: a NaN that turns up where a number is wanted falls
            // through to the bit comparison and fails there.
            if (std::isnan(want[c][r])) {
                EXPECT_TRUE(std::isnan(got[c][r])) << "column " << c << " row " << r;
                continue;
            }
            // Compared as integers because == on floats takes 0.f and -0.f as equal.
            std::uint32_t a, b;
            std::memcpy(&a, &got[c][r], 4);
            std::memcpy(&b, &want[c][r], 4);
            EXPECT_EQ(a, b) << "column " << c << " row " << r << ": " << got[c][r] << " vs " << want[c][r];
        }
}

TEST(TransformMatrix, MatchesGlmCompositionToTheBit) {
    Engine engine;
    GameObject* parent = GameObject::create("Parent");
    GameObject* child = GameObject::create("Child");
    child->transform().setParent(&parent->transform(), false);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Pose {
        Vec3 position, scale;
        Quat rotation;
    };
    std::vector<Pose> poses = {
        {{0.f, -0.f, 0.f}, {1.f, 1.f, 1.f}, quatIdentity()},
        {{-0.f, -0.f, -0.f}, {-0.f, 2.f, -1.f}, Quat(0.f, -0.f, 1.f, -0.f)},
        {{1e30f, -3.f, 7.5f}, {-2.f, 0.5f, 1e-30f}, glm::normalize(Quat(0.3f, -0.1f, 0.9f, 0.2f))},
        {{inf, 0.f, 1.f}, {1.f, 1.f, 1.f}, quatIdentity()},
        {{1.f, nan, 1.f}, {1.f, inf, 1.f}, Quat(1.f, 0.f, 0.f, 0.f)},
    };
    // The fixed seed repeats the same 40 poses on every run with a given standard library, so a
    // failing index can be run again.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-50.f, 50.f);
    for (int i = 0; i < 40; ++i)
        poses.push_back({{u(rng), u(rng), u(rng)},
                         {u(rng) * 0.1f, u(rng) * 0.1f, u(rng) * 0.1f},
                         glm::normalize(Quat(u(rng), u(rng), u(rng), u(rng)))});
    for (std::size_t i = 0; i < poses.size(); ++i) {
        SCOPED_TRACE(i);
        const Pose& p = poses[i];
        // With 45 poses, a count that shares no factor with 7, every pose serves exactly once as
        // the child's: parent 0 gets pose 3, parent 6 gets pose 0 (45 % 45). A count divisible by
        // 7 would leave poses out.
        const Pose& q = poses[(i * 7 + 3) % poses.size()];
        parent->transform().setLocalPosition(p.position);
        parent->transform().setLocalRotation(p.rotation);
        parent->transform().setLocalScale(p.scale);
        child->transform().setLocalPosition(q.position);
        child->transform().setLocalRotation(q.rotation);
        child->transform().setLocalScale(q.scale);
        // Both objects get new values before either matrix is read, so from the second round on a
        // world matrix left over from the round before would show as a mismatch.
        const Mat4 parentWant = composed(parent->transform());
        expectSameBits(parent->transform().localToWorldMatrix(), parentWant);
        expectSameBits(child->transform().localToWorldMatrix(), parentWant * composed(child->transform()));
    }
}

} // namespace
} // namespace tov
