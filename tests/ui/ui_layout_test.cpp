// Anchor layout: canvas scaling, corner and stretched panels at two window sizes, nesting,
// objects without a rectangle, the Transform's shift and scale, offsets and the safe area.

#include "UiTestSupport.h"

#include <cmath>

namespace tov::test {
namespace {

struct ScreenSize {
    int width, height;
};
const ScreenSize kScreens[] = {{1920, 1080}, {1024, 768}};

TEST(UiLayout, CanvasScaleBlendsWidthAndHeightRatios) {
    struct Case {
        float match;
        // the expected scale from the two ratios a = w / 1920 and b = h / 1080
        double (*expected)(double a, double b);
    };
    const Case cases[] = {
        {0.f, [](double a, double) { return a; }},
        {1.f, [](double, double b) { return b; }},
        {0.5f, [](double a, double b) { return std::sqrt(a * b); }},  // geometric mean
        {0.25f, [](double a, double b) { return std::pow(a, 0.75) * std::pow(b, 0.25); }},
    };
    for (ScreenSize s : kScreens) {
        UiWorld world(s.width, s.height);
        for (const Case& c : cases) {
            Canvas* canvas = world.canvas("Canvas", c.match);
            double a = s.width / 1920.0, b = s.height / 1080.0;
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " match " + std::to_string(c.match));
            EXPECT_NEAR(canvas->scaleFactor(), c.expected(a, b), 1e-5);
            // the canvas covers the screen exactly
            EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), s.width, 1e-2);
            EXPECT_NEAR(canvas->size().y * canvas->scaleFactor(), s.height, 1e-2);
        }
    }
}

TEST(UiLayout, CornerPanelKeepsItsCornerAndStretchedPanelStretches) {
    for (ScreenSize s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        UiWorld world(s.width, s.height);
        Canvas* canvas = world.canvas();
        float k = canvas->scaleFactor();
        float W = static_cast<float>(s.width), H = static_cast<float>(s.height);

        // 200 x 100 panel, 20 units from the right edge and 30 from the top
        RectTransform* corner = rect(canvas->transform(), "Corner", {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100});
        expectRectNear(corner->screenRect(), {W - 220 * k, H - 130 * k, 200 * k, 100 * k});

        // bottom-left corner panel with its pivot in the middle
        RectTransform* low = rect(canvas->transform(), "Low", {0, 0}, {0, 0}, {0.5f, 0.5f}, {60, 40}, {100, 50});
        expectRectNear(low->screenRect(), {10 * k, 15 * k, 100 * k, 50 * k});

        // stretched over the whole canvas with a 10-unit margin
        RectTransform* full = rect(canvas->transform(), "Full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        full->setOffsetMin({10, 10});
        full->setOffsetMax({-10, -10});
        expectRectNear(full->screenRect(), {10 * k, 10 * k, W - 20 * k, H - 20 * k});

        // stretched horizontally only: a bar 80 units high along the bottom
        RectTransform* bar = rect(canvas->transform(), "Bar", {0, 0}, {1, 0}, {0.5f, 0.f}, {0, 0}, {0, 80});
        expectRectNear(bar->screenRect(), {0, 0, W, 80 * k});
    }
}

TEST(UiLayout, NestedRectanglesShiftsAndScales) {
    UiWorld world(1920, 1080);  // scale 1: canvas units are pixels
    Canvas* canvas = world.canvas();
    RectTransform* panel = rect(canvas->transform(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 600});
    RectTransform* inner = rect(panel->transform(), "Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    inner->setOffsetMin({50, 50});
    inner->setOffsetMax({-50, -50});
    RectTransform* tag = rect(inner->transform(), "Tag", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 40});
    GameObject* filler = GameObject::create("Filler", &tag->transform());  // no RectTransform
    RectTransform* shifted = rect(inner->transform(), "Shifted", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 40});
    shifted->transform().setLocalPosition({5, 7, 99});

    // panel (560, 240)-(1360, 840); inner 50 in: (610, 290)-(1310, 790); tag hangs from the
    // inner top-left corner (610, 790) at 10 right, 10 down
    EXPECT_EQ(panel->rectInCanvas(), (Rect{560, 240, 800, 600}));
    EXPECT_EQ(inner->rectInCanvas(), (Rect{610, 290, 700, 500}));
    EXPECT_EQ(tag->rectInCanvas(), (Rect{620, 740, 100, 40}));
    EXPECT_EQ(uiRectInCanvas(*filler), tag->rectInCanvas());
    EXPECT_EQ(shifted->rectInCanvas(), (Rect{625, 747, 100, 40}));

    // Halving the panel's scale shrinks everything below it about the panel's pivot (960, 540).
    panel->transform().setLocalScale({0.5f, 0.5f, 1.f});
    EXPECT_EQ(panel->rectInCanvas(), (Rect{760, 390, 400, 300}));
    EXPECT_EQ(inner->rectInCanvas(), (Rect{785, 415, 350, 250}));
    EXPECT_EQ(tag->rectInCanvas(), (Rect{790, 640, 50, 20}));

    // Scales multiply down the tree: doubling the inner rectangle about the same centre undoes
    // the panel's halving.
    inner->transform().setLocalScale({2.f, 2.f, 1.f});
    EXPECT_EQ(inner->rectInCanvas(), (Rect{610, 290, 700, 500}));
    EXPECT_EQ(tag->rectInCanvas(), (Rect{620, 740, 100, 40}));
}

