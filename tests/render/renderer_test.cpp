// Which mesh renderers a camera draws (culling masks, disabled and inactive ones), the headless
// renderer's frame plan, lighting defaults, the built-in shader programs, and the OpenGL
// renderer's pixels against the camera math (an off-screen context; skipped only where no OpenGL
// context can be made at all).

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Prefs.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/gl/Program.h"
#include "platform/render/shaders/Shaders.h"
#include "platform/ui/UiDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace tov {
namespace {

// The layer is a bit number from 0 to 31, matched against a camera's mask. Passing null as the
// mesh leaves the renderer without one, which the drawable test needs.
MeshRenderer* addRenderer(Engine& e, const char* name, int layer, const char* mesh = "cube") {
    GameObject* o = e.createObject(name);
    o->layer = layer;
    auto* r = o->addComponent<MeshRenderer>();
    if (mesh) r->setMesh(mesh);
    return r;
}

// Bit n of the mask stands for layer n. Cameras of lower depth are drawn earlier.
Camera* addCamera(Engine& e, const char* name, int mask, float depth = 0.f) {
    GameObject* o = e.createObject(name);
    auto* c = o->addComponent<Camera>();
    c->cullingMask = mask;
    c->depth = depth;
    return c;
}

// Sorted, so that the comparisons do not depend on the order in which renderers are listed.
std::vector<std::string> names(const std::vector<MeshRenderer*>& rs) {
    std::vector<std::string> out;
    for (auto* r : rs) out.push_back(r->gameObject().name);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(CameraCulling, MasksDecideWhatEachCameraDraws) {
    Engine engine;
    engine.add<RenderWorld>();
    addRenderer(engine, "ground", Layers::kDefault);
    addRenderer(engine, "water", Layers::kWater);
    addRenderer(engine, "target", Layers::kTarget);
    addRenderer(engine, "rabbit", Layers::kRabbitCam);
    // The highest layer there is: its bit is the sign bit of the int mask.
    addRenderer(engine, "high", 31);
    struct Case {
        int mask;
        std::vector<std::string> expected;
    };
    // -1 has all bits set and sees everything, 0 sees nothing. The last mask is shifted as
    // unsigned and then cast, because shifting a signed 1 into the sign bit is not defined in
    // older C++ standards.
    const Case cases[] = {
        {-1, {"ground", "high", "rabbit", "target", "water"}},
        {0, {}},
        {1 << Layers::kTarget, {"target"}},
        {(1 << Layers::kDefault) | (1 << Layers::kWater), {"ground", "water"}},
        {~(1 << Layers::kRabbitCam), {"ground", "high", "target", "water"}},
        {static_cast<int>(1u << 31), {"high"}},
    };
    const auto candidates = drawableRenderers(engine);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask);
        Camera* cam = addCamera(engine, "cam", c.mask);
        EXPECT_EQ(names(camerasVisibleRenderers(*cam, candidates)), c.expected);
    }
}

// One renderer for each reason not to be drawn: switched off, on an inactive object, without a
// mesh, below an inactive parent, and marked for destruction. Only the plain one may be left over.
TEST(CameraCulling, OnlyDrawableRenderersCount) {
    Engine engine;
    engine.add<RenderWorld>();
    addRenderer(engine, "shown", 0);
    addRenderer(engine, "disabled", 0)->setEnabled(false);
    addRenderer(engine, "inactive", 0)->gameObject().setActive(false);
    addRenderer(engine, "meshless", 0, nullptr);
    GameObject* parent = engine.createObject("hidden parent");
    parent->setActive(false);
    GameObject* child = engine.createObject("under hidden", &parent->transform());
    child->addComponent<MeshRenderer>()->setMesh("sphere");
    MeshRenderer* doomed = addRenderer(engine, "destroyed", 0);
    // The object still exists until the frame ends, so the drawable check must look at the mark
    // and not wait for the object to go.
    destroy(doomed->gameObject());  // asked for, gone at the end of the frame

    Camera* cam = addCamera(engine, "cam", -1);
    EXPECT_EQ(names(drawableRenderers(engine)), std::vector<std::string>{"shown"});
    // Handed a list with everything in it, the camera still skips what cannot be drawn.
    std::vector<MeshRenderer*> everything = engine.findObjectsOfType<MeshRenderer>(true);
    // camerasVisibleRenderers has to repeat the drawable check itself and may not count on its
    // caller having filtered the list.
    EXPECT_EQ(names(camerasVisibleRenderers(*cam, everything)), std::vector<std::string>{"shown"});

    // A renderer of another engine is not this engine's to draw.
    {
        Engine other;
        other.add<RenderWorld>();
        addRenderer(other, "other engine", 0);
        EXPECT_EQ(names(drawableRenderers(engine)), std::vector<std::string>{"shown"});
        // Checked from both sides while the two engines are alive together: neither may pick up
        // the other's renderer.
        EXPECT_EQ(names(drawableRenderers(other)), std::vector<std::string>{"other engine"});
    }
}

// Each engine's render world lists its own renderers, cameras and lights, whatever their state,
// takes in what was there before it was added, and lets deleted components go.
TEST(RenderWorld, ListsTheComponentsOfItsEngine) {
    Engine engine;
    // Made before the render world exists; the world has to collect it when it is added.
    MeshRenderer* early = addRenderer(engine, "early", 0);
    auto& world = engine.add<RenderWorld>();
    MeshRenderer* hidden = addRenderer(engine, "hidden", 0);
    hidden->gameObject().setActive(false);
    Camera* cam = addCamera(engine, "cam", -1);
    Light* sun = engine.createObject("sun")->addComponent<Light>();
    EXPECT_EQ(names(world.meshRenderers()), (std::vector<std::string>{"early", "hidden"}));
    // The static lists speak for the current engine, which is still this one, so they must equal
    // what its world holds.
    EXPECT_EQ(MeshRenderer::all(), world.meshRenderers());
    EXPECT_EQ(world.cameras(), std::vector<Camera*>{cam});
    EXPECT_EQ(Light::all(), std::vector<Light*>{sun});
    {
        Engine other;  // current while it lives: the static lists are its own
        Camera* otherCam = addCamera(other, "other cam", -1);
        EXPECT_TRUE(MeshRenderer::all().empty()) << "an engine without a render world lists nothing";
        EXPECT_TRUE(Camera::allCameras().empty());
        other.add<RenderWorld>();
        // Adding the world late brings in the camera that was made before it.
        EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{otherCam});
        EXPECT_EQ(world.cameras(), std::vector<Camera*>{cam});
    }
    // With the inner engine gone the outer one is current again, and the static list goes back to
    // its camera.
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{cam});
    // The first call removes a whole object, the second only the Light component. Both take effect
    // during the step below, after which the lists must no longer hold pointers to them.
    destroy(early->gameObject());
    destroy(sun);
    engine.step(0.02f);
    EXPECT_EQ(names(world.meshRenderers()), std::vector<std::string>{"hidden"});
    EXPECT_TRUE(world.lights().empty());
}

