// The draw list: painter's order over canvases and the hierarchy, window pixels with a top-left
// origin, clipping by masks (for drawing and for pointer hits), nine-slice panels, aspect fitting
// and camera pictures.

#include "UiTestSupport.h"

#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"

#include <functional>
#include <string>
#include <vector>

namespace tov::test {
namespace {

// Builds small canvases in a headless engine, steps it, and compares the quads in uiDrawList()
// with positions and orders worked out by hand. A test hangs rectangles and pictures under a
// canvas and calls world.step(), which lays them out and fills the list. Changes to the scene show
// in the list only after another step. Canvas positions count y upwards from the bottom while
// quads count it downwards from the top, so expected values flip y against the screen height.
const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1}, kMagenta{1, 0, 1, 1},
    kWhite{1, 1, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};

// Reduces the list to its colours in drawing order, so one comparison checks both what is drawn
// and in which order. This works only while the pictures in a test have different colours.
std::vector<Color> quadColors() {
    std::vector<Color> out;
    for (const UiQuad& q : uiDrawList().quads) out.push_back(q.color);
    return out;
}

// Registers an opaque white w x h sprite. The cast comes before the multiplication so that the
// byte count, four per pixel, is computed in size_t and not in int.
std::shared_ptr<Sprite> testSprite(const std::string& name, int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    return Sprites::add(name, std::move(img));
}

// Top is created first but has the higher sort order, so the expected list cannot come from
// creation order.
TEST(UiDraw, PaintersOrderOverCanvasesAndHierarchy) {
    UiWorld world(1920, 1080);
    Canvas* top = world.canvas("Top");
    top->sortOrder = 5;
    Canvas* bottom = world.canvas("Bottom");
    RectTransform* back = rect(bottom->transform(), "Back", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 50});
    paint(back->gameObject(), kRed);
    GameObject* a = &rect(back->transform(), "A", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject();
    paint(*a, kGreen);
    // A1 hangs under A and B under Back, so B comes after A's whole subtree: a parent is drawn
    // first, then each child with everything below it.
    paint(*GameObject::create("A1", &a->transform()), kBlue);
    paint(*GameObject::create("B", &back->transform()), kYellow);
    GameObject* hidden = GameObject::create("C", &back->transform());
    paint(*hidden, kWhite);
    hidden->setActive(false);
    // C and D are hidden in different ways: C's object is inactive, while D's object stays active
    // and only its picture is disabled. Neither may leave a quad.
    paint(*GameObject::create("D", &back->transform()), kGrey)->setEnabled(false);
    paint(*GameObject::create("Overlay", &top->transform()), kMagenta);

    world.step();
    EXPECT_EQ(quadColors(), (std::vector<Color>{kRed, kGreen, kBlue, kYellow, kMagenta}));
    // window pixels, top-left origin: the panel in the bottom-left corner spans the last 50 rows
    EXPECT_EQ(uiDrawList().quads[0].min, Vec2(0, 1030));
    EXPECT_EQ(uiDrawList().quads[0].max, Vec2(100, 1080));
    EXPECT_EQ(uiDrawList().quads[4].min, Vec2(0, 0));  // the overlay fills its canvas
    EXPECT_EQ(uiDrawList().quads[4].max, Vec2(1920, 1080));

    // The changes add up, since each one acts on the scene the previous one left. White, for
    // instance, stays in the later lists because the second change showed C. Reordering the rows
    // means working out the expected lists again.
    struct Change {
        const char* what;
        std::function<void()> act;
        std::vector<Color> expected;
    };
    const Change changes[] = {
        {"lower sort order goes below", [&] { top->sortOrder = -1; }, {kMagenta, kRed, kGreen, kBlue, kYellow}},
        {"a shown panel appears in place", [&] { hidden->setActive(true); },
         {kMagenta, kRed, kGreen, kBlue, kYellow, kWhite}},
        {"a hidden subtree vanishes", [&] { a->setActive(false); }, {kMagenta, kRed, kYellow, kWhite}},
        {"a disabled canvas draws nothing", [&] { top->setEnabled(false); }, {kRed, kYellow, kWhite}},
    };
    for (const Change& c : changes) {
        c.act();
        world.step();
        EXPECT_EQ(quadColors(), c.expected) << c.what;
    }
}

TEST(UiDraw, MasksClipDrawingAndPointerHits) {
    UiWorld world(1920, 1080);
    Canvas* canvas = world.canvas();
    RectTransform* mask = rect(canvas->transform(), "Mask", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
    paint(mask->gameObject(), kGrey);
    mask->gameObject().addComponent<RectMask>();
    // Sits at (50,50)-(400,300) on the canvas and so sticks out of the mask on all four sides.
    RectTransform* content = rect(mask->transform(), "Content", {0, 0}, {0, 0}, {0, 0}, {-50, -50}, {350, 250});
    paint(content->gameObject(), kGreen);
    // Covers (250,150)-(500,400). It has a mask but no picture, so it clips Deep without adding a
    // quad, which is why the list holds three quads and not four.
    RectTransform* inner = rect(mask->transform(), "Inner", {0, 0}, {0, 0}, {0, 0}, {150, 50}, {250, 250});
    inner->gameObject().addComponent<RectMask>();
    RectTransform* deep = rect(inner->transform(), "Deep", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0});
    paint(deep->gameObject(), kBlue);
    world.step();

    const auto& quads = uiDrawList().quads;
    ASSERT_EQ(quads.size(), 3u);
    const Vec4 noClip{-1e9f, -1e9f, 1e9f, 1e9f};
    EXPECT_EQ(quads[0].clip, noClip);                       // the mask itself is not clipped
    // Flipping y swaps the edges: the mask's top at 200 becomes 1080 - 200 = 880, the smaller
    // value, and its bottom at 100 becomes 980.
    EXPECT_EQ(quads[1].clip, Vec4(100, 880, 300, 980));     // mask (100,100)-(300,200) in window pixels
    EXPECT_EQ(quads[1].min, Vec2(50, 780));                 // the quad itself is whole; the clip cuts it
    EXPECT_EQ(quads[2].clip, Vec4(250, 880, 300, 930));     // both masks: (250,150)-(300,200)

    struct Probe {
        Vec2 at;
        const char* top;
    };
    // Probes use the pointer's y-up pixels. (350,250) and (60,60) lie inside Content's rectangle
    // but outside the mask, so they hit nothing. (275,120) is inside the outer mask but below
    // Inner, which starts at y = 150, so Content is on top there.
    const Probe probes[] = {{{150, 150}, "Content"}, {{350, 250}, nullptr}, {{275, 175}, "Deep"},
                            {{275, 120}, "Content"}, {{60, 60}, nullptr}};
    for (const Probe& p : probes) {
        std::vector<GameObject*> hits = EventSystem::raycastAll(p.at);
        std::string got = hits.empty() ? "nothing" : hits.front()->name;
        EXPECT_EQ(got, p.top ? p.top : "nothing") << p.at.x << "," << p.at.y;
    }
}

TEST(UiDraw, NineSlicePanelsKeepTheirEdges) {
    auto sprite = testSprite("ui_test_slices", 30, 30);
    struct Case {
        int screenW, screenH;
        Vec2 size;          // canvas units
        float edgeW, edgeH; // expected corner cell in pixels
        size_t quads;
    };
    // The border is 10 canvas units. At 960 x 540 the scale is 0.5, which gives 5 pixels. A width
    // of 12 cannot hold 10 + 10, so each side gets 6 and two columns by three rows remain, 6
    // quads. The height of 100 has room, so the rows keep their 10.
    const Case cases[] = {
        {1920, 1080, {200, 100}, 10.f, 10.f, 9},
        {960, 540, {200, 100}, 5.f, 5.f, 9},     // half the pixels per unit
        {1920, 1080, {12, 100}, 6.f, 10.f, 6},   // too narrow: the side edges share the width, no middle column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenW) + " " + std::to_string(c.size.x));
        // The screen size is set by the constructor, so each case needs its own world.
        UiWorld world(c.screenW, c.screenH);
        Canvas* canvas = world.canvas();
        RectTransform* rt = rect(canvas->transform(), "Panel", {0, 0}, {0, 0}, {0, 0}, {0, 0}, c.size);
        UiImage* img = paint(rt->gameObject(), kWhite);
        img->setSprite(sprite);
        img->type = ImageType::Sliced;
        img->border = {10, 10, 10, 10};
        world.step();
        const auto& q = uiDrawList().quads;
        ASSERT_EQ(q.size(), c.quads);
        const UiQuad& corner = q.front();  // top-left cell first
        EXPECT_NEAR(corner.max.x - corner.min.x, c.edgeW, 1e-3f);
        EXPECT_NEAR(corner.max.y - corner.min.y, c.edgeH, 1e-3f);
        // The corner takes 10 of the sprite's 30 pixels even where the edge was narrowed to 6, so
        // a narrow panel squeezes the corner picture and does not crop it.
        EXPECT_NEAR(corner.uvMax.x, 1.f / 3.f, 1e-5f);
        EXPECT_NEAR(corner.uvMax.y, 1.f / 3.f, 1e-5f);
        EXPECT_EQ(q.back().uvMax, Vec2(1, 1));
        // together the cells cover the panel exactly
        float area = 0.f;
        // A missing or doubled cell would change the sum. At half scale the panel is 100 x 50
        // pixels, so the cells must add up to 5000.
        for (const UiQuad& cell : q) area += (cell.max.x - cell.min.x) * (cell.max.y - cell.min.y);
        float k = canvas->scaleFactor();
        EXPECT_NEAR(area, c.size.x * k * c.size.y * k, 1e-2f);
        for (const UiQuad& cell : q) EXPECT_EQ(cell.texture, sprite);
    }
}

TEST(UiDraw, AspectFittingAndCameraPictures) {
    UiWorld world(1920, 1080);
    Canvas* canvas = world.canvas();
    RectTransform* pic = rect(canvas->transform(), "Medal", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
    UiImage* img = paint(pic->gameObject(), kWhite);
    // The sprite is twice as wide as high, so in the square box the width is the limit: 100 x 50,
    // with 25 rows left free above and below.
    img->setSprite(testSprite("ui_test_wide", 40, 20));
    img->preserveAspect = true;

    GameObject* camGo = GameObject::create("PreviewCamera");
    auto* cam = camGo->addComponent<Camera>();
    cam->targetTextureSize = {256, 256};
    RectTransform* preview = rect(canvas->transform(), "Preview", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {256, 256});
    auto* raw = preview->gameObject().addComponent<RawImage>();
    raw->camera = cam;
    world.step();

    const auto& q = uiDrawList().quads;
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].min, Vec2(0, 1005));  // 100 x 50, centred in rows 980..1080
    EXPECT_EQ(q[0].max, Vec2(100, 1055));
    // A camera picture names its camera in renderTexture and leaves texture null. A sprite does
    // the reverse, as the end of this test checks.
    EXPECT_EQ(q[1].renderTexture, cam);
    EXPECT_EQ(q[1].texture, nullptr);
    EXPECT_EQ(q[1].min, Vec2(1920 - 256, 1080 - 256));

