// What a camera's picture shows along a ray (DrawnScene), against the renderer's rules: front
// faces only (also under a mirroring scale), see-through meshes and other layers hide nothing,
// the skipped object and what is below it are passed; and the same answer per pixel as the
// OpenGL object-id pass.

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/render/Camera.h"
#include "platform/render/IdPass.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Occlusion.h"
#include "platform/render/RenderWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tov {
namespace {

class Drawn : public ::testing::Test {
protected:
    void SetUp() override { Screen::setSize(320, 180); }
    void TearDown() override { Screen::setSize(1280, 720); }
    GameObject* thing(const char* name, const char* mesh, Vec3 pos, Vec3 scale, GameObject* parent = nullptr) {
        GameObject* o = engine.createObject(name);
        if (parent) o->transform().setParent(&parent->transform(), false);
        o->transform().setPosition(pos);
        o->transform().setLocalScale(scale);
        o->addComponent<MeshRenderer>()->setMesh(mesh);
        return o;
    }
    Camera* camera(Vec3 pos, Vec3 lookAt) {
        GameObject* o = engine.createObject("Camera");
        o->transform().setPosition(pos);
        o->transform().lookAt(lookAt);
        return o->addComponent<Camera>();
    }
    Engine engine;
    RenderWorld& world = engine.add<RenderWorld>();
};

TEST_F(Drawn, TheNearestFrontFaceAlongTheRayIsWhatShows) {
    Camera* cam = camera({0.f, 0.f, -10.f}, {0.f, 0.f, 0.f});
    GameObject* box = thing("Box", "cube", {0.f, 0.f, 0.f}, Vec3(2.f));
    GameObject* front = thing("Front", "cube", {0.f, 0.f, -4.f}, Vec3(0.5f));
    const Ray ahead{{0.f, 0.f, -10.f}, {0.f, 0.f, 1.f}};
    struct Case {
        const char* what;
        const GameObject* skip;
        float maxDistance;
        const GameObject* expected;
        float distance;
    };
    const Case cases[] = {
        {"the small box in front", nullptr, 100.f, front, 5.75f},
        {"skipping it: the big box behind", front, 100.f, box, 9.f},
        {"not as far as anything", nullptr, 5.f, nullptr, 0.f},
    };
    const DrawnScene drawn(*cam);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawnHit h = drawn.raycast(ahead, c.maxDistance, c.skip);
        EXPECT_EQ(h.renderer ? &h.renderer->gameObject() : nullptr, c.expected);
        if (c.expected) EXPECT_NEAR(h.distance, c.distance, 1e-3f);
    }
}

TEST_F(Drawn, BackFacesSeeThroughMeshesAndOtherLayersHideNothing) {
    // a quad faces -z: seen from -z it shows, from +z it is culled as the renderer culls it
    GameObject* quad = thing("Quad", "quad", {0.f, 0.f, 0.f}, Vec3(4.f));
    Camera* fromFront = camera({0.f, 0.f, -5.f}, {0.f, 0.f, 0.f});
    EXPECT_TRUE(DrawnScene(*fromFront).raycast({{0.f, 0.f, -5.f}, {0.f, 0.f, 1.f}}).renderer);
    Camera* fromBehind = camera({0.f, 0.f, 5.f}, {0.f, 0.f, 0.f});
    EXPECT_FALSE(DrawnScene(*fromBehind).raycast({{0.f, 0.f, 5.f}, {0.f, 0.f, -1.f}}).renderer);
    // mirrored in x, the winding turns round: its front still faces -z
    quad->transform().setLocalScale(Vec3(-4.f, 4.f, 4.f));
    EXPECT_TRUE(DrawnScene(*fromFront).raycast({{0.f, 0.f, -5.f}, {0.f, 0.f, 1.f}}).renderer);
    EXPECT_FALSE(DrawnScene(*fromBehind).raycast({{0.f, 0.f, 5.f}, {0.f, 0.f, -1.f}}).renderer);
    // see-through, or on a layer the camera leaves out: nothing
    quad->getComponent<MeshRenderer>()->color.a = 0.5f;
    EXPECT_FALSE(DrawnScene(*fromFront).raycast({{0.f, 0.f, -5.f}, {0.f, 0.f, 1.f}}).renderer);
    quad->getComponent<MeshRenderer>()->color.a = 1.f;
    quad->layer = 8;
    fromFront->cullingMask = ~(1 << 8);
    EXPECT_FALSE(DrawnScene(*fromFront).raycast({{0.f, 0.f, -5.f}, {0.f, 0.f, 1.f}}).renderer);
}