// The cameras are made out of order on purpose of the check: main with depth 0 must come before
// preview with depth 1, and the disabled camera gets no pass although its depth of -5 is the
// lowest. Main sees all three renderers, preview just the one on the target layer.
TEST(NullRenderer, PlansTheFrameLikeTheRealOne) {
    Engine engine;
    engine.add<RenderWorld>();
    addRenderer(engine, "a", 0);
    addRenderer(engine, "b", 0);
    addRenderer(engine, "t", Layers::kTarget);
    Camera* preview = addCamera(engine, "preview", 1 << Layers::kTarget, 1.f);
    preview->targetTextureSize = {256, 256};
    Camera* main = addCamera(engine, "main", -1, 0.f);
    Camera* off = addCamera(engine, "off", -1, -5.f);
    off->setEnabled(false);
    // Stepping the engine makes the RenderSystem render a frame, so the plan can be read right
    // after it without a call to render().
    Renderer& renderer = engine.add<RenderSystem>(std::make_unique<NullRenderer>()).renderer();
    engine.step(0.02f);
    const auto& passes = renderer.lastFrame().cameras;
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].camera, main);
    EXPECT_EQ(passes[0].renderers, 3);
    EXPECT_EQ(passes[1].camera, preview);
    EXPECT_EQ(passes[1].renderers, 1);
    Image none;
    // There are no pixels to hand out without a real renderer, and callers have to cope with the
    // false.
    EXPECT_FALSE(renderer.capture(none));
}

TEST(Lighting, DefaultsUntilTheSceneSaysOtherwise) {
    Engine engine;
    engine.add<RenderWorld>();
    // Resolved first in an empty scene, so that what comes back is purely the default look.
    SceneLighting l = resolveLighting(engine);
    EXPECT_TRUE(l.hasSun);
    EXPECT_LT(l.sunDirection.y, -0.5f) << "the default sun shines from above";
    EXPECT_GT(l.sunDirection.z, 0.f) << "from the viewer's side towards the scene";
    EXPECT_GT(l.sunColor.r, l.sunColor.b) << "warm";
    EXPECT_TRUE(l.points.empty());

    GameObject* sun = engine.createObject("Sun");
    // A light shines along its object's forward axis; 90 degrees about x turns that from +z to
    // straight down, hence the -1 expected below.
    sun->transform().setLocalEulerAngles({90.f, 0.f, 0.f});
    auto* light = sun->addComponent<Light>();
    light->color = {0.5f, 0.5f, 1.f, 1.f};
    light->intensity = 2.f;
    light->shadows = false;
    GameObject* lamp = engine.createObject("Lamp");
    lamp->transform().setPosition({1, 2, 3});
    auto* point = lamp->addComponent<Light>();
    // A point light goes into the list of points and must not be taken for the sun.
    point->type = LightType::Point;
    point->range = 4.f;
    auto* settings = engine.createObject("Look")->addComponent<RenderSettings>();
    settings->skyTop = {0.1f, 0.2f, 0.3f, 1.f};
    settings->fogDensity = 0.05f;

    l = resolveLighting(engine);
    EXPECT_NEAR(l.sunDirection.y, -1.f, 1e-5f);
    // Colour times intensity: (0.5, 0.5, 1) * 2. The result may go above 1 and is not cut off
    // here.
    EXPECT_EQ(l.sunColor, Vec3(1.f, 1.f, 2.f));
    EXPECT_FALSE(l.sunShadows);
    ASSERT_EQ(l.points.size(), 1u);
    EXPECT_EQ(l.points[0].position, Vec3(1, 2, 3));
    EXPECT_EQ(l.points[0].range, 4.f);
    EXPECT_EQ(l.skyTop, settings->skyTop);
    EXPECT_EQ(l.fogDensity, 0.05f);

    // A disabled light counts as absent. The scene's sun had its shadows off, so finding them on
    // again shows that the default sun has taken over.
    light->setEnabled(false);
    EXPECT_LT(resolveLighting(engine).sunDirection.z, 1.f);
    EXPECT_TRUE(resolveLighting(engine).sunShadows) << "back to the default sun";
}

// ----------------------------------------------------------------------------- real pixels

/// An off-screen OpenGL context for the whole test suite (made once).
struct GLContext {
    std::unique_ptr<Window> window;
    std::string error;
};
// The static is filled on the first call and kept until the program ends. A failure is kept too:
// window stays null, error holds the reason, and the tests that need OpenGL skip themselves
// without trying again.
GLContext& glContext() {
    static GLContext ctx = [] {
        GLContext c;
        // Asked for explicitly, as the window wants; put back afterwards so that the programs
        // other tests start see the environment they were given.
        const char* before = std::getenv("SDL_VIDEODRIVER");
        // Copied at once, because the pointer from getenv may no longer be valid after setenv has
        // changed the variable.
        const std::string saved = before ? before : "";
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions wo;
        // The same size as Screen::setSize in SetUp and the width the first pixel test expects;
        // change them together.
        wo.width = 320;
        wo.height = 240;
        wo.vsync = false;
        c.window = Window::open(wo, c.error);
        // Tells a variable that was not set from one that was empty: the first is removed again,
        // the second gets its empty value back.
        if (before) ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
        else ::unsetenv("SDL_VIDEODRIVER");
        return c;
    }();
    return ctx;
}

// Sums the differences of red, green and blue, from 0 for equal to 765 for black against white;
// alpha is ignored. The colour 0.9, 0.1, 0.1 becomes 229, 25, 25 by cutting off, so a pixel of
// 230, 26, 24 is at distance 3. Limits in the tests therefore need a few steps of room.
int colourDistance(const std::uint8_t* p, Color c) {
    return std::abs(p[0] - static_cast<int>(c.r * 255)) + std::abs(p[1] - static_cast<int>(c.g * 255)) +
           std::abs(p[2] - static_cast<int>(c.b * 255));
}

