/*
 * Works out how large a label's text is drawn and how much room it needs, by laying the text out
 * at trial sizes. A global scale asks for larger text, and shownFontSize() grants as much of it as
 * the label's box can hold, remembering the last answer per label. The preferred sizes and
 * fitOnOneLine() work from the designed fontSize and leave that scale out.
 */
#include "platform/ui/Text.h"

#include "platform/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>

namespace tov {

namespace {
float g_textScale = 1.f;
} // namespace

void setUiTextScale(float scale) { g_textScale = std::clamp(scale, 1.f, 2.f); }
float uiTextScale() { return g_textScale; }

float TextLabel::shownFontSize(Vec2 box) const {
    if (g_textScale <= 1.f || text.empty()) return fontSize;
    // Each trial is a full text layout, so the last result is reused while text, box, size and
    // scale are unchanged.
    if (fit_.text == text && fit_.box == box && fit_.fontSize == fontSize && fit_.scale == g_textScale)
        return fit_.shown;
    const Transform* parent = gameObject().transform().parent();
    // Only a Button on the direct parent makes the label a caption.
    const bool caption = parent && parent->gameObject().getComponent<Button>();
    auto fits = [&](float size) {
        TextLayoutOptions o;
        o.fontSize = size;
        o.style = fontStyle;
        o.rich = isRich();
        o.lineSpacing = lineSpacing;
        if (caption) {
            TextLayoutResult one = layoutText(text, o);
            // At size 24 the margin is 16, at size 40 it is 20, so a box 200 wide leaves a caption
            // 160 at size 40.
            float margin = std::max(16.f, 0.5f * size);
            if (one.width > box.x - 2.f * margin || one.height > box.y) return false;
        }
        o.wrapWidth = wrap ? box.x : 0.f;
        TextLayoutResult r = layoutText(text, o);
        return r.width <= box.x + 0.5f && r.height <= box.y + 0.5f;
    };
    float target = fontSize * g_textScale;
    float shown = fontSize;
    if (fits(target)) {
        shown = target;
    } else if (fits(fontSize)) {
        // Seven halvings between a size that fits and one that does not: from 24 to 36 the answer
        // is within 12 / 128, about 0.1. lo has passed the test at every step, so the result fits.
        // When even fontSize does not fit, the search is skipped and fontSize stands.
        float lo = fontSize, hi = target;
        for (int i = 0; i < 7; ++i) {
            float mid = 0.5f * (lo + hi);
            (fits(mid) ? lo : hi) = mid;
        }
        shown = lo;
    }
    fit_ = {text, box, fontSize, g_textScale, shown};
    return shown;
}

float TextLabel::shownFontSize() const {
    if (g_textScale <= 1.f) return fontSize;
    return shownFontSize(uiRectInCanvas(gameObject()).size());
}

void fitOnOneLine(TextLabel& label, float designedSize, float smallest) {
    // Set first because preferredWidth() measures at the current fontSize; a size left from an
    // earlier call would distort the ratio. A title 400 wide at size 40 in a room of 300 becomes
    // 30. The floor wins over the fit, so a long text can still be wider than its room.
    label.fontSize = designedSize;
    const float room = uiRectInCanvas(label.gameObject()).width;
    const float wide = label.preferredWidth();
    if (room > 0.f && wide > room) label.fontSize = std::max(smallest, designedSize * room / wide);
}

float TextLabel::preferredWidth() const { return measureText(text, fontSize, fontStyle, 0.f, isRich()).width; }

float TextLabel::preferredHeight() const {
    float width = wrap ? uiRectInCanvas(gameObject()).width : 0.f;
    TextLayoutOptions o;
    o.fontSize = fontSize;
    o.style = fontStyle;
    o.rich = isRich();
    o.wrapWidth = width;
    o.lineSpacing = lineSpacing;
    return layoutText(text, o).height;
}

// The body is visible only in this file, so a further label kind must have its describeLabel
// instantiated here.
template <class C>
void TextLabel::describeLabel(ComponentDescription<C>& d) {
    d.field("text", &C::text, "what the label shows")
        .field("fontSize", &C::fontSize, "size in reference pixels (usually 24)")
        .field("color", &C::color, "text colour")
        .field("fontStyle", &C::fontStyle, "Normal, Bold, Italic or BoldAndItalic")
        .field("alignment", &C::alignment, "where the text sits in the label's rectangle")
        .field("wrap", &C::wrap, "break lines at the label's width")
        .field("lineSpacing", &C::lineSpacing, "multiplies the distance between lines (1)")
        .field("raycastTarget", &C::raycastTarget, "catches the pointer (true)");
}

TOV_COMPONENT(Text, "a plain text label");
TOV_COMPONENT(RichText, "a text label with inline <b>, <i>, <color> and <size> tags");

} // namespace tov