TEST_F(Drawn, AChildIsPartOfItsParentWhenSkipped) {
    Camera* cam = camera({0.f, 0.f, -10.f}, {0.f, 0.f, 0.f});
    GameObject* parent = thing("Parent", "cube", {0.f, 0.f, 0.f}, Vec3(1.f));
    thing("Hat", "cube", {0.f, 0.f, -2.f}, Vec3(1.f), parent);
    GameObject* wall = thing("Wall", "cube", {0.f, 0.f, 3.f}, Vec3(5.f, 5.f, 0.2f));
    const DrawnHit h = DrawnScene(*cam).raycast({{0.f, 0.f, -10.f}, {0.f, 0.f, 1.f}}, 100.f, parent);
    ASSERT_TRUE(h.renderer);
    EXPECT_EQ(&h.renderer->gameObject(), wall);
}

// The object-id pass and DrawnScene agree pixel by pixel on a small cluttered scene.
TEST_F(Drawn, TheIdPassShowsWhatTheRaysSee) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions wo;
    wo.width = 320;
    wo.height = 180;
    wo.vsync = false;
    std::string error;
    auto window = Window::open(wo, error);
    if (before) ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_VIDEODRIVER");
    if (!window) GTEST_SKIP() << "no OpenGL context can be made here: " << error;
    Screen::setSize(320, 180);
    auto pass = IdPass::create(error);
    ASSERT_TRUE(pass) << error;

    Camera* cam = camera({2.f, 2.5f, -5.f}, {0.f, 0.5f, 0.f});
    // made nearest first, so that drawing order alone would get the picture wrong
    thing("Post", "cylinder", {1.2f, 1.f, -2.f}, Vec3(0.4f, 1.f, 0.4f));
    thing("Crate", "cube", {-1.5f, 0.5f, -1.f}, Vec3(1.f, 1.f, 1.f))->transform().setLocalEulerAngles({0.f, 30.f, 0.f});
    thing("Ball", "sphere", {0.f, 1.f, 0.f}, Vec3(2.f));
    thing("Mirror Cone", "cone", {1.5f, 0.5f, 1.f}, Vec3(-1.f, 1.f, 1.f));
    thing("Ground", "plane", {0.f, 0.f, 0.f}, Vec3(1.f));
    IdPicture pic;
    pass->draw(*cam, 320, 180, pic);
    const DrawnScene drawn(*cam);
    int agree = 0, either = 0, total = 0;
    for (int y = 0; y < pic.height; y += 3)
        for (int x = 0; x < pic.width; x += 3) {
            const DrawnHit h = drawn.raycast(cam->screenPointToRay(Vec3(x + 0.5f, y + 0.5f, 0.f)));
            MeshRenderer* shown = pic.at(x, y);
            ++total;
            if (!shown && !h.renderer) continue;
            ++either;
            agree += shown == h.renderer ? 1 : 0;
        }
    EXPECT_GT(either, total / 2) << "the scene fills most of the picture";
    EXPECT_GE(agree, either * 97 / 100) << agree << " of " << either << " drawn pixels agree";
    pass.reset();
    Screen::setSize(1280, 720);
}

} // namespace
} // namespace tov