// Each test gets its own engine and renderer on the shared context. A test places cameras and
// things, calls frame() for a picture, and uses at() to look up the pixel where a camera's own
// math puts a world point, so the picture is checked against the camera and not against fixed
// coordinates.
class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        GLContext& ctx = glContext();
        // Skipping leaves SetUp here and the test body does not run, but TearDown still does, with
        // renderer null.
        if (!ctx.window) GTEST_SKIP() << "no OpenGL context can be made here: " << ctx.error;
        Screen::setSize(320, 240);
        std::string error;
        GLRendererOptions opts;
        opts.multisample = 0;  // exact colours at the sampled pixels
        renderer = GLRenderer::create(error, opts);
        ASSERT_TRUE(renderer) << error;
        // Flat, even light: a plain colour comes out as itself.
        auto* look = engine.createObject("Look")->addComponent<RenderSettings>();
        // Ambient light is white from above and from below, so no face is tinted or darkened by
        // the way it points. Tests about light lower ambientIntensity first to make room for a
        // difference.
        look->ambientColor = look->groundColor = {1.f, 1.f, 1.f, 1.f};
        look->ambientIntensity = 1.f;
        GameObject* sun = engine.createObject("Sun");
        // The sun has to exist even though it gives no light: in a scene without one the default
        // sun would shine and change the colours.
        sun->addComponent<Light>()->intensity = 0.f;
    }
    void TearDown() override {
        renderer.reset();
        // The screen size is shared by the whole program, so it is put back for the tests that
        // follow.
        Screen::setSize(1280, 720);
    }

    // The culling mask and the depth keep the component's own defaults; tests that need others set
    // them on the returned camera.
    Camera* camera(Vec3 pos, Vec3 euler, CameraClearFlags clear, Color background) {
        GameObject* o = engine.createObject("Camera");
        o->transform().setPosition(pos);
        o->transform().setLocalEulerAngles(euler);
        auto* c = o->addComponent<Camera>();
        c->clearFlags = clear;
        c->backgroundColor = background;
        return c;
    }
    // The size multiplies the mesh's own dimensions, so a plane of size 1 is ten units wide.
    // Shadows are off here, and a test about them turns them on for the casters it wants.
    MeshRenderer* thing(const char* mesh, Vec3 pos, float size, Color color, int layer = 0) {
        GameObject* o = engine.createObject(mesh);
        o->transform().setPosition(pos);
        o->transform().setLocalScale(Vec3(size));
        o->layer = layer;
        auto* r = o->addComponent<MeshRenderer>();
        r->setMesh(mesh);
        r->color = color;
        r->castShadows = false;
        return r;
    }
    Image frame(const UiDrawList* ui = nullptr) {
        // The step comes first so that changes made by the test, such as moved or newly made
        // objects, are settled before the picture is drawn.
        engine.step(0.02f);
        renderer->render(ui);
        Image img;
        EXPECT_TRUE(renderer->capture(img));
        return img;
    }
    /// The pixel where the camera projects `world` (the image's rows run top to bottom).
    static const std::uint8_t* at(const Image& img, const Camera& cam, Vec3 world) {
        // Screen points count y from the bottom, image rows from the top: in a picture 240 high, y
        // = 180 becomes row 59. A point outside the view is clamped to the nearest edge pixel and
        // gives no error, so test points must lie inside. The pointer returned leads into the
        // image, which has to outlive it.
        Vec3 s = cam.worldToScreenPoint(world);
        int x = std::clamp(static_cast<int>(s.x), 0, img.width - 1);
        int y = std::clamp(img.height - 1 - static_cast<int>(s.y), 0, img.height - 1);
        return img.pixel(x, y);
    }

    Engine engine;
    // Declared after engine because its initialiser uses it; members are set up in the order in
    // which they stand here.
    RenderWorld& renderWorld = engine.add<RenderWorld>();
    std::unique_ptr<GLRenderer> renderer;
};

TEST_F(GLRendererTest, ObjectsAppearWhereTheCameraMathPutsThem) {
    const Color bg{0.1f, 0.1f, 0.1f, 1.f};
    const Color red{0.9f, 0.1f, 0.1f, 1.f}, blue{0.1f, 0.2f, 0.9f, 1.f};
    // A camera turned a little, so that a mirrored picture cannot pass by accident.
    Camera* cam = camera({0.5f, 1.f, -10.f}, {5.f, 10.f, 0.f}, CameraClearFlags::SolidColor, bg);
    // Built from the camera's own axes, 10 units ahead, so both things stay in view however the
    // camera is turned.
    const Vec3 left = cam->transform().position() + cam->transform().forward() * 10.f - cam->transform().right() * 3.f +
                      cam->transform().up() * 1.5f;
    const Vec3 right = cam->transform().position() + cam->transform().forward() * 10.f + cam->transform().right() * 3.f +
                       cam->transform().up() * 1.f;
    thing("cube", left, 1.5f, red);
    thing("sphere", right, 1.5f, blue);
    Image img = frame();
    ASSERT_EQ(img.width, 320);
    EXPECT_LT(colourDistance(at(img, *cam, left), red), 30);
    EXPECT_LT(colourDistance(at(img, *cam, right), blue), 30);
    // Upside down, or turned half round, there is nothing (left and right are told apart by the
    // colours above).
    const Vec3 centre = cam->transform().position() + cam->transform().forward() * 10.f;
    const Vec3 up = cam->transform().up();
    for (Vec3 p : {left, right}) {
        // Takes away twice the height above the middle, so a point 1.5 above lands 1.5 below while
        // its side stays the same. The line after next goes through the middle instead, swapping
        // left and right as well.
        const Vec3 flipped = p - 2.f * up * glm::dot(p - centre, up);
        EXPECT_LT(colourDistance(at(img, *cam, flipped), bg), 12);
        EXPECT_LT(colourDistance(at(img, *cam, centre + (centre - p)), bg), 12);
    }
    EXPECT_GT(renderer->lastFrame().drawCalls, 0);
}

TEST_F(GLRendererTest, CullingMaskViewportAndDepthOrder) {
    const Color bg{0.2f, 0.2f, 0.2f, 1.f};
    const Color green{0.2f, 0.8f, 0.2f, 1.f};
    Camera* full = camera({0, 0, -10}, {0, 0, 0}, CameraClearFlags::SolidColor, bg);
    // Drawn after the full one, over its right half, seeing only the target layer.
    Camera* inset = camera({0, 0, -10}, {0, 0, 0}, CameraClearFlags::SolidColor, {0.9f, 0.9f, 0.2f, 1.f});
    // The higher depth puts this camera after the full one, and its own clear then wipes the right
    // half, columns 160 to 319, before it draws.
    inset->depth = 1.f;
    inset->rect = {0.5f, 0.f, 0.5f, 1.f};
    inset->cullingMask = 1 << Layers::kTarget;
    thing("cube", {-2.5f, 0, 0}, 2.f, green);                    // default layer, left
    thing("cube", {2.5f, 0, 0}, 2.f, green);                     // default layer, right: only the full camera sees it
    MeshRenderer* t = thing("sphere", {3.5f, 2.f, 0}, 1.5f, {0.9f, 0.1f, 0.9f, 1.f}, Layers::kTarget);
    Image img = frame();
    EXPECT_LT(colourDistance(at(img, *full, {-2.5f, 0, 0}), green), 30);
    // The green cube is not on the target layer, so the inset must show its own background at that
    // place. The point is looked up through the inset camera, whose viewport decides the pixel.
    EXPECT_LT(colourDistance(at(img, *inset, {2.5f, 0, 0}), inset->backgroundColor), 12) << "the inset covers it";
    EXPECT_LT(colourDistance(at(img, *inset, t->transform().position()), t->color), 40);
    const auto& passes = renderer->lastFrame().cameras;
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].camera, full);
    EXPECT_EQ(passes[1].camera, inset);
    EXPECT_EQ(passes[1].renderers, 1);
}