    // without a camera the raw image shows its texture
    auto tex = testSprite("ui_test_tex", 8, 8);
    raw->camera = nullptr;
    raw->texture.sprite = tex;
    world.step();
    ASSERT_EQ(uiDrawList().quads.size(), 2u);
    EXPECT_EQ(uiDrawList().quads[1].texture, tex);
    EXPECT_EQ(uiDrawList().quads[1].renderTexture, nullptr);
}

// The renderer draws in the render phase, after the interface built its list in late update:
// what the game changed this frame (even in its own lateUpdate) is drawn this frame.
TEST(UiDraw, TheRendererDrawsThisFramesList) {
    UiWorld world(1920, 1080);
    // The system takes ownership of the renderer, so this reference is valid only while the world
    // lives.
    Renderer& renderer = world.engine().add<RenderSystem>(std::make_unique<NullRenderer>()).renderer();
    Canvas* canvas = world.canvas();
    // Adds one more picture each frame during lateUpdate, the latest point at which game code here
    // changes the interface.
    struct AddsLate : Component {
        Canvas* canvas = nullptr;
        void lateUpdate() override { paint(*GameObject::create("Late", &canvas->transform()), kRed); }
    };
    for (int frame = 1; frame <= 3; ++frame) {
        paint(*GameObject::create("Early", &canvas->transform()), kGreen);
        world.step();
        EXPECT_EQ(renderer.lastFrame().uiQuads, static_cast<int>(uiDrawList().quads.size())) << "frame " << frame;
        // Frame 1 has one Early picture. Adder joins after it, so frame 2 has two Early and one
        // Late, 3 in all, and frame 3 has 3 + 2 = 5. A renderer that drew the previous frame's
        // list would report 1 in frame 2.
        EXPECT_EQ(renderer.lastFrame().uiQuads, frame == 1 ? 1 : 2 * frame - 1) << "frame " << frame;
        // The canvas is set before the next step, so lateUpdate() does not meet the null default.
        if (frame == 1) GameObject::create("Adder")->addComponent<AddsLate>()->canvas = canvas;
    }
}

} // namespace
} // namespace tov::test
