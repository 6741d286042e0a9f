// Camera math: rays through pixels, world <-> screen <-> viewport, viewport rectangles, render
// textures, which camera is the main one and the order cameras draw in.

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tov {
namespace {

constexpr float kPi = 3.14159265358979f;

// Compares each component on its own, so `tol` bounds the error per axis and not the distance
// between the points. A failure does not stop the test, and `what` names the check that failed
// inside the loops.
void expectNear(Vec3 a, Vec3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Screen size is static state that outlives a test, so it is set to 1280x720 both before and after
// each one; a test may then resize it freely. The engine is a member, so each test starts with no
// cameras from the others.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::setSize(1280, 720); }
    void TearDown() override { Screen::setSize(1280, 720); }

    // Every call adds one more object, and earlier cameras stay in the engine until the test ends.
    // Tests that loop over cases therefore collect cameras and must use the returned pointer, not
    // look one up.
    Camera* makeCamera(Vec3 pos, Vec3 euler, float fov = 60.f) {
        GameObject* o = engine.createObject("Cam");
        o->transform().setPosition(pos);
        o->transform().setLocalEulerAngles(euler);
        auto* c = o->addComponent<Camera>();
        c->fieldOfView = fov;
        return c;
    }

    Engine engine;
    // Must stay below `engine`: members are initialised in declaration order, and this one calls
    // `add` on it. It also puts the system in place before a test body creates its first camera.
    RenderWorld& renderWorld = engine.add<RenderWorld>();
};

// `fov` is the vertical field of view in degrees, and `width` and `height` are the screen size in
// pixels.
struct Pose {
    Vec3 position;
    Vec3 euler;
    float fov;
    int width, height;
};

// The first pose has no rotation, so an error there is in the projection alone. The last looks
// almost straight down on a portrait screen, where the aspect is below 1.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, 60.f, 1280, 720},
    {{3, 5, -10}, {30, 0, 0}, 45.f, 1280, 720},
    {{-2, 1, 4}, {10, 135, 0}, 75.f, 800, 600},
    {{0, 12, 0}, {89, -40, 5}, 30.f, 640, 1136},
};

TEST_F(CameraTest, PixelRaysFollowTheFieldOfView) {
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(testing::Message() << "fov " << pose.fov << " screen " << pose.width << "x" << pose.height);
        Screen::setSize(pose.width, pose.height);
        Camera* cam = makeCamera(pose.position, pose.euler, pose.fov);
        const Quat rot = cam->transform().rotation();
        // Half the height of the view at distance 1. For 60 degrees this is 0.577, and with an
        // aspect of 1.778 the half width is 1.026.
        const float tanHalf = std::tan(pose.fov * 0.5f * kPi / 180.f);
        const float aspect = static_cast<float>(pose.width) / static_cast<float>(pose.height);
        // (screen fraction x, y) -> the direction in camera space (x right, y up, z forward)
        const struct {
            float fx, fy;
        } points[] = {{0.5f, 0.5f}, {0.f, 0.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 1.f}, {0.5f, 1.f}, {0.25f, 0.75f}};
        for (auto p : points) {
            SCOPED_TRACE(testing::Message() << "at " << p.fx << ", " << p.fy);
            Ray ray = cam->screenPointToRay({p.fx * pose.width, p.fy * pose.height, 0.f});
            // Maps fractions from 0..1 to -1..1 and scales them to the view's half size at
            // distance 1. In the first pose (0.25, 0.75) gives (-0.513, 0.289, 1).
            Vec3 local((p.fx * 2.f - 1.f) * tanHalf * aspect, (p.fy * 2.f - 1.f) * tanHalf, 1.f);
            Vec3 expected = glm::normalize(rot * local);
            expectNear(ray.direction, expected, 1e-4f, "direction");
            EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
            // The ray starts on the near plane.
            EXPECT_NEAR(glm::dot(ray.origin - pose.position, rot * vecForward()), cam->nearClipPlane, 1e-4f);
            // The viewport form of the same point gives the same ray.
            Ray v = cam->viewportPointToRay({p.fx, p.fy, 0.f});
            expectNear(v.direction, ray.direction, 1e-5f, "viewport ray");
        }
        // The centre pixel looks straight ahead.
        Ray centre = cam->screenPointToRay({pose.width * 0.5f, pose.height * 0.5f, 0.f});
        expectNear(centre.direction, cam->transform().forward(), 1e-5f, "centre");
        // Corner to opposite corner at the top spans the horizontal field of view.
        Ray left = cam->viewportPointToRay({0.f, 0.5f, 0.f}), right = cam->viewportPointToRay({1.f, 0.5f, 0.f});
        // Both directions have unit length, so their dot product is the cosine of the angle
        // between them. The first pose gives about 91.5 degrees across, against 60 from bottom to
        // top.
        float hfov = std::acos(glm::dot(left.direction, right.direction));
        EXPECT_NEAR(hfov, 2.f * std::atan(tanHalf * aspect), 1e-4f);
        Ray bottom = cam->viewportPointToRay({0.5f, 0.f, 0.f}), top = cam->viewportPointToRay({0.5f, 1.f, 0.f});
        EXPECT_NEAR(std::acos(glm::dot(bottom.direction, top.direction)), pose.fov * kPi / 180.f, 1e-4f);
    }
}

