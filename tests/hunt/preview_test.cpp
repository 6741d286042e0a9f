// The preview camera's framing of the current target.

#include "hunt/TargetScript.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

struct PreviewScene {
    PreviewScene() {
        cube = GameObject::create("Cube");
        cube->addComponent<MeshRenderer>()->setMesh("cube");
        cube->transform().setLocalScale(Vec3(2.f));
        cube->transform().setPosition(Vec3(0.f, 1.f, 0.f));
        cam = GameObject::create("Preview")->addComponent<Camera>();
    }
    TargetScript* track() {
        auto* t = cube->addComponent<TargetScript>();
        t->followCam = cam;
        return t;
    }
    Engine engine;
    GameObject* cube;
    Camera* cam;
};

TEST(TargetPreview, StandingCubeIsCircledFromThePlusXSide) {
    PreviewScene s;
    s.engine.setFixedDeltaTime(100.f);
    auto* t = s.track();
    s.engine.step(0.f);  // start() and the first frame at angle 0
    EXPECT_NEAR(t->radius, 3.f, 1e-5f);
    EXPECT_NEAR(glm::distance(s.cam->transform().position(), Vec3(3, 3, 0)), 0.f, 1e-4f);
    Vec3 toCentre = glm::normalize(Vec3(0, 1, 0) - Vec3(3, 3, 0));
    EXPECT_NEAR(glm::dot(s.cam->transform().forward(), toCentre), 1.f, 1e-4f);
    // Half a turn at 0.8 rad/s takes pi / 0.8 s.
    const float half = 3.14159265f / 0.8f;
    const int frames = 100;
    for (int i = 0; i < frames; ++i) s.engine.step(half / frames);
    s.engine.step(0.f);  // place the camera at the angle reached
    EXPECT_NEAR(glm::distance(s.cam->transform().position(), Vec3(-3, 3, 0)), 0.f, 2e-3f);
}

TEST(TargetPreview, DesignerRadiusAndHeight) {
    PreviewScene s;
    auto* custom = s.cube->addComponent<CustomFollowCamOffset>();
    custom->radius = 5.f;
    custom->yOffset = 1.f;
    s.track();
    s.engine.step(0.f);
    Vec3 p = s.cam->transform().position();
    EXPECT_NEAR(glm::length(Vec2(p.x, p.z)), 5.f, 1e-4f);
    EXPECT_NEAR(p.y, 2.f, 1e-4f);  // centre 1 + size 2 - yOffset 1
}

TEST(TargetPreview, ZeroCountsAsSetAndMinusOneKeepsTheAutomaticValue) {
    PreviewScene s;
    auto* custom = s.cube->addComponent<CustomFollowCamOffset>();
    custom->rotationSpeed = 0.f;  // used: the camera stands still
    auto* t = s.track();
    s.engine.step(0.1f);
    Vec3 a = s.cam->transform().position();
    s.engine.step(0.5f);
    EXPECT_NEAR(glm::distance(s.cam->transform().position(), a), 0.f, 1e-5f);
    EXPECT_NEAR(t->radius, 3.f, 1e-5f);  // radius -1: automatic
}

TEST(TargetPreview, DesignerCanForceRideAlong) {
    // A designer override switches a standing target to the ride-along framing, whose camera
    // then sits at the centre plus the designer's offset, with the designer's orientation.
    PreviewScene s;
    auto* custom = s.cube->addComponent<CustomFollowCamOffset>();
    custom->overrideIsStatic = true;
    custom->isStatic = false;
    s.track();
    s.engine.step(0.f);
    EXPECT_NEAR(glm::distance(s.cam->transform().position(), Vec3(0, 1, 0)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::dot(s.cam->transform().forward(), Vec3(0, 0, 1)), 1.f, 1e-5f);
}

} // namespace
} // namespace tov
