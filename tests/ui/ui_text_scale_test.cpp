// The interface text size: labels grow where their box has room, and only as far as it has.

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/UiTestSupport.h"

namespace tov {
namespace {

struct TextScaleCase {
    const char* text;
    Vec2 box;
    bool caption;
    float expectLow, expectHigh;  // the shown size at 150 % for a 30-unit label
};

class TextScale : public ::testing::TestWithParam<TextScaleCase> {
protected:
    void TearDown() override { setUiTextScale(1.f); }
};

TEST_P(TextScale, GrowsWhereThereIsRoomAndNeverBelowTheDesign) {
    const TextScaleCase& c = GetParam();
    test::UiWorld world(1920, 1080);
    Canvas* canvas = world.canvas();
    GameObject* holder = &canvas->gameObject();
    if (c.caption) {
        auto* b = test::rect(canvas->transform(), "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, c.box);
        b->gameObject().addComponent<Button>();
        holder = &b->gameObject();
    }
    auto* rt = test::rect(holder->transform(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, c.box);
    auto* label = rt->gameObject().addComponent<Text>();
    label->text = c.text;
    label->fontSize = 30.f;
    world.step();
    EXPECT_FLOAT_EQ(label->shownFontSize(), 30.f) << "at 100 % the design size";
    setUiTextScale(1.5f);
    float shown = label->shownFontSize();
    EXPECT_GE(shown, c.expectLow);
    EXPECT_LE(shown, c.expectHigh);
    EXPECT_FLOAT_EQ(label->fontSize, 30.f) << "the label's own size is left alone";
}

INSTANTIATE_TEST_SUITE_P(Boxes, TextScale,
                         ::testing::Values(
                             // plenty of room: the full 150 %
                             TextScaleCase{"Sound", {600, 200}, false, 45.f, 45.f},
                             // one line high: the text grows until the line no longer fits
                             TextScaleCase{"Sound", {600, 40}, false, 31.f, 35.f},
                             // a caption keeps its side margins
                             TextScaleCase{"A LONG CAPTION", {330, 100}, true, 30.f, 40.f},
                             // does not fit even as designed: stays as designed
                             TextScaleCase{"far too long for this box", {60, 30}, false, 30.f, 30.f}));

} // namespace
} // namespace tov
