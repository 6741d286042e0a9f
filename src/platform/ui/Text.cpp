#include "platform/ui/Text.h"

namespace tov {

#define TOV_TEXT_FIELDS(Class)                                                                   \
    .field("text", &Class::text, "what the label shows")                                         \
        .field("fontSize", &Class::fontSize, "size in reference pixels (usually 24)")            \
        .field("color", &Class::color, "text colour")                                            \
        .field("fontStyle", &Class::fontStyle, "Normal, Bold, Italic or BoldAndItalic")          \
        .field("alignment", &Class::alignment, "where the text sits in the label's rectangle")   \
        .field("wrap", &Class::wrap, "break lines at the label's width")

TOV_COMPONENT(Text, "a plain text label") TOV_TEXT_FIELDS(Text);
TOV_COMPONENT(RichText, "a text label with inline <b>, <i>, <color> and <size> tags") TOV_TEXT_FIELDS(RichText);

} // namespace tov
