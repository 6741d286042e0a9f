/*
 * Turns a label's UTF-8 bytes into glyphs placed on lines. The bytes become code points, tags are
 * folded into a style per character, and layoutText gives each character its advance, cuts the row
 * into ranges, sizes a line box per range, aligns the boxes and then walks a pen along each one.
 * The order matters, since alignment needs the height of all lines and glyphs need the aligned
 * lines. Measuring runs the same path as placing, so both break lines alike.
 */
#include "platform/ui/TextLayout.h"

#include "platform/ui/Font.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tov {

// ----------------------------------------------------------------------------------- UTF-8

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // Each pass below consumes at least one byte and adds one code point, so the byte count is an
    // upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte gives the top bits and the number of continuation bytes, which add six
        // bits each. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= s.size() ||
                (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        }
        // Smallest value that needs each sequence length, indexed by `extra`. C0 80 decodes to 0,
        // below 0x80, so this overlong form is refused, as are surrogates and values past
        // 0x10FFFF.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Leftover continuation bytes are skipped so that one broken sequence gives one
            // U+FFFD. The byte that cut it short is kept: E2 41 gives U+FFFD and then "A".
            ++i;  // resynchronise on the next byte
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// The value is encoded unchecked, so the caller must pass a valid code point. 0xE9 takes the
// two-byte branch and becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// ----------------------------------------------------------------------------------- tags

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