TEST(UiLayout, OffsetAccessorsMoveOneCornerOnly) {
    UiWorld world(1920, 1080);
    Canvas* canvas = world.canvas();
    struct Case {
        Vec2 anchorMin, anchorMax, pivot;
    };
    const Case cases[] = {{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
                          {{0, 0}, {1, 1}, {0.2f, 0.7f}},
                          {{0.1f, 0.3f}, {0.6f, 0.3f}, {1, 0}}};
    for (const Case& c : cases) {
        RectTransform* rt = rect(canvas->transform(), "R", c.anchorMin, c.anchorMax, c.pivot, {13, -4}, {120, 60});
        Rect before = rt->rectInCanvas();
        rt->setOffsetMin(rt->offsetMin() + Vec2(-30, 20));
        Rect after = rt->rectInCanvas();
        EXPECT_NEAR(after.x, before.x - 30, 1e-3);
        EXPECT_NEAR(after.y, before.y + 20, 1e-3);
        EXPECT_NEAR(after.max().x, before.max().x, 1e-3);
        EXPECT_NEAR(after.max().y, before.max().y, 1e-3);
        rt->setOffsetMax(rt->offsetMax() + Vec2(5, 5));
        Rect last = rt->rectInCanvas();
        EXPECT_NEAR(last.x, after.x, 1e-3);
        EXPECT_NEAR(last.y, after.y, 1e-3);
        EXPECT_NEAR(last.max().x, after.max().x + 5, 1e-3);
        EXPECT_NEAR(last.max().y, after.max().y + 5, 1e-3);
    }
}

TEST(UiLayout, SafeAreaFollowsTheScreensSafeArea) {
    UiWorld world(1170, 2532);
    Canvas* canvas = world.canvas();
    GameObject* safe = GameObject::create("Safe", &canvas->transform());
    safe->addComponent<SafeArea>();
    RectTransform* content = rect(safe->transform(), "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100});

    const PixelRect notch{0, 102, 1170, 2532 - 102 - 141};
    Screen::setSafeArea(notch);
    world.step();
    expectRectNear(uiScreenRect(*safe), notch, 0.05f);
    // a bar glued to the top of the safe area sits right below the notch
    EXPECT_NEAR(content->screenRect().y + content->screenRect().height, notch.y + notch.height, 0.05f);

    Screen::clearSafeArea();
    world.step();
    expectRectNear(uiScreenRect(*safe), {0, 0, 1170, 2532}, 0.05f);
}

} // namespace
} // namespace tov::test