TEST_F(GLRendererTest, RenderTexturesAndTheInterfaceGoOnTop) {
    const Color bg{0.1f, 0.1f, 0.3f, 1.f};
    camera({0, 0, -10}, {0, 0, 0}, CameraClearFlags::SolidColor, bg);
    Camera* preview = camera({0, 0, -4}, {0, 0, 0}, CameraClearFlags::SolidColor, {1.f, 1.f, 1.f, 1.f});
    preview->targetTextureSize = {64, 64};
    preview->depth = 2.f;
    preview->cullingMask = 1 << Layers::kTarget;
    const Color orange{0.95f, 0.5f, 0.1f, 1.f};
    const Vec3 cubeAt{0.f, 0.9f, 0.f};  // in the upper half of the preview
    thing("cube", cubeAt, 0.8f, orange, Layers::kTarget);
    // It stands on the default layer, which the preview's mask leaves out, so the preview's
    // background has to stay white.
    thing("cube", {0, 0, 30}, 50.f, {0.3f, 0.3f, 0.3f, 1.f});  // a wall behind, not in the preview

    UiDrawList ui;
    UiQuad panel;  // window pixels from the top left
    panel.min = {10, 10};
    panel.max = {110, 60};
    panel.color = {0.2f, 0.9f, 0.4f, 1.f};
    ui.quads.push_back(panel);
    UiQuad view;
    view.min = {200, 140};
    view.max = {300, 240};
    view.renderTexture = preview;
    ui.quads.push_back(view);
    UiQuad clipped = panel;  // half of it clipped away
    clipped.min = {10, 100};
    clipped.max = {110, 130};
    clipped.color = {0.9f, 0.2f, 0.2f, 1.f};
    // Leaves the part from x = 10 to 60. Of the two pixels looked at below, the one at 30 must
    // show the colour and the one at 90 must not.
    clipped.clip = {0, 0, 60, 1000};
    ui.quads.push_back(clipped);

    frame(&ui);           // the preview's texture exists after its first frame
    Image img = frame(&ui);
    EXPECT_LT(colourDistance(img.pixel(60, 35), panel.color), 6);
    EXPECT_LT(colourDistance(img.pixel(30, 115), clipped.color), 6);
    EXPECT_GT(colourDistance(img.pixel(90, 115), clipped.color), 100) << "clipped";
    // The preview quad shows the orange cube where the preview camera sees it, the right way up,
    // and that camera's white background around it.
    const Vec3 v = preview->worldToViewportPoint(cubeAt);
    // The check for an upside-down picture needs the cube clearly above the middle. Near 0.5 the
    // mirrored point would hit the cube as well.
    ASSERT_GT(v.y, 0.6f);
    // Viewport y counts from the bottom, window y from the top. A point at (0.5, 0.8) falls on the
    // 100-pixel quad at x = 200 + 50 and y = 140 + 20. The next check but one mirrors that within
    // the quad: 380 - 160 = 220.
    const int qx = 200 + static_cast<int>(v.x * 100.f), qy = 140 + static_cast<int>((1.f - v.y) * 100.f);
    EXPECT_LT(colourDistance(img.pixel(qx, qy), orange), 40);
    EXPECT_LT(colourDistance(img.pixel(qx, 140 + 240 - qy), {1, 1, 1, 1}), 12) << "upside down there is nothing";
    EXPECT_LT(colourDistance(img.pixel(203, 143), {1, 1, 1, 1}), 12);
    Image tex;
    // Reads the camera's texture itself, without the interface in between, so a mistake in drawing
    // the quad can be told from one in the preview.
    ASSERT_TRUE(renderer->captureCamera(preview, tex));
    EXPECT_EQ(tex.width, 64);
    EXPECT_LT(colourDistance(tex.pixel(static_cast<int>(v.x * 64), static_cast<int>((1.f - v.y) * 64)), orange), 40);
    // A quad that is partly clipped still counts as drawn.
    EXPECT_EQ(renderer->lastFrame().uiQuads, 3);
}

TEST_F(GLRendererTest, PicturesOnMeshesShowTheRightWayRound) {
    camera({0, 0, -3}, {0, 0, 0}, CameraClearFlags::SolidColor, {0, 0, 0, 1});
    // Four coloured quarters, stored top row first like every picture.
    Image img;
    img.width = img.height = 2;
    const std::uint8_t px[16] = {230, 30, 30, 255, 30, 230, 30, 255,     // top: red, green
                                 30, 30, 230, 255, 240, 240, 240, 255};  // bottom: blue, white
    img.rgba.assign(px, px + 16);
    // The quad faces -z and the camera looks at it from z = -3, so its front is seen. White as its
    // colour leaves the picture's own colours as they are.
    MeshRenderer* board = thing("quad", {0, 0, 0}, 2.f, {1, 1, 1, 1});
    board->texture.sprite = Sprites::add("test_quarters", img);
    board->texture.name = "test_quarters";
    Camera* cam = engine.findObjectOfType<Camera>();
    Image shot = frame();
    // On a quad two units wide, x = -0.5 is a quarter of the way across, the middle of the first
    // of two texels. There, smoothing between texels does not mix in a neighbour.
    const struct {
        Vec3 at;
        Color expected;
    } quarters[] = {{{-0.5f, 0.5f, 0}, {230 / 255.f, 30 / 255.f, 30 / 255.f, 1}},
                    {{0.5f, 0.5f, 0}, {30 / 255.f, 230 / 255.f, 30 / 255.f, 1}},
                    {{-0.5f, -0.5f, 0}, {30 / 255.f, 30 / 255.f, 230 / 255.f, 1}},
                    {{0.5f, -0.5f, 0}, {240 / 255.f, 240 / 255.f, 240 / 255.f, 1}}};
    for (const auto& q : quarters) {
        SCOPED_TRACE(testing::Message() << q.at.x << ", " << q.at.y);
        EXPECT_LT(colourDistance(at(shot, *cam, q.at), q.expected), 24);
    }
}

TEST_F(GLRendererTest, PointLightsLightTheirSurroundings) {
    // Lowered so that the lamp has room to brighten the ground before it reaches white.
    engine.findObjectOfType<RenderSettings>()->ambientIntensity = 0.2f;
    Camera* cam = camera({0, 6, -6}, {45, 0, 0}, CameraClearFlags::SolidColor, {0, 0, 0, 1});
    thing("plane", {0, 0, 0}, 1.f, {0.8f, 0.8f, 0.8f, 1.f});
    Image dark = frame();
    // The picture without the lamp comes first: unless the two places start out equal, a later
    // difference would prove nothing about the lamp.
    EXPECT_LT(std::abs(at(dark, *cam, {0, 0, 0})[0] - at(dark, *cam, {3.5f, 0, 0})[0]), 4) << "evenly lit at first";
    GameObject* lamp = engine.createObject("Lamp");
    lamp->transform().setPosition({0, 1, 0});
    auto* light = lamp->addComponent<Light>();
    light->type = LightType::Point;
    light->color = {1.f, 0.9f, 0.6f, 1.f};
    // From the lamp at height 1 the ground below is 1 away. The point at x = 3.5 is sqrt(3.5 * 3.5
    // + 1) = 3.64 away and so beyond the range.
    light->range = 3.f;
    Image lit = frame();
    const std::uint8_t* under = at(lit, *cam, {0, 0, 0});
    const std::uint8_t* far = at(lit, *cam, {3.5f, 0, 0});  // out of its reach
    EXPECT_GT(under[0], far[0] + 60);
    EXPECT_GT(under[0], under[2]) << "in the lamp's warm colour";
    // Compared with the earlier picture as well, so that light leaking past the range would show
    // even if it were weak.
    EXPECT_LT(std::abs(far[0] - at(dark, *cam, {3.5f, 0, 0})[0]), 4);
}