TEST_F(CameraTest, WorldToScreenAndBack) {
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(testing::Message() << "pose at " << pose.position.x << ", " << pose.position.y);
        Screen::setSize(pose.width, pose.height);
        Camera* cam = makeCamera(pose.position, pose.euler, pose.fov);
        const Transform& t = cam->transform();
        const Vec3 centre(pose.width * 0.5f, pose.height * 0.5f, 0.f);
        // Points in front of the camera, described in its own frame: right, up, forward.
        const Vec3 offsets[] = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {-2, -1, 8}, {0.5f, 0.25f, 2}, {3, 2, 40}};
        for (Vec3 o : offsets) {
            SCOPED_TRACE(testing::Message() << "offset " << o.x << ", " << o.y << ", " << o.z);
            // Built from the camera's own axes, so the expected screen position depends on the
            // offset alone, whatever the pose.
            Vec3 world = t.position() + t.right() * o.x + t.up() * o.y + t.forward() * o.z;
            Vec3 s = cam->worldToScreenPoint(world);
            EXPECT_NEAR(s.z, o.z, 1e-3f) << "z is the distance in front";
            // +x of the camera is to the right on the screen, +y up.
            if (o.x > 0) {
                // The one pixel margin checks only the direction. The smallest shift in these
                // cases is far larger, about 19 pixels for 2 up at distance 40 with the 75 degree
                // lens.
                EXPECT_GT(s.x, centre.x + 1.f);
            } else if (o.x < 0) {
                EXPECT_LT(s.x, centre.x - 1.f);
            } else {
                EXPECT_NEAR(s.x, centre.x, 1e-2f);
            }
            if (o.y > 0) {
                EXPECT_GT(s.y, centre.y + 1.f);
            } else if (o.y < 0) {
                EXPECT_LT(s.y, centre.y - 1.f);
            }
            // Perspective: pixels from the centre = offset / distance * focal length in pixels.
            const float focal = pose.height * 0.5f / std::tan(pose.fov * 0.5f * kPi / 180.f);
            // The same focal length serves x and y because pixels are square. At 60 degrees and
            // 720 pixels high it is about 623.5, so 1 unit right at distance 5 lands 124.7 pixels
            // from the centre.
            EXPECT_NEAR(s.x - centre.x, o.x / o.z * focal, 0.05f);
            EXPECT_NEAR(s.y - centre.y, o.y / o.z * focal, 0.05f);
            // The tolerance grows with distance, since the same error in pixels covers more of the
            // world further away: 0.004 at distance 2, 0.08 at 40.
            expectNear(cam->screenToWorldPoint(s), world, 2e-3f * o.z, "back to the world");
            Vec3 v = cam->worldToViewportPoint(world);
            expectNear(cam->viewportToScreenPoint(v), s, 1e-2f, "viewport -> screen");
            expectNear(cam->viewportToWorldPoint(v), world, 2e-3f * o.z, "viewport -> world");
            // The ray through that pixel passes through the point.
            Ray r = cam->screenPointToRay(s);
            Vec3 toPoint = world - r.origin;
            // With a unit direction, the length of the cross product is the distance from the
            // point to the ray's line. It does not matter that the ray starts on the near plane
            // and not at the camera.
            EXPECT_NEAR(glm::length(glm::cross(r.direction, toPoint)), 0.f, 2e-3f * o.z);
        }
        // A point behind the camera has a negative distance.
        EXPECT_LT(cam->worldToScreenPoint(t.position() - t.forward() * 3.f).z, 0.f);
    }
}

