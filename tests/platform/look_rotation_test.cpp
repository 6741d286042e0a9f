// Headings: lookRotation with the world's up is built from yaw and pitch half-angles; it must give
// the rotation of the orthonormal basis (right = up x forward, up' = forward x right) to rounding,
// signed as a matrix turned into a quaternion is (largest component positive), in every quadrant,
// near straight ahead and straight behind, and steep up or down.

#include "platform/Math.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>

namespace tov {
namespace {

/// The rotation whose columns are the basis facing `forward` with `up` kept up.
Quat fromBasis(Vec3 forward, Vec3 up) {
    const Vec3 z = glm::normalize(forward);
    const Vec3 x = glm::normalize(glm::cross(up, z));
    const Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

void expectSameRotation(Vec3 forward) {
    const Quat got = lookRotation(forward, vecUp());
    const Quat want = fromBasis(forward, vecUp());
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-6f) << "component " << k << " facing " << forward.x << ", " << forward.y
                                              << ", " << forward.z;
    EXPECT_NEAR(glm::length(got), 1.f, 1e-6f);
    // It really faces there: forward goes to the direction, right stays level.
    const Vec3 f = got * vecForward();
    const Vec3 n = glm::normalize(forward);
    EXPECT_NEAR(f.x, n.x, 1e-6f);
    EXPECT_NEAR(f.y, n.y, 1e-6f);
    EXPECT_NEAR(f.z, n.z, 1e-6f);
    EXPECT_NEAR((got * vecRight()).y, 0.f, 1e-6f);
}

TEST(LookRotationTest, MatchesTheBasisInEveryQuadrantAndAtTheEdges) {
    const Vec3 cases[] = {
        {0, 0, 1},        {0, 0, -1},          {1, 0, 0},     {-1, 0, 0},      {1, 0, 1},    {-1, 0, 1},
        {1, 0, -1},       {-1, 0, -1},         {1e-3f, 0, -1}, {-1e-3f, 0, -1}, {1e-7f, 0, -1}, {-1e-7f, 0, -1},
        {0, 0.5f, -1},    {0.3f, -0.7f, -0.2f}, {2, 1, 3},     {0, 1, 1e-5f},   {0, -1, -1e-5f}, {1e-5f, 1, 0},
        {-4, 0.1f, 1e-4f}, {250, 3, -400},
    };
    for (const Vec3& f : cases) expectSameRotation(f);
}

TEST(LookRotationTest, MatchesTheBasisForRandomHeadings) {
    std::mt19937 rng(16);
    std::uniform_real_distribution<float> any(-1.f, 1.f);
    for (int i = 0; i < 20000; ++i) {
        const Vec3 f(any(rng), any(rng) * (i % 3 == 0 ? 1.f : 0.2f), any(rng));
        if (glm::length(Vec3(f.x, 0.f, f.z)) < 1e-3f) continue;
        expectSameRotation(f * (i % 2 ? 1.f : 40.f));
    }
}

TEST(LookRotationTest, StraightUpOrDownAndOtherUpsStillTakeTheBasis) {
    // Straight up or down there is no yaw: a right vector is chosen, as before.
    const Quat up = lookRotation(Vec3(0, 3, 0));
    EXPECT_NEAR(glm::dot(up * vecForward(), vecUp()), 1.f, 1e-6f);
    const Quat down = lookRotation(Vec3(0, -1, 0));
    EXPECT_NEAR(glm::dot(down * vecForward(), -vecUp()), 1.f, 1e-6f);
    EXPECT_EQ(lookRotation(Vec3(0.f)), quatIdentity());
    // Another up goes the way of the basis.
    const Vec3 side(1, 0, 0), forward(0.2f, 0.5f, 1.f);
    const Quat got = lookRotation(forward, side);
    const Quat want = fromBasis(forward, side);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-6f);
}

} // namespace
} // namespace tov