TEST_F(GLRendererTest, SunShadowsDarkenWhatLiesBehindACaster) {
    engine.findObjectOfType<Light>()->intensity = 1.2f;
    engine.findObjectOfType<Light>()->transform().setLocalEulerAngles({90.f, 0.f, 0.f});  // straight down
    auto* look = engine.findObjectOfType<RenderSettings>();
    look->ambientIntensity = 0.3f;
    look->shadowStrength = 1.f;
    // Looks down at the origin from the front. On the line of sight, z = -2 is reached at height
    // 2, so the cube, which starts at z = -1 and height 2, does not hide the shaded spot.
    Camera* cam = camera({0, 8, -8}, {45, 0, 0}, CameraClearFlags::SolidColor, {0, 0, 0, 1});
    MeshRenderer* ground = thing("plane", {0, 0, 0}, 1.f, {0.8f, 0.8f, 0.8f, 1.f});
    ground->castShadows = false;
    // Two units wide, so with the sun straight above it shades x and z from -1 to 1. The origin
    // lies in that shadow and x = 3.5 lies well outside it, still on the ground, which ends at 5.
    MeshRenderer* roof = thing("cube", {0, 3, 0}, 2.f, {0.8f, 0.8f, 0.8f, 1.f});
    roof->castShadows = true;
    Image img = frame();
    const std::uint8_t* shaded = at(img, *cam, {0, 0, 0});
    const std::uint8_t* sunny = at(img, *cam, {3.5f, 0, 0});
    EXPECT_GT(sunny[0], shaded[0] + 40) << "under the cube is darker";
    EXPECT_TRUE(renderer->lastFrame().shadowPass);
    roof->castShadows = false;
    Image open = frame();
    // The pointer sunny still refers to img, which is why the second picture goes into a variable
    // of its own.
    EXPECT_LT(std::abs(at(open, *cam, {0, 0, 0})[0] - sunny[0]), 8) << "without the caster it is as bright";
    EXPECT_FALSE(renderer->lastFrame().shadowPass) << "nothing casts: no shadow map is drawn";
}

// The shadow map is drawn only when it would change: a still scene keeps last frame's map, a
// moved caster, a turned sun or a new preset draw it again; the picture is the same either way.
TEST_F(GLRendererTest, TheShadowMapIsRedrawnOnlyWhenSomethingChanged) {
    engine.findObjectOfType<Light>()->intensity = 1.2f;
    Transform& sunTurn = engine.findObjectOfType<Light>()->transform();
    sunTurn.setLocalEulerAngles({90.f, 0.f, 0.f});
    engine.findObjectOfType<RenderSettings>()->ambientIntensity = 0.3f;
    engine.findObjectOfType<RenderSettings>()->shadowStrength = 1.f;
    Camera* cam = camera({0, 8, -8}, {45, 0, 0}, CameraClearFlags::SolidColor, {0, 0, 0, 1});
    thing("plane", {0, 0, 0}, 1.f, {0.8f, 0.8f, 0.8f, 1.f});
    MeshRenderer* roof = thing("cube", {0, 3, 0}, 2.f, {0.8f, 0.8f, 0.8f, 1.f});
    roof->castShadows = true;
    const Image first = frame();
    EXPECT_TRUE(renderer->shadowMapRedrawn());
    const Image still = frame();
    EXPECT_FALSE(renderer->shadowMapRedrawn()) << "nothing moved: the map is kept";
    EXPECT_TRUE(renderer->lastFrame().shadowPass);
    EXPECT_EQ(still.rgba, first.rgba) << "the kept map gives the same picture";

    roof->transform().setPosition({1.5f, 3, 0});
    const Image moved = frame();
    EXPECT_TRUE(renderer->shadowMapRedrawn()) << "a caster moved";
    EXPECT_GT(at(moved, *cam, {0, 0, 0})[0], at(first, *cam, {0, 0, 0})[0] + 40) << "the shadow went with it";
    // A caster that moved counts as moving for a while (drawn over the kept map of the others
    // every frame), then it is still again and the whole map is kept.
    int redrawnFrames = 0;
    for (int i = 0; i < 60; ++i) {
        frame();
        redrawnFrames += renderer->shadowMapRedrawn() ? 1 : 0;
    }
    EXPECT_GT(redrawnFrames, 0);
    EXPECT_LT(redrawnFrames, 40);
    EXPECT_FALSE(renderer->shadowMapRedrawn());
    EXPECT_EQ(frame().rgba, moved.rgba) << "the same picture throughout";
    sunTurn.setLocalEulerAngles({80.f, 0.f, 0.f});
    frame();
    EXPECT_TRUE(renderer->shadowMapRedrawn()) << "the sun turned";
    for (int i = 0; i < 130; ++i) frame();  // long still enough for every preset
    renderer->setQuality(GraphicsQuality::Low);
    frame();
    EXPECT_TRUE(renderer->shadowMapRedrawn()) << "another map size";
}

// Only the part of the map where last frame's moving casters were is copied back from the kept
// map of the still ones: after casters moved about (and one stopped, one left the map's middle),
// every preset's picture is byte for byte what a renderer drawing its first frame makes. At low
// the map holds the still casters only (the moving ones have blobs): it is kept while they move,
// and once they have stood still long enough, nothing of the blobs is left.
TEST_F(GLRendererTest, MovingShadowsLeaveNoTraceInTheKeptMap) {
    engine.findObjectOfType<Light>()->intensity = 1.2f;
    engine.findObjectOfType<Light>()->transform().setLocalEulerAngles({70.f, 20.f, 0.f});
    engine.findObjectOfType<RenderSettings>()->ambientIntensity = 0.3f;
    engine.findObjectOfType<RenderSettings>()->shadowStrength = 1.f;
    camera({0, 8, -8}, {45, 0, 0}, CameraClearFlags::Skybox, {0, 0, 0, 1});
    thing("plane", {0, 0, 0}, 2.f, {0.8f, 0.8f, 0.8f, 1.f});
    MeshRenderer* still = thing("cube", {-2, 1, 2}, 1.f, {0.7f, 0.7f, 0.9f, 1.f});
    still->castShadows = true;
    std::vector<MeshRenderer*> movers;
    for (int i = 0; i < 3; ++i) {
        movers.push_back(thing(i == 1 ? "sphere" : "cube", {-3.f + 2.f * i, 1.f, -1.f}, 0.8f, {0.9f, 0.6f, 0.5f, 1.f}));
        movers.back()->castShadows = true;
    }
    for (GraphicsQuality q : {GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High}) {
        SCOPED_TRACE(qualityName(q));
        renderer->setQuality(q);
        for (int f = 0; f < 12; ++f) {
            for (size_t i = 0; i < movers.size(); ++i)
                if (i != 2 || f < 6)  // the last one stops half-way: it stays dynamic for a while
                    movers[i]->transform().setPosition(movers[i]->transform().position() + Vec3(0.35f, 0.f, 0.3f * i));
            frame();
        }
        if (q == GraphicsQuality::Low) {
            EXPECT_FALSE(renderer->shadowMapRedrawn()) << "the map of the still casters is kept while the others move";
            for (int f = 0; f < 130; ++f) frame();
        } else {
            EXPECT_TRUE(renderer->shadowMapRedrawn()) << "the movers were drawn over the kept map";
        }
        const Image kept = frame();
        std::string error;
        GLRendererOptions opts;
        opts.quality = q;
        auto fresh = GLRenderer::create(error, opts);
        ASSERT_TRUE(fresh) << error;
        fresh->render(nullptr);
        Image whole;
        ASSERT_TRUE(fresh->capture(whole));
        EXPECT_EQ(kept.rgba, whole.rgba);
    }
}