/// "#rrggbb", "#rrggbbaa" or a colour name; `hasAlpha` tells whether the value set the alpha.
bool parseColor(std::string v, Color& out, bool& hasAlpha) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    hasAlpha = false;
    if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
        float ch[4] = {1, 1, 1, 1};
        // Reads digit pairs after the "#": "#ff8000" gives 1, 128/255 and 0. With six digits the
        // fourth channel keeps its preset 1 and hasAlpha stays false.
        for (size_t k = 0; k + 1 < v.size(); k += 2) {
            int hi = hexDigit(v[k + 1]), lo = k + 2 < v.size() ? hexDigit(v[k + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            ch[k / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        hasAlpha = v.size() == 9;
        return true;
    }
    static const std::pair<const char*, Color> names[] = {
        {"red", {1, 0, 0, 1}},       {"green", {0, 0.5f, 0, 1}}, {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},    {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
    // Names must match exactly, in lower case. They leave hasAlpha false, so a named colour takes
    // the label's alpha.
    for (auto& [name, c] : names)
        if (v == name) {
            out = c;
            return true;
        }
    return false;
}

// The tags open at the current character. Counters keep text bold until the outermost </b>, and
// the stacks let a closing tag bring back the enclosing colour or size.
struct RichState {
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
};

/// Applies a tag's text (between < and >); false when it is no tag we know.
bool applyTag(const std::string& tag, RichState& st) {
    if (tag == "b") return ++st.bold, true;
    // Clamping at 0 keeps a stray closing tag from cancelling a later opening one.
    if (tag == "/b") return st.bold = std::max(0, st.bold - 1), true;
    if (tag == "i") return ++st.italic, true;
    if (tag == "/i") return st.italic = std::max(0, st.italic - 1), true;
    if (tag == "/color") {
        if (!st.colors.empty()) st.colors.pop_back();
        return true;
    }
    if (tag == "/size") {
        if (!st.sizes.empty()) st.sizes.pop_back();
        return true;
    }
    if (tag.rfind("color=", 0) == 0) {
        Color c;
        bool alpha = false;
        if (!parseColor(tag.substr(6), c, alpha)) return false;
        // Real alphas are 0 to 1, so -1 can serve as a marker that styleText swaps for the label's
        // alpha.
        if (!alpha) c.a = -1.f;  // keep the label's alpha
        st.colors.push_back(c);
        return true;
    }
    if (tag.rfind("size=", 0) == 0) {
        std::string v = tag.substr(5);
        char* end = nullptr;
        float n = std::strtof(v.c_str(), &end);
        // The whole value must be a number, so "12px" is refused. Writing the test as !(n > 0)
        // also rejects NaN.
        if (v.empty() || !end || *end != '\0' || !(n > 0.f)) return false;
        st.sizes.push_back(n);
        return true;
    }
    return false;
}

} // namespace

std::vector<StyledChar> styleText(std::string_view text, float size, FontStyle style, Color color, bool rich) {
    std::u32string cps = decodeUtf8(text);
    std::vector<StyledChar> out;
    out.reserve(cps.size());
    if (!rich) {
        for (char32_t cp : cps) out.push_back({cp, style, size, color});
        return out;
    }
    RichState st;
    int base = static_cast<int>(style);
    for (size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == U'<') {
            size_t j = i + 1;
            std::string tag;
            bool ascii = true;
            // A tag may hold at most 63 characters, which bounds the scan after every "<". Code
            // points beyond ASCII are truncated by the cast below, so the flag stops them from
            // passing for a known tag.
            while (j < cps.size() && cps[j] != U'>' && j - i < 64) {
                if (cps[j] >= 0x80) ascii = false;
                tag += static_cast<char>(cps[j]);
                ++j;
            }
            if (j < cps.size() && cps[j] == U'>' && ascii && applyTag(tag, st)) {
                // The loop's own ++i then steps past the ">". A refused tag leaves the state
                // unchanged, and its "<" goes on as an ordinary character.
                i = j;
                continue;
            }
        }
        StyledChar c;
        c.cp = cps[i];
        // FontStyle values combine as bits, 1 for bold and 2 for italic: an Italic label inside
        // <b> gives 2 | 1 = 3, BoldAndItalic. Tags can add to the label's style but not take from
        // it.
        c.style = static_cast<FontStyle>(base | (st.bold > 0 ? 1 : 0) | (st.italic > 0 ? 2 : 0));
        c.size = st.sizes.empty() ? size : st.sizes.back();
        c.color = color;
        if (!st.colors.empty()) {
            Color t = st.colors.back();
            c.color = {t.r, t.g, t.b, t.a < 0.f ? color.a : t.a};
        }
        out.push_back(c);
    }
    return out;
}

// ----------------------------------------------------------------------------------- layout

namespace {

// Kerning is kept apart from the advance because it must be left out when the character turns out
// to start a line.
struct Item {
    StyledChar c;
    int face = 0;
    float advance = 0.f;  // own advance
    float kern = 0.f;     // with the previous character on the same line
};

// Places where a line may break. The no-break space U+00A0 is not among them, so it holds its
// neighbours together.
bool isSpace(char32_t cp) { return cp == U' ' || cp == U'\t' || cp == 0x3000; }

// Share of the free width that goes to the left of a line; vAlign does the same for the space
// above the block.
float hAlign(TextAnchor a) {
    switch (a) {
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return 1.f;
    default: return 0.f;
    }
}
float vAlign(TextAnchor a) {
    switch (a) {
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return 1.f;
    default: return 0.f;
    }
}

} // namespace

TextLayoutResult layoutText(std::string_view text, const TextLayoutOptions& o) {
    TextLayoutResult result;
    std::vector<StyledChar> chars = styleText(text, o.fontSize, o.style, o.color, o.rich);

    std::vector<Item> items;
    items.reserve(chars.size());
    for (const StyledChar& c : chars) {
        // Dropping "\r" makes "\r\n" count as one line break.
        if (c.cp == U'\r' || (c.cp < 0x20 && c.cp != U'\n' && c.cp != U'\t')) continue;
        Item it;
        it.c = c;
        it.face = Fonts::faceFor(c.style);
        // A tab is a fixed four spaces wide and does not snap to tab stops.
        if (c.cp == U'\t') it.advance = 4.f * Fonts::advance(it.face, U' ', c.size);
        else if (c.cp != U'\n') it.advance = Fonts::advance(it.face, c.cp, c.size);
        if (!items.empty()) {
            const Item& p = items.back();
            if (p.c.cp != U'\n' && c.cp != U'\n' && p.face == it.face && p.c.size == c.size)
                it.kern = Fonts::kerning(it.face, p.c.cp, c.cp, c.size);
        }
        items.push_back(it);
    }

    // Line breaking: ranges [begin, end) of items; a '\n' ends a line, a space is where a long
    // line may break (the breaking space itself is dropped).
    struct Range {
        size_t begin, end;
    };
    std::vector<Range> ranges;
    // The 0.01% slack keeps text from wrapping through float rounding when the box is exactly as
    // wide as the text.
    const float limit = o.wrapWidth > 0.f ? o.wrapWidth * 1.0001f : 0.f;
    size_t lineStart = 0;
    float x = 0.f;
    long lastSpace = -1;
    auto widthOf = [&](size_t b, size_t e) {
        float w = 0.f;
        for (size_t k = b; k < e; ++k) w += items[k].advance + (k > b ? items[k].kern : 0.f);
        return w;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.c.cp == U'\n') {
            ranges.push_back({lineStart, i});
            lineStart = i + 1;
            x = 0.f;
            lastSpace = -1;
            continue;
        }
        float step = it.advance + (i > lineStart ? it.kern : 0.f);
        if (isSpace(it.c.cp)) {
            lastSpace = static_cast<long>(i);
            x += step;
            continue;
        }
        // Spaces never reach this test, so they may hang past the limit. Requiring i > lineStart
        // leaves a character wider than the limit on its own line instead of producing an empty
        // one.
        if (limit > 0.f && i > lineStart && x + step > limit) {
            // With a limit of 50 and characters 10 wide, "aaa bbb" overflows at the second b: the
            // line becomes [0, 3), the next starts at 4, and x restarts at 10 for the first b.
            // Without a space the line is cut just before the current character.
            if (lastSpace >= static_cast<long>(lineStart)) {
                ranges.push_back({lineStart, static_cast<size_t>(lastSpace)});
                lineStart = static_cast<size_t>(lastSpace) + 1;
            } else {
                ranges.push_back({lineStart, i});
                lineStart = i;
            }
            lastSpace = -1;
            x = widthOf(lineStart, i);
            step = it.advance + (i > lineStart ? it.kern : 0.f);
        }
        x += step;
    }
    bool empty = items.empty();
    // After a final "\n" this range is empty, which gives the text its empty last line.
    if (!empty) ranges.push_back({lineStart, items.size()});

    // Line boxes.
    float y = 0.f;
    for (const Range& r : ranges) {
        TextLine line;
        float maxSize = 0.f;
        for (size_t k = r.begin; k < r.end; ++k) maxSize = std::max(maxSize, items[k].c.size);
        // An empty line has no character to take a size from, so it gets the label's.
        if (maxSize <= 0.f) maxSize = o.fontSize;
        // Trailing spaces stay out of the width, so centred and right-aligned lines are placed by
        // their visible text.
        size_t visibleEnd = r.end;
        while (visibleEnd > r.begin && isSpace(items[visibleEnd - 1].c.cp)) --visibleEnd;
        line.width = widthOf(r.begin, visibleEnd);
        line.top = y;
        line.baseline = y + Fonts::ascent(maxSize);
        line.height = Fonts::lineHeight(maxSize) * o.lineSpacing;
        y += line.height;
        result.width = std::max(result.width, line.width);
        result.lines.push_back(line);
    }
    result.height = y;

    // Alignment inside the box.
    float ha = hAlign(o.alignment), va = vAlign(o.alignment);
    // A block 60 high in a box of 100 starts at 20 when centred. Text taller than the box gives a
    // negative offset and sticks out above it.
    float blockTop = (o.box.y - result.height) * va;
    for (TextLine& line : result.lines) {
        line.left = (o.box.x - line.width) * ha;
        line.top += blockTop;
        line.baseline += blockTop;
    }

    // Glyphs.
    for (size_t li = 0; li < ranges.size(); ++li) {
        // Exactly one line was added per range, so the same index fits both lists.
        const Range& r = ranges[li];
        const TextLine& line = result.lines[li];
        float pen = line.left;
        for (size_t k = r.begin; k < r.end; ++k) {
            const Item& it = items[k];
            if (k > r.begin) pen += it.kern;
            if (!isSpace(it.c.cp))
                result.glyphs.push_back({it.c.cp, it.face, it.c.size, it.c.color, pen, line.baseline, static_cast<int>(li)});
            pen += it.advance;
        }
        // Overwritten on each line, so the last one wins. The pen has passed trailing spaces too,
        // and the caret follows them as they are typed.
        result.caret = {pen, line.baseline};
    }

    // Caret after the last character (a final "\n" left an empty last line, where it then sits).
    float caretSize = o.fontSize;
    if (!items.empty() && items.back().c.cp != U'\n') caretSize = items.back().c.size;
    result.caretHeight = Fonts::lineHeight(caretSize);
    // Without items there are no lines and the size is 0, so the caret is placed as if one line of
    // the label's size were aligned in the box.
    if (empty) {
        float top = (o.box.y - Fonts::lineHeight(o.fontSize) * o.lineSpacing) * va;
        result.caret = {o.box.x * ha, top + Fonts::ascent(o.fontSize)};
    }
    return result;
}

TextSize measureText(std::string_view text, float fontSize, FontStyle style, float wrapWidth, bool rich) {
    // The box and alignment keep their defaults, which do not affect the size. Empty text measures
    // as 0 lines.
    TextLayoutOptions o;
    o.fontSize = fontSize;
    o.style = style;
    o.rich = rich;
    o.wrapWidth = wrapWidth;
    TextLayoutResult r = layoutText(text, o);
    return {r.width, r.height, static_cast<int>(r.lines.size())};
}

} // namespace tov
