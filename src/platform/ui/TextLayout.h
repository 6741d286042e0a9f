#pragma once
// Text layout for the labels: UTF-8 decoding, the inline tags of rich labels, line breaking at a
// width and at "\n", alignment in a box, and measuring. Sizes and positions are in whatever unit
// the font size is given in (canvas units for measuring, pixels for drawing): the layout is linear
// in the size.
//
// Rich text tags: <b>...</b>, <i>...</i>, <color=#rrggbb> or <color=#rrggbbaa> (or a name: red,
// green, blue, white, black, yellow, orange, grey) ...</color>, <size=n>...</size> with n in the
// same unit as the label's font size. Anything else in angle brackets is shown as it is.

#include "platform/Registry.h"
#include "platform/ui/Text.h"

#include <string>
#include <string_view>
#include <vector>

namespace tov {

/// The code points of a UTF-8 string; broken sequences become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
/// UTF-8 bytes of one code point appended to `out`.
void appendUtf8(std::string& out, char32_t cp);

/// One character with its style after tag parsing.
struct StyledChar {
    char32_t cp = 0;
    FontStyle style = FontStyle::Normal;
    float size = 0.f;
    Color color;
};
/// The characters of a label's text; with `rich` the tags are applied and removed.
std::vector<StyledChar> styleText(std::string_view text, float size, FontStyle style, Color color, bool rich);

struct TextLayoutOptions {
    float fontSize = 24.f;              // em size
    FontStyle style = FontStyle::Normal;
    Color color;                        // colour of untagged text
    bool rich = false;                  // understand the tags
    float wrapWidth = 0.f;              // > 0: break lines that would be wider
    float lineSpacing = 1.f;            // multiplies the distance between lines
    Vec2 box{0.f, 0.f};                 // the box aligned in (width, height); 0 0: top-left at the origin
    TextAnchor alignment = TextAnchor::UpperLeft;
};

/// One glyph placed by the layout: pen position on the baseline, y down from the box's top.
struct PlacedGlyph {
    char32_t cp = 0;
    int face = 0;
    float size = 0.f;
    Color color;
    float x = 0.f;
    float baseline = 0.f;
    int line = 0;
};

struct TextLine {
    float width = 0.f;     // advance of its glyphs (trailing spaces left out)
    float top = 0.f;       // y of its top, down from the box's top
    float baseline = 0.f;  // y of its baseline
    float height = 0.f;    // baseline-to-baseline distance it takes
    float left = 0.f;      // x where it starts after alignment
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0.f;    // widest line
    float height = 0.f;   // all lines
    Vec2 caret{0.f};      // pen position after the last character: x, baseline
    float caretHeight = 0.f;
};

/// Lays out `text` (see TextLayoutOptions). Characters the font lacks keep their advance.
TextLayoutResult layoutText(std::string_view text, const TextLayoutOptions& options);

/// Width, height and line count of a text.
struct TextSize {
    float width = 0.f;
    float height = 0.f;
    int lines = 0;
};
/// Measures `text` at `fontSize` (em size); wrapWidth > 0 breaks lines at that width.
TextSize measureText(std::string_view text, float fontSize, FontStyle style = FontStyle::Normal,
                     float wrapWidth = 0.f, bool rich = false);

} // namespace tov