// At low a moving caster is left out of the map and casts a soft blob where the sun throws its
// shadow on the ground, about as dark as the map's shadow at the middle; the blob goes with it,
// the map is not drawn again meanwhile, and a camera that does not see the ground shows no blob.
TEST_F(GLRendererTest, MovingCastersCastABlobAtLow) {
    engine.findObjectOfType<Light>()->intensity = 1.2f;
    engine.findObjectOfType<Light>()->transform().setLocalEulerAngles({60.f, 180.f, 0.f});  // 60 degrees up, facing the camera
    auto* look = engine.findObjectOfType<RenderSettings>();
    look->ambientIntensity = 0.3f;
    look->shadowStrength = 1.f;
    Camera* cam = camera({0, 10, -10}, {45, 0, 0}, CameraClearFlags::SolidColor, {0, 0, 0, 1});
    MeshRenderer* ground = thing("plane", {0, 0, 0}, 2.f, {0.8f, 0.8f, 0.8f, 1.f});
    MeshRenderer* box = thing("cube", {-3, 1, 0}, 1.f, {0.9f, 0.6f, 0.5f, 1.f});
    box->castShadows = true;
    thing("cube", {4, 0.5f, 4}, 1.f, {1, 1, 1, 1})->castShadows = true;  // one that stands still
    // Where the sun's ray through the box's middle meets the ground, and a sunny place beside it.
    auto shadowOf = [&] { return box->transform().position() + Vec3(0.f, -1.f, -1.f / std::tan(glm::radians(60.f))); };
    const Image high = frame();  // the default renderer draws at high: the map's own shadow
    const int mapShade = at(high, *cam, shadowOf())[0];
    const int sunnyHigh = at(high, *cam, shadowOf() + Vec3(2.5f, 0.f, 0.f))[0];
    ASSERT_GT(sunnyHigh, mapShade + 40);
    const int topHigh = at(high, *cam, box->transform().position() + Vec3(0.f, 0.5f, 0.f))[0];

    renderer->setQuality(GraphicsQuality::Low);
    int redrawn = 0;
    Image img;
    for (int f = 0; f < 20; ++f) {
        box->transform().setPosition(box->transform().position() + Vec3(0.3f, 0.f, 0.f));
        img = frame();
        if (f >= 2) redrawn += renderer->shadowMapRedrawn() ? 1 : 0;
    }
    EXPECT_EQ(redrawn, 0) << "nothing still changed: the map is kept";
    const int blobShade = at(img, *cam, shadowOf())[0];
    const int sunny = at(img, *cam, shadowOf() + Vec3(2.5f, 0.f, 0.f))[0];
    const int behind = at(img, *cam, shadowOf() - Vec3(2.5f, 0.f, 0.f))[0];  // where it was a while ago
    EXPECT_GT(sunny, blobShade + 30) << "the blob darkens the ground";
    EXPECT_LT(std::abs(blobShade - mapShade), 25) << "about as dark as the map's shadow";
    EXPECT_LT(std::abs(behind - sunny), 4) << "the blob went with the box";
    EXPECT_LT(std::abs(at(img, *cam, box->transform().position() + Vec3(0.f, 0.5f, 0.f))[0] - topHigh), 12)
        << "the box's top is as lit as before: its blob is on the ground only";

    // When nearly every caster moves at once (the level was moved or placed), there is no still
    // ground for blobs: the map is drawn as at the other presets.
    for (MeshRenderer* r : engine.findObjectsOfType<MeshRenderer>()) r->castShadows = true;
    for (int f = 0; f < 3; ++f) {
        for (MeshRenderer* r : engine.findObjectsOfType<MeshRenderer>())
            r->transform().setPosition(r->transform().position() + Vec3(0.f, 0.f, 0.01f));
        frame();
        EXPECT_TRUE(renderer->shadowMapRedrawn()) << "everything moved: drawn into the map";
        EXPECT_GT(renderer->lastFrame().shadowTriangles, 0);
    }
    ground->castShadows = false;

    ground->gameObject().layer = 3;
    cam->cullingMask = ~(1 << 3);  // the ground out of sight: its blob too, and nothing dark shows
    box->transform().setPosition(box->transform().position() + Vec3(0.3f, 0.f, 0.f));
    const Image noGround = frame();
    const std::uint8_t* p = at(noGround, *cam, shadowOf());
    EXPECT_EQ(p[0] + p[1] + p[2], 0) << "only the background where the ground was";
}

