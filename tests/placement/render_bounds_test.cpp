// The combined render bounds of an object tree, and what its users make of an empty one.

#include "hunt/TargetScript.h"
#include "placement/Utility.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tov {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Infinite corners are what lets an empty tree be told apart from a tree whose renderer sits at
// the origin. Adding +inf and -inf gives NaN, so a centre averaged from these corners would be
// NaN, hence the separate check on the centre.
TEST(RenderBounds, TreeWithoutRendererIsTheEmptyStartBox) {
    Engine engine;
    GameObject* root = engine.createObject("Root");
    engine.createObject("Empty Child", &root->transform());
    GameObject* hidden = engine.createObject("Hidden", &root->transform());
    hidden->setActive(false);
    engine.createObject("Grandchild", &hidden->transform());

    Bounds b = Utility::GetRenderBounds(*root);
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(b.min()[a], kInf);
        EXPECT_EQ(b.max()[a], -kInf);
        EXPECT_FALSE(std::isnan(b.center[a]));
    }
    EXPECT_TRUE(b.isEmpty());
    // With max.y at -inf the sum stays -inf, so the floor of 40 wins.
    EXPECT_EQ(std::max(b.max().y + 20.f, 40.f), 40.f) << "the view's height limits fall back to their floors";
    // An empty box meets no ray, holds no point, and widens to exactly what is added to it.
    EXPECT_FALSE(rayIntersectsBounds(Ray{Vec3(0.f, 5.f, 0.f), glm::normalize(Vec3(0.3f, -1.f, 0.2f))}, b));
    EXPECT_FALSE(b.contains(Vec3(0.f)));
    Bounds grown = b;
    // The second argument is the half size: 1 - 0.5 = 0.5 and 1 + 0.5 = 1.5 on x. Any trace of the
    // start box, such as a point at the origin, would pull the minimum down to 0.
    grown.encapsulate(Bounds{Vec3(1.f, 2.f, 3.f), Vec3(0.5f)});
    EXPECT_FALSE(grown.isEmpty());
    EXPECT_EQ(grown.min(), Vec3(0.5f, 1.5f, 2.5f));
    EXPECT_EQ(grown.max(), Vec3(1.5f, 2.5f, 3.5f));
}

// B is active itself but sits below an inactive parent, so a search that skips inactive branches
// would return A's box alone.
TEST(RenderBounds, RenderersAnywhereBelowInactiveOnesIncluded) {
    Engine engine;
    GameObject* root = engine.createObject("Root");
    GameObject* a = engine.createObject("A", &root->transform());
    a->transform().setPosition({-3, 0, 0});
    a->addComponent<MeshRenderer>()->setMesh("cube");
    GameObject* hidden = engine.createObject("Hidden", &root->transform());
    hidden->setActive(false);
    GameObject* b = engine.createObject("B", &hidden->transform());
    b->transform().setPosition({4, 2, 1});
    b->addComponent<MeshRenderer>()->setMesh("cube");

    Bounds box = Utility::GetRenderBounds(*root);
    EXPECT_FALSE(box.isEmpty());
    // The unit cubes reach 0.5 to each side of their positions: on x from -3 - 0.5 to 4 + 0.5, on
    // y from A's -0.5 to B's 2 + 0.5.
    EXPECT_EQ(box.min(), Vec3(-3.5f, -0.5f, -0.5f));
    EXPECT_EQ(box.max(), Vec3(4.5f, 2.5f, 1.5f));
    // A single renderer gives its own box; a flat one (zero thickness) is not empty.
    GameObject* sheet = engine.createObject("Sheet");
    sheet->addComponent<MeshRenderer>()->setMesh("plane");
    Bounds flat = Utility::GetRenderBounds(*sheet);
    EXPECT_FALSE(flat.isEmpty());
    // The ray drops onto (1, 0, 1), inside the sheet's span of -5 to 5 on x and z. Treating zero
    // height as empty would lose this hit.
    EXPECT_TRUE(rayIntersectsBounds(Ray{Vec3(1.f, 5.f, 1.f), Vec3(0.f, -1.f, 0.f)}, flat));
    EXPECT_EQ(flat.size(), Vec3(10.f, 0.f, 10.f));
}

// The target's render bounds are the empty box, whose infinite corners must not reach the camera's
// position or rotation.
TEST(RenderBounds, PreviewOfATargetWithoutRendererLooksAtItsPosition) {
    Engine engine;
    GameObject* target = GameObject::create("Invisible Target");
    target->transform().setPosition({2.f, 1.f, -4.f});
    Camera* cam = GameObject::create("Preview")->addComponent<Camera>();
    auto* script = target->addComponent<TargetScript>();
    script->followCam = cam;
    // The camera's transform is read only after this step; a zero time step is enough for the
    // script to place it.
    engine.step(0.f);
    Vec3 p = cam->transform().position();
    Quat q = cam->transform().rotation();
    for (int a = 0; a < 3; ++a) EXPECT_TRUE(std::isfinite(p[a])) << "axis " << a;
    for (int a = 0; a < 4; ++a) EXPECT_TRUE(std::isfinite(q[a])) << "rotation " << a;
    // A camera still at the origin would be about 4.58 away from (2, 1, -4) and fail here.
    EXPECT_NEAR(glm::distance(p, target->transform().position()), 0.f, 1e-4f);
}

} // namespace
} // namespace tov
