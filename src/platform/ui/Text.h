#pragma once
// Text label components: a plain label and a rich label (inline <b>, <i>, <color> and <size>
// tags). Both carry what a label shows; the interface system lays them out and draws them
// (ui/TextLayout.h, ui/Font.h).

#include "platform/Component.h"
#include "platform/Registry.h"

#include <string>

namespace tov {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

template <> struct EnumNames<FontStyle> {
    static constexpr std::pair<const char*, int> values[] = {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}};
    static constexpr int count = 4;
};
template <> struct EnumNames<TextAnchor> {
    static constexpr std::pair<const char*, int> values[] = {
        {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
        {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}};
    static constexpr int count = 9;
};

/// What both label kinds share.
class TextLabel : public Component {
public:
    std::string text;
    float fontSize = 24.f;       // in reference-resolution pixels
    Color color{0.1f, 0.1f, 0.1f, 1.f};
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;            // break lines at the label's width
    float lineSpacing = 1.f;     // multiplies the distance between lines
    bool raycastTarget = true;   // catches the pointer (a label on a button passes the press to it)

    /// Width the text needs on one line per "\n" (no wrapping), canvas units.
    float preferredWidth() const;
    /// Height the text needs when wrapped at the label's current width, canvas units.
    float preferredHeight() const;
    /// True for RichText: the text carries tags.
    virtual bool isRich() const { return false; }

    /// The size the label is drawn at (canvas units) in a box of `box` canvas units: fontSize
    /// times the interface text scale (uiTextScale) where the text still fits the box at that
    /// size, else the largest size between the two that fits (never below fontSize). A caption on
    /// a button keeps a side margin of half its size (at least 16 units) on one line.
    float shownFontSize(Vec2 box) const;
    /// The same in the label's own rectangle.
    float shownFontSize() const;

    /// The fields both label kinds list (Text::describe, RichText::describe).
    template <class C>
    static void describeLabel(ComponentDescription<C>& d);

private:
    struct FitCache {
        std::string text;
        Vec2 box{-1.f, -1.f};
        float fontSize = 0.f, scale = 0.f, shown = 0.f;
    };
    mutable FitCache fit_;
};

/// Sets `label` to `designedSize`, or smaller, down to `smallest`, where its text would not fit on
/// one line of its rectangle's width (a title in a band one line high).
void fitOnOneLine(TextLabel& label, float designedSize, float smallest);

/// The interface text scale: every label is drawn this much larger where its box has room
/// (TextLabel::shownFontSize); 1 draws the texts as designed. Kept between 1 and 2.
void setUiTextScale(float scale);
float uiTextScale();

/// A plain text label: the text is shown as it is.
class Text : public TextLabel {
public:
    static void describe(ComponentDescription<Text>& d) { describeLabel(d); }
};

/// A rich text label: the text may carry <b>, <i>, <color=#rrggbb> and <size=n> tags.
class RichText : public TextLabel {
public:
    bool isRich() const override { return true; }
    static void describe(ComponentDescription<RichText>& d) { describeLabel(d); }
};

} // namespace tov
