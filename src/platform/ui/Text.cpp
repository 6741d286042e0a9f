/*
 * Measures how much room a label's text needs and registers both label kinds with one shared field
 * list. Nothing is cached here: each call lays the text out again from the label's current fields.
 */
#include "platform/ui/Text.h"

#include "platform/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLayout.h"

namespace tov {

float TextLabel::preferredWidth() const { return measureText(text, fontSize, fontStyle, 0.f, isRich()).width; }

float TextLabel::preferredHeight() const {
    // Width 0 turns wrapping off, so only "\n" then breaks lines. layoutText is called directly
    // below because measureText takes no line spacing, which scales the height.
    float width = wrap ? uiRectInCanvas(gameObject()).width : 0.f;
    TextLayoutOptions o;
    o.fontSize = fontSize;
    o.style = fontStyle;
    o.rich = isRich();
    o.wrapWidth = width;
    o.lineSpacing = lineSpacing;
    return layoutText(text, o).height;
}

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