TEST_F(CameraTest, ViewportRectanglesMapScreenPixels) {
    struct Case {
        // x and y are the lower left corner, z and w the width and height, all as fractions of the
        // screen.
        Vec4 rect;
        int width, height;
    };
    const Case cases[] = {{{0.f, 0.f, 1.f, 1.f}, 1280, 720},
                          {{0.25f, 0.5f, 0.5f, 0.25f}, 1280, 720},
                          {{0.7f, 0.05f, 0.25f, 0.3f}, 1000, 800},
                          {{0.5f, 0.5f, 0.8f, 0.8f}, 640, 480}};  // sticks out: cut at the screen's edge
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rect " << c.rect.x << " " << c.rect.y << " " << c.rect.z << " " << c.rect.w);
        Screen::setSize(c.width, c.height);
        Camera* cam = makeCamera({1, 2, 3}, {20, 30, 0});
        cam->rect = c.rect;
        const float x0 = c.rect.x * c.width, y0 = c.rect.y * c.height;
        // Cuts the far edges only, as every case starts inside the screen. In the last case 0.5 +
        // 0.8 is cut to 1, leaving 320x240 pixels of 640x480.
        const float x1 = std::min(c.rect.x + c.rect.z, 1.f) * c.width, y1 = std::min(c.rect.y + c.rect.w, 1.f) * c.height;
        Vec4 pr = cam->pixelRect();
        EXPECT_NEAR(pr.x, x0, 1e-3f);
        EXPECT_NEAR(pr.y, y0, 1e-3f);
        EXPECT_NEAR(pr.z, x1 - x0, 1e-3f);
        EXPECT_NEAR(pr.w, y1 - y0, 1e-3f);
        // Rounded, not truncated, because the float difference can land just under a whole number.
        EXPECT_EQ(cam->pixelWidth(), static_cast<int>(std::lround(x1 - x0)));
        // The aspect follows the cut rectangle, not the screen: 250x240 in the third case gives
        // 1.042, while the screen's is 1.25.
        EXPECT_NEAR(cam->aspect(), (x1 - x0) / (y1 - y0), 1e-4f);
        // Corners and a point between them.
        expectNear(cam->screenToViewportPoint({x0, y0, 4.f}), {0.f, 0.f, 4.f}, 1e-5f, "lower left");
        expectNear(cam->screenToViewportPoint({x1, y1, 4.f}), {1.f, 1.f, 4.f}, 1e-5f, "upper right");
        // Viewport coordinates are relative to the camera's rectangle, and z passes through
        // unchanged. In the second case this point is pixel (480, 495).
        Vec3 mid = cam->screenToViewportPoint({x0 + (x1 - x0) * 0.25f, y0 + (y1 - y0) * 0.75f, 1.f});
        expectNear(mid, {0.25f, 0.75f, 1.f}, 1e-5f, "inside");
        expectNear(cam->viewportToScreenPoint(mid), {x0 + (x1 - x0) * 0.25f, y0 + (y1 - y0) * 0.75f, 1.f}, 1e-3f, "back");
        // The centre of the camera's own rectangle looks straight ahead.
        Ray r = cam->screenPointToRay({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.f});
        expectNear(r.direction, cam->transform().forward(), 1e-5f, "centre of the rect");
    }
}

