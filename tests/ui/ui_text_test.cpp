// Text measuring and drawing: widths grow with the text and the size, wrapping makes lines that
// fit, UTF-8 letters of German and Portuguese come out as single glyphs the font has, styles and
// rich-text tags change what they should, labels sit where their alignment says.

#include "UiTestSupport.h"

#include "platform/render/Image.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <string>

namespace tov::test {
namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Fonts::available()) << "DejaVu Sans is needed (fonts-dejavu-core)"; }
};

TEST_F(TextTest, WiderTextMeasuresWiderAndSizeScalesLinearly) {
    const char* texts[] = {"I", "Hunt", "Hunting the rabbit", "Hunting the rabbit in the garden"};
    float previous = 0.f;
    for (const char* t : texts) {
        TextSize s = measureText(t, 24.f);
        EXPECT_GT(s.width, previous) << t;
        EXPECT_EQ(s.lines, 1);
        previous = s.width;
        TextSize twice = measureText(t, 48.f);
        EXPECT_NEAR(twice.width, 2.f * s.width, 1e-3f * s.width);
        EXPECT_NEAR(twice.height, 2.f * s.height, 1e-3f * s.height);
    }
    // bold letters are wider than regular ones
    EXPECT_GT(measureText("Treasure", 24.f, FontStyle::Bold).width, measureText("Treasure", 24.f).width);
}

TEST_F(TextTest, WrappingMakesMoreLinesThatFit) {
    const std::string sentence = "Yeah!! You found it! The golden egg was hidden behind the old oak tree all along.";
    TextSize oneLine = measureText(sentence, 30.f);
    ASSERT_EQ(oneLine.lines, 1);
    const float fractions[] = {0.6f, 0.35f, 0.2f};
    int previousLines = 1;
    for (float fraction : fractions) {
        float width = oneLine.width * fraction;
        TextLayoutOptions o;
        o.fontSize = 30.f;
        o.wrapWidth = width;
        TextLayoutResult r = layoutText(sentence, o);
        SCOPED_TRACE(fraction);
        EXPECT_GT(static_cast<int>(r.lines.size()), previousLines);
        EXPECT_GE(static_cast<float>(r.lines.size()), 1.f / fraction);  // the text cannot fit in fewer
        previousLines = static_cast<int>(r.lines.size());
        for (const TextLine& line : r.lines) EXPECT_LE(line.width, width + 0.01f);
        EXPECT_NEAR(r.height, r.lines.size() * Fonts::lineHeight(30.f), 1e-3f);
        // nothing lost: every letter of the sentence is still placed
        size_t letters = std::count_if(sentence.begin(), sentence.end(), [](char c) { return c != ' '; });
        EXPECT_EQ(r.glyphs.size(), letters);
    }
    // a word longer than the width is broken inside the word
    TextSize longWord = measureText("Donaudampfschifffahrt", 24.f, FontStyle::Normal, 60.f);
    EXPECT_GT(longWord.lines, 2);
    EXPECT_LE(longWord.width, 60.01f);
    // explicit line breaks
    EXPECT_EQ(measureText("one\ntwo\nthree", 24.f).lines, 3);
    EXPECT_LT(measureText("one\ntwo\nthree", 24.f).width, measureText("one two three", 24.f).width);
}

TEST_F(TextTest, GermanAndPortugueseLettersAreSingleGlyphs) {
    const std::string text = "Gr\xC3\xB6\xC3\x9F" "e \xC3\xA4\xC3\xBC \xC3\xA3o \xC3\xA7\xC3\xA9";  // "Größe äü ão çé"
    const std::u32string expected = U"Größeäüãoçé";
    TextLayoutOptions o;
    o.fontSize = 24.f;
    TextLayoutResult r = layoutText(text, o);
    std::u32string placed;
    for (const PlacedGlyph& g : r.glyphs) placed += g.cp;
    EXPECT_EQ(placed, expected);
    for (char32_t cp : expected) EXPECT_TRUE(Fonts::hasGlyph(0, cp)) << static_cast<unsigned>(cp);
    for (char32_t cp : expected) EXPECT_TRUE(Fonts::hasGlyph(Fonts::faceFor(FontStyle::Bold), cp));
    // an accented letter is as wide as one letter, not as two bytes' worth of replacement boxes
    EXPECT_NEAR(measureText("\xC3\xA4", 24.f).width, measureText("a", 24.f).width, 0.5f);
    // broken bytes become one replacement character each and the rest still decodes
    EXPECT_EQ(decodeUtf8("a\xC3(b\xE2\x82"), (std::u32string{U'a', 0xFFFD, U'(', U'b', 0xFFFD}));
}