// Medium smooths edges in one pass after the 3D view: along a slanted edge of a red square on
// black, pixels between the two colours appear where the unsmoothed picture jumps from one to
// the other, while pixels away from any edge keep their values exactly.
TEST_F(GLRendererTest, EdgeSmoothingSoftensEdgesAndLeavesFlatAreas) {
    camera({0, 0, -5}, {0, 0, 0}, CameraClearFlags::SolidColor, {0, 0, 0, 1});
    thing("cube", {0, 0, 0}, 2.f, {1.f, 0.f, 0.f, 1.f})->transform().setLocalEulerAngles({0.f, 0.f, 25.f});
    QualityPreset p = qualityPreset(GraphicsQuality::Medium);
    ASSERT_TRUE(p.edgeSmoothing);
    ASSERT_EQ(p.multisample, 0);
    p.edgeSmoothing = false;
    renderer->setPreset(p);
    const Image sharp = frame();
    p.edgeSmoothing = true;
    renderer->setPreset(p);
    const Image smooth = frame();
    ASSERT_EQ(sharp.rgba.size(), smooth.rgba.size());
    auto between = [](const std::uint8_t* px) { return px[0] > 24 && px[0] < 231; };
    int sharpBetween = 0, smoothBetween = 0, flatChanged = 0, flat = 0;
    for (int y = 1; y + 1 < sharp.height; ++y) {
        for (int x = 1; x + 1 < sharp.width; ++x) {
            sharpBetween += between(sharp.pixel(x, y)) ? 1 : 0;
            smoothBetween += between(smooth.pixel(x, y)) ? 1 : 0;
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) uniform = uniform && sharp.pixel(x + dx, y + dy)[0] == sharp.pixel(x, y)[0];
            if (!uniform) continue;
            ++flat;
            flatChanged += std::memcmp(sharp.pixel(x, y), smooth.pixel(x, y), 3) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(sharpBetween, 0) << "without the pass the edge jumps from black to red";
    EXPECT_GT(smoothBetween, 100) << "with it, the slanted edges have pixels in between";
    EXPECT_GT(flat, sharp.width * sharp.height / 2);
    EXPECT_EQ(flatChanged, 0) << "away from the edges nothing changes";
}

// Low clears the sky to one colour (the mean of the gradient over the upper half of the view)
// instead of drawing the gradient over what the scene left; high draws the gradient.
TEST_F(GLRendererTest, LowClearsTheSkyToTheGradientsMean) {
    Camera* cam = camera({0, 1, 0}, {-10, 0, 0}, CameraClearFlags::Skybox, {0, 0, 0, 1});  // a little up, at the sky
    thing("cube", {0, 1, 6}, 1.f, {1.f, 0.f, 0.f, 1.f});
    const Image gradient = frame();
    const std::uint8_t* top = gradient.pixel(gradient.width / 2, 2);
    const std::uint8_t* low = gradient.pixel(gradient.width / 2, gradient.height - 3);
    ASSERT_GT(std::abs(top[2] - low[2]) + std::abs(top[0] - low[0]), 10) << "at high the sky is a gradient";
    renderer->setQuality(GraphicsQuality::Low);
    const Image flat = frame();
    const std::uint8_t* corner = flat.pixel(1, 1);
    int unlike = 0;
    for (int y = 0; y < flat.height; ++y)
        for (int x = 0; x < flat.width; ++x)
            if (colourDistance(flat.pixel(x, y), Color{corner[0] / 255.f, corner[1] / 255.f, corner[2] / 255.f, 1.f}) > 3)
                ++unlike;
    const std::uint8_t* cube = at(flat, *cam, {0, 1, 6});
    EXPECT_GT(cube[0], 150) << "the scene is drawn over the sky";
    EXPECT_GT(unlike, 0);
    EXPECT_LT(unlike, flat.width * flat.height / 10) << "everything but the cube is the one sky colour";
    for (int c = 0; c < 3; ++c) {
        EXPECT_GE(corner[c] + 3, std::min(top[c], gradient.pixel(gradient.width / 2, gradient.height / 2)[c]));
        EXPECT_LE(corner[c], std::max(top[c], gradient.pixel(gradient.width / 2, gradient.height / 2)[c]) + 3)
            << "a colour from the gradient's upper half";
    }
}

// A camera that fills the window clears it itself; one that does not leaves the rest of the
// window black (cleared by the renderer), in every preset.
TEST_F(GLRendererTest, TheWindowIsClearedWhereNoCameraDraws) {
    Camera* cam = camera({0, 0, -5}, {0, 0, 0}, CameraClearFlags::Skybox, {0, 0, 0, 1});
    thing("cube", {0, 0, 0}, 1.f, {1.f, 0.f, 0.f, 1.f});
    for (GraphicsQuality q : {GraphicsQuality::Low, GraphicsQuality::High}) {
        SCOPED_TRACE(qualityName(q));
        renderer->setQuality(q);
        cam->rect = {0.f, 0.f, 1.f, 1.f};
        const Image full = frame();
        const std::uint8_t* corner = &full.rgba[0];
        EXPECT_GT(corner[0] + corner[1] + corner[2], 30) << "the sky fills the window";
        EXPECT_GT(at(full, *cam, {0, 0, 0})[0], 150) << "the cube is there";
        cam->rect = {0.5f, 0.f, 0.5f, 1.f};  // the right half only
        const Image half = frame();
        const std::uint8_t* left = &half.rgba[(static_cast<size_t>(half.height / 2) * half.width + 4) * 4];
        EXPECT_EQ(left[0] + left[1] + left[2], 0) << "left of the camera's rectangle the window is cleared";
    }
}

// Every preset fits the map to what the camera sees: the shadow of a caster far outside the view
// still falls into it, while casters whose shadow cannot reach the view are not drawn at all.
TEST_F(GLRendererTest, EveryPresetShadesTheSamePlaces) {
    engine.findObjectOfType<Light>()->intensity = 1.2f;
    engine.findObjectOfType<Light>()->transform().setLocalEulerAngles({45.f, 0.f, 0.f});
    engine.findObjectOfType<RenderSettings>()->ambientIntensity = 0.3f;
    engine.findObjectOfType<RenderSettings>()->shadowStrength = 1.f;
    Camera* cam = camera({0, 6, -6}, {45, 0, 0}, CameraClearFlags::SolidColor, {0, 0, 0, 1});
    thing("plane", {0, 0, 0}, 10.f, {0.8f, 0.8f, 0.8f, 1.f});  // a ground far larger than the view
    // A tall post behind the view: the sun (from behind, 45 degrees down) throws its shadow
    // forward into the view.
    MeshRenderer* post = thing("cube", {0, 0, 0}, 1.f, {0.8f, 0.8f, 0.8f, 1.f});
    post->transform().setLocalScale({1.f, 24.f, 1.f});
    post->transform().setPosition({0.f, 0.f, -12.f});
    post->castShadows = true;
    for (MeshRenderer* far : {thing("cube", {40, 1, 40}, 2.f, {1, 1, 1, 1}), thing("cube", {-40, 1, -40}, 2.f, {1, 1, 1, 1})})
        far->castShadows = true;  // casters far from the view stretch the whole-scene box
    const Vec3 inShadow(0.f, 0.f, 0.f), sunny(2.5f, 0.f, 0.f);
    const long long postTriangles = static_cast<long long>(post->mesh.mesh->triangleCount());
    for (GraphicsQuality q : {GraphicsQuality::High, GraphicsQuality::Medium, GraphicsQuality::Low}) {
        SCOPED_TRACE(qualityName(q));
        std::string error;
        GLRendererOptions opts;
        opts.quality = q;
        renderer = GLRenderer::create(error, opts);  // a first frame: the map is drawn
        ASSERT_TRUE(renderer) << error;
        const Image img = frame();
        EXPECT_GT(at(img, *cam, sunny)[0], at(img, *cam, inShadow)[0] + 40) << "the post's shadow reaches the view";
        ASSERT_TRUE(renderer->shadowMapRedrawn());
        EXPECT_EQ(renderer->lastFrame().shadowTriangles, postTriangles) << "only the post can shade the view";
        EXPECT_EQ(renderer->lastFrame().shadowDrawCalls, 1);
    }
}

TEST_F(GLRendererTest, PresetsSetMultisamplingAndAutoFollowsTheDriver) {
    // The expected result for Auto depends on the machine that runs the test, so it is worked out
    // from the driver's own description.
    const bool software = isSoftwareRasteriser(renderer->description());
    struct Case {
        GraphicsQuality choice;
        GraphicsQuality level;
        bool multisampled;
    };
    const Case cases[] = {
        {GraphicsQuality::Low, GraphicsQuality::Low, false},
        {GraphicsQuality::Medium, GraphicsQuality::Medium, false},
        {GraphicsQuality::High, GraphicsQuality::High, true},
        {GraphicsQuality::Auto, software ? GraphicsQuality::Low : GraphicsQuality::High, !software},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qualityName(c.choice));
        renderer->setQuality(c.choice);
        EXPECT_EQ(renderer->preset().level, c.level);
        // SetUp made the renderer without multisampling; a preset set afterwards must override
        // that choice.
        EXPECT_EQ(renderer->multisample() > 1, c.multisampled);
        frame();  // draws with it
    }
}

TEST(RenderSystemTest, FollowsTheStoredQualityUnlessARunForcesOne) {
    // A renderer that draws nothing and notes each quality it is handed, so the test can count the
    // calls as well as check the values.
    struct Recorder : Renderer {
        std::vector<GraphicsQuality> got;
        void render(const UiDrawList*) override {}
        bool capture(Image&) override { return false; }
        std::string description() const override { return "recorder"; }
        void setQuality(GraphicsQuality q) override { got.push_back(q); }
    };
    // Preferences outlive a single test, so the key is removed here in case one was left behind,
    // and again at the end.
    Prefs::deleteKey(kGraphicsQualityKey);
    Engine engine;
    auto rec = std::make_unique<Recorder>();
    // Taken before the move, after which rec is empty. The RenderSystem owns the recorder from
    // then on, and the pointer is good for as long as the engine lives.
    Recorder* r = rec.get();
    auto& rs = engine.add<RenderSystem>(std::move(rec));
    engine.step(0.02f);
    // The second step must not pass the quality on again: the system hands it over only when it
    // differs from the last one.
    engine.step(0.02f);
    EXPECT_EQ(r->got, std::vector<GraphicsQuality>{GraphicsQuality::Auto}) << "absent: auto, handed over once";
    Prefs::setInt(kGraphicsQualityKey, 2);
    engine.step(0.02f);
    EXPECT_EQ(r->got.back(), GraphicsQuality::Medium) << "a change shows in the next frame";
    Prefs::setInt(kGraphicsQualityKey, 99);
    engine.step(0.02f);
    EXPECT_EQ(r->got.back(), GraphicsQuality::Auto) << "a damaged value counts as auto";
    rs.forceQuality(GraphicsQuality::High);
    // Written after the override, to show that a stored choice is ignored while a run forces
    // another.
    Prefs::setInt(kGraphicsQualityKey, 1);
    engine.step(0.02f);
    EXPECT_EQ(r->got.back(), GraphicsQuality::High);
    // The whole history is Auto, Medium, Auto, High. A fifth entry would mean that the stored 1
    // got through or that an unchanged value was sent twice.
    EXPECT_EQ(r->got.size(), 4u);
    Prefs::deleteKey(kGraphicsQualityKey);
}