TEST_F(CameraTest, RenderTextureCamerasUseTheTextureSize) {
    Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0});
    cam->rect = {0.5f, 0.5f, 0.5f, 0.5f};  // ignored for a texture
    cam->targetTextureSize = {256.f, 128.f};
    EXPECT_TRUE(cam->rendersToTexture());
    Vec4 pr = cam->pixelRect();
    EXPECT_EQ(pr, Vec4(0.f, 0.f, 256.f, 128.f));
    // Using the screen and `rect` instead would give 640x360, an aspect of 1.78.
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    Ray r = cam->screenPointToRay({128.f, 64.f, 0.f});
    expectNear(r.direction, vecForward(), 1e-5f, "texture centre");
    // One zero side is enough to stop the camera from counting as drawing to a texture.
    cam->targetTextureSize = {0.f, 128.f};
    EXPECT_FALSE(cam->rendersToTexture());
}

TEST_F(CameraTest, CustomProjectionReplacesThePerspectiveUntilReset) {
    Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0}, 60.f);
    const Mat4 perspective = cam->projectionMatrix();
    // A narrower lens, set directly (as the scaled AR view does).
    Mat4 narrow = perspective;
    // These two entries scale x and y. Doubling them moves every point twice as far from the
    // centre of the view.
    narrow[0][0] *= 2.f;
    narrow[1][1] *= 2.f;
    cam->setProjectionMatrix(narrow);
    EXPECT_EQ(cam->projectionMatrix(), narrow);
    Vec3 s = cam->worldToViewportPoint({1.f, 0.f, 5.f});
    // The reset happens inside this lambda, so `s` has to be measured before it. The point is at
    // about x = 0.597 here and 0.695 through the narrow lens.
    Vec3 wide = [&] {
        cam->resetProjectionMatrix();
        return cam->worldToViewportPoint({1.f, 0.f, 5.f});
    }();
    EXPECT_NEAR(s.x - 0.5f, (wide.x - 0.5f) * 2.f, 1e-5f);
    EXPECT_EQ(cam->projectionMatrix(), perspective);
}

TEST_F(CameraTest, MainCameraAndDrawOrder) {
    Camera* a = makeCamera({0, 0, 0}, {0, 0, 0});
    Camera* b = makeCamera({0, 0, 0}, {0, 0, 0});
    Camera* c = makeCamera({0, 0, 0}, {0, 0, 0});
    Camera* d = makeCamera({0, 0, 0}, {0, 0, 0});
    a->depth = 2.f;
    b->depth = -1.f;
    c->depth = 2.f;
    d->depth = 0.f;
    EXPECT_EQ(Camera::main(), nullptr);  // nobody is tagged
    c->gameObject().tag = "MainCamera";
    d->gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(), c);  // the first tagged one in creation order
    // Lowest depth first: -1, 0, 2, 2. `a` and `c` tie and keep their creation order.
    EXPECT_EQ(Camera::inDrawOrder(), (std::vector<Camera*>{b, d, a, c}));
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{a, b, c, d}));

    c->setEnabled(false);
    // A disabled camera is passed over although it still has the tag, so the next tagged one takes
    // its place.
    EXPECT_EQ(Camera::main(), d);
    b->gameObject().setActive(false);
    // Both ways of switching off count: `c` is disabled itself, while `b` is on an inactive
    // object.
    EXPECT_EQ(Camera::inDrawOrder(), (std::vector<Camera*>{d, a}));
    destroy(d->gameObject());
    // The checks below come after a full frame, so they do not settle whether `d` leaves the lists
    // at once or during the step.
    engine.step(0.02f);
    // `c` still carries the tag but is disabled, and `a`, the one camera left, was never tagged.
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{a}));
}

} // namespace
} // namespace tov