TEST_F(TextTest, RichTagsChangeStyleColourAndSize) {
    const Color base{0.1f, 0.1f, 0.1f, 0.8f};
    auto styled = styleText("a<b>b</b><color=#ff0000>c</color><size=48>d</size><i>e</i><wave>", 24.f, FontStyle::Normal, base, true);
    ASSERT_EQ(styled.size(), 11u);  // a b c d e and the unknown tag's six characters
    EXPECT_EQ(styled[0].style, FontStyle::Normal);
    EXPECT_EQ(styled[1].style, FontStyle::Bold);
    EXPECT_EQ(styled[2].color, (Color{1, 0, 0, 0.8f}));  // the label's alpha stays
    EXPECT_EQ(styled[2].style, FontStyle::Normal);
    EXPECT_FLOAT_EQ(styled[3].size, 48.f);
    EXPECT_FLOAT_EQ(styled[4].size, 24.f);
    EXPECT_EQ(styled[4].style, FontStyle::Italic);
    std::u32string rest;
    for (size_t i = 5; i < styled.size(); ++i) rest += styled[i].cp;
    EXPECT_EQ(rest, U"<wave>");

    // a bold tag measures like a bold label; a plain label shows tags as they are
    EXPECT_NEAR(measureText("x<b>Bold</b>", 24.f, FontStyle::Normal, 0.f, true).width,
                measureText("x", 24.f).width + measureText("Bold", 24.f, FontStyle::Bold).width, 0.5f);
    EXPECT_GT(measureText("<b>Bold</b>", 24.f).width, measureText("Bold", 24.f, FontStyle::Bold).width);
    // a bigger size inside a line makes the line taller
    EXPECT_NEAR(measureText("small <size=48>BIG</size>", 24.f, FontStyle::Normal, 0.f, true).height,
                Fonts::lineHeight(48.f), 1e-3f);
}

TEST_F(TextTest, ItalicGlyphsLean) {
    // the upright 'l' is a narrow bar; slanted it covers more columns
    const AtlasGlyph* upright = Fonts::glyph(Fonts::faceFor(FontStyle::Normal), U'l', 40);
    ASSERT_NE(upright, nullptr);
    int uprightWidth = upright->width;
    const AtlasGlyph* slanted = Fonts::glyph(Fonts::faceFor(FontStyle::Italic), U'l', 40);
    ASSERT_NE(slanted, nullptr);
    EXPECT_GT(slanted->width, uprightWidth + 4);
    // the atlas holds their coverage in the alpha channel
    const Image& atlas = *Fonts::atlas()->image;
    int ink = 0;
    for (int y = slanted->y; y < slanted->y + slanted->height; ++y)
        for (int x = slanted->x; x < slanted->x + slanted->width; ++x) ink += atlas.pixel(x, y)[3] > 128;
    EXPECT_GT(ink, slanted->height);
}

TEST_F(TextTest, LabelsSitWhereTheirAlignmentSays) {
    UiWorld world(1920, 1080);
    Canvas* canvas = world.canvas();
    // a 600 x 300 label box at (200, 100) from the bottom left: window rows 680..980
    RectTransform* box = rect(canvas->transform(), "Box", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {600, 300});
    auto* label = box->gameObject().addComponent<Text>();
    label->text = "Level 3";
    label->fontSize = 40.f;
    struct Case {
        TextAnchor anchor;
        float h, v;  // 0 left / top, 0.5 centre, 1 right / bottom
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},    {TextAnchor::UpperCenter, 0.5f, 0}, {TextAnchor::UpperRight, 1, 0},
                          {TextAnchor::MiddleLeft, 0, 0.5f}, {TextAnchor::MiddleCenter, 0.5f, 0.5f},
                          {TextAnchor::MiddleRight, 1, 0.5f}, {TextAnchor::LowerLeft, 0, 1},
                          {TextAnchor::LowerCenter, 0.5f, 1}, {TextAnchor::LowerRight, 1, 1}};
    const float width = measureText("Level 3", 40.f).width;
    const float lineH = Fonts::lineHeight(40.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        label->alignment = c.anchor;
        world.step();
        Vec2 mn{1e9f, 1e9f}, mx{-1e9f, -1e9f};
        int glyphs = 0;
        for (const UiQuad& q : uiDrawList().quads) {
            if (!q.texture) continue;
            ++glyphs;
            mn = glm::min(mn, q.min);
            mx = glm::max(mx, q.max);
            EXPECT_EQ(q.texture, Fonts::atlas());
            EXPECT_EQ(q.color, label->color);
        }
        EXPECT_EQ(glyphs, 6);  // "Level3": the space has no ink
        // the ink lies in the box, in the part the alignment names
        float left = 200 + (600 - width) * c.h;
        float top = 680 + (300 - lineH) * c.v;
        EXPECT_NEAR(mn.x, left, 6.f);
        EXPECT_NEAR(mx.x, left + width, 6.f);
        EXPECT_GE(mn.y, top - 1.f);
        EXPECT_LE(mx.y, top + lineH + 1.f);
    }
}

TEST_F(TextTest, FontSizeFollowsTheCanvasScale) {
    const int heights[] = {1080, 540};
    float glyphHeights[2];
    for (int i = 0; i < 2; ++i) {
        UiWorld world(heights[i] * 16 / 9, heights[i]);
        Canvas* canvas = world.canvas();
        auto* label = rect(canvas->transform(), "L", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject().addComponent<Text>();
        label->text = "H";
        label->fontSize = 64.f;
        world.step();
        ASSERT_EQ(uiDrawList().quads.size(), 1u);
        glyphHeights[i] = uiDrawList().quads[0].max.y - uiDrawList().quads[0].min.y;
    }
    EXPECT_NEAR(glyphHeights[1], glyphHeights[0] * 0.5f, 1.5f);
}

} // namespace
} // namespace tov::test
