#pragma once
// The interface font (DejaVu Sans: regular and bold from fonts-dejavu-core; italic from
// DejaVuSans-Oblique when it is installed, otherwise drawn by shearing the upright glyphs) and
// the glyph atlas: one picture, registered as the sprite "ui_font_atlas", into which glyphs are
// drawn the first time they are needed at a given pixel size. The atlas grows (twice the height,
// Sprite::version bumped) when it is full; at its largest it is wiped and refilled.
//
// A font is looked for in <assets>/fonts/ first, then in /usr/share/fonts/truetype/dejavu/.

#include "platform/ui/Text.h"

#include <cstdint>
#include <memory>

namespace tov {

struct Sprite;

/// A glyph drawn into the atlas at some pixel size.
struct AtlasGlyph {
    int x = 0, y = 0, width = 0, height = 0;  // its pixels in the atlas (top-left origin)
    float left = 0.f, top = 0.f;              // bitmap corner relative to the pen on the baseline (y down), raster pixels
    int pixelSize = 0;                        // the size it was drawn at
};

class Fonts {
public:
    /// True when the regular face could be loaded (text draws and measures).
    static bool available();
    /// The face index (0..3) used for a style; faces without a file of their own share one.
    static int faceFor(FontStyle style);
    /// True when the face draws slanted by shearing (no italic file).
    static bool faceSheared(int face);

    // --- metrics at `size` pixels per em (linear in size) ---
    /// Horizontal advance of a code point.
    static float advance(int face, char32_t cp, float size);
    /// Kerning between two neighbours (usually 0 or slightly negative).
    static float kerning(int face, char32_t left, char32_t right, float size);
    /// Height above the baseline of the tallest letters.
    static float ascent(float size);
    /// Depth below the baseline (positive).
    static float descent(float size);
    /// Distance between baselines of two lines (ascent + descent + line gap).
    static float lineHeight(float size);
    /// True when the face has a real glyph for the code point (not the missing-glyph box).
    static bool hasGlyph(int face, char32_t cp);

    // --- the atlas ---
    /// The glyph drawn at `pixelSize` (whole pixels, 1..256), drawing it into the atlas if needed.
    /// Null for code points without ink (space) or when no font is available.
    static const AtlasGlyph* glyph(int face, char32_t cp, int pixelSize);
    /// The atlas picture (white glyphs in the alpha channel).
    static const std::shared_ptr<Sprite>& atlas();
    /// Grows whenever glyphs already handed out moved or vanished (atlas grown or wiped).
    static std::uint64_t atlasGeneration();
    /// Forgets every drawn glyph (tests).
    static void resetAtlas();
};

} // namespace tov