TEST(GraphicsQualityTest, NamesDetectionAndPresets) {
    for (GraphicsQuality q : {GraphicsQuality::Auto, GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High}) {
        EXPECT_EQ(parseQuality(qualityName(q)), q);
        EXPECT_EQ(qualityFromInt(static_cast<int>(q)), q);
    }
    EXPECT_EQ(parseQuality("ultra"), std::nullopt);
    EXPECT_EQ(parseQuality("High"), std::nullopt);
    EXPECT_EQ(qualityFromInt(-1), GraphicsQuality::Auto);
    EXPECT_EQ(qualityFromInt(4), GraphicsQuality::Auto);
    struct Driver {
        const char* name;
        bool software;
    };
    const Driver drivers[] = {
        {"llvmpipe (LLVM 15.0.7, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    for (const Driver& d : drivers) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(isSoftwareRasteriser(d.name), d.software);
        EXPECT_EQ(resolveQuality(GraphicsQuality::Auto, d.name), d.software ? GraphicsQuality::Low : GraphicsQuality::High);
        EXPECT_EQ(resolveQuality(GraphicsQuality::Medium, d.name), GraphicsQuality::Medium);
    }
    EXPECT_EQ(qualityPreset(GraphicsQuality::High).multisample, 4);
    for (GraphicsQuality q : {GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High})
        EXPECT_TRUE(qualityPreset(q).shadowFitToView) << qualityName(q);
    EXPECT_EQ(qualityPreset(GraphicsQuality::Low).multisample, 0);
    EXPECT_LT(qualityPreset(GraphicsQuality::Low).shadowMapSize, 2048);
    EXPECT_EQ(qualityPreset(GraphicsQuality::Low).shadowTaps, 0);
    // Per-vertex light and nearest-first batches only below high: high draws as it always did.
    EXPECT_TRUE(qualityPreset(GraphicsQuality::Low).vertexLighting);
    EXPECT_FALSE(qualityPreset(GraphicsQuality::Medium).vertexLighting);
    EXPECT_FALSE(qualityPreset(GraphicsQuality::High).vertexLighting);
    EXPECT_TRUE(qualityPreset(GraphicsQuality::Medium).nearBatchesFirst);
    EXPECT_FALSE(qualityPreset(GraphicsQuality::High).nearBatchesFirst);
    EXPECT_TRUE(qualityPreset(GraphicsQuality::Low).movingShadowBlobs);
    EXPECT_FALSE(qualityPreset(GraphicsQuality::Medium).movingShadowBlobs);
    EXPECT_FALSE(qualityPreset(GraphicsQuality::High).movingShadowBlobs);
    EXPECT_TRUE(qualityPreset(GraphicsQuality::Medium).edgeSmoothing);
    EXPECT_FALSE(qualityPreset(GraphicsQuality::Low).edgeSmoothing);
    EXPECT_TRUE(qualityPreset(GraphicsQuality::Low).flatSky);
    EXPECT_FALSE(qualityPreset(GraphicsQuality::Medium).flatSky);
    EXPECT_FALSE(qualityPreset(GraphicsQuality::High).flatSky);
}

// ----------------------------------------------------------------------------- shader programs

TEST(GLProgramTest, EveryBuiltInProgramAndMeshVariantLinks) {
    GLContext& ctx = glContext();
    if (!ctx.window) GTEST_SKIP() << "no OpenGL context can be made here: " << ctx.error;
    namespace sh = gl::shaders;
    struct Case {
        gl::ShaderSource vs, fs;
        const char* defines;
    };
    const Case cases[] = {
        {sh::kMeshVert, sh::kMeshFrag, ""},
        {sh::kMeshVert, sh::kMeshFrag, "#define TEXTURED\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define SHADOWS\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define POINTS\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define TEXTURED\n#define SHADOWS\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define TEXTURED\n#define POINTS\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define SHADOWS\n#define POINTS\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define TEXTURED\n#define SHADOWS\n#define POINTS\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define SHADOWS\n#define ONE_TAP\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define TEXTURED\n#define SHADOWS\n#define POINTS\n#define ONE_TAP\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define VERTEX_LIT\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define TEXTURED\n#define VERTEX_LIT\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define SHADOWS\n#define ONE_TAP\n#define VERTEX_LIT\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define POINTS\n#define VERTEX_LIT\n"},
        {sh::kMeshVert, sh::kMeshFrag, "#define TEXTURED\n#define SHADOWS\n#define POINTS\n#define ONE_TAP\n#define VERTEX_LIT\n"},
        {sh::kShadowVert, sh::kShadowFrag, ""},
        {sh::kSkyVert, sh::kSkyFrag, ""},
        {sh::kUiVert, sh::kUiFrag, ""},
        {sh::kBlobVert, sh::kBlobFrag, ""},
        {sh::kEdgesVert, sh::kEdgesFrag, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const GLuint p = gl::linkProgram(c.vs, c.fs, c.defines, error);
        EXPECT_NE(p, 0u) << c.vs.file << " + " << c.fs.file << " with '" << c.defines << "': " << error;
        EXPECT_EQ(error, "");
        if (p) glDeleteProgram(p);
    }
}

TEST(GLProgramTest, AShaderThatDoesNotCompileIsReportedByStageAndFile) {
    GLContext& ctx = glContext();
    if (!ctx.window) GTEST_SKIP() << "no OpenGL context can be made here: " << ctx.error;
    // The vertex shader uses a name that is not declared, and the fragment shader below lacks an
    // operand. Each is paired with a built-in shader for the other stage, so the error can only
    // come from the broken one.
    const gl::ShaderSource brokenVert{"broken.vert.glsl", "void main() { gl_Position = undefinedThing; }\n"};
    const gl::ShaderSource brokenFrag{"broken.frag.glsl", "out vec4 c;\nvoid main() { c = vec4(1.0) * ; }\n"};
    struct Case {
        gl::ShaderSource vs, fs;
        const char* expectedStart;
    };
    const Case cases[] = {
        {brokenVert, gl::shaders::kUiFrag, "vertex shader (broken.vert.glsl): "},
        {gl::shaders::kUiVert, brokenFrag, "fragment shader (broken.frag.glsl): "},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(gl::linkProgram(c.vs, c.fs, "", error), 0u);
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the message begins with the stage and the file.
        EXPECT_EQ(error.rfind(c.expectedStart, 0), 0u) << error;
        EXPECT_GT(error.size(), std::string(c.expectedStart).size()) << "the driver's log follows";
    }
}

} // namespace
} // namespace tov
