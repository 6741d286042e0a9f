/*
 * Loads four font faces, measures text with them and draws glyphs into one shared atlas picture.
 * Every public function enters through loaded(), which reads the files on the first call and keeps
 * everything in a single static FontState. Metrics are held in font units and scaled on request,
 * so they need no atlas. glyph() looks in the cache first, then rasterizes, slants if the face is
 * sheared, asks place() for room and copies the coverage into the alpha channel. The state has no
 * locking, so calls must not overlap between threads.
 */
#include "platform/ui/Font.h"

#include "BuildPaths.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Image.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

namespace tov {
namespace {

// A row 10 pixels above the baseline moves 2 pixels to the right, a slant of about 11 degrees.
constexpr float kShear = 0.2f;        // synthesized italic: x shift per pixel of height
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 256;
constexpr int kAtlasMaxHeight = 4096;
// Empty pixels kept around each glyph, so that filtered sampling does not pick up its neighbour.
constexpr int kPad = 1;

struct Face {
    // stbtt_fontinfo points into these bytes without owning them, so they must live as long as
    // `info`. Faces that fall back to another file share the buffer.
    std::shared_ptr<std::vector<unsigned char>> data;
    stbtt_fontinfo info{};
    bool loaded = false;
    bool sheared = false;
    float unitScale = 0.f;  // em size 1 -> font units
    struct Metrics {
        int glyph = 0;
        int advance = 0;
    };
    std::unordered_map<char32_t, Metrics> metrics;

    // Looks a code point up once and remembers it. One the font lacks gets glyph 0, whose advance
    // is that of the missing-glyph box.
    const Metrics& of(char32_t cp) {
        auto it = metrics.find(cp);
        if (it != metrics.end()) return it->second;
        Metrics m;
        m.glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&info, m.glyph, &m.advance, &lsb);
        return metrics.emplace(cp, m).first->second;
    }
};

struct FontState {
    bool tried = false;
    Face faces[4];  // regular, bold, italic, bold italic
    int ascent = 0, descent = 0, lineGap = 0;  // font units of the regular face

    std::shared_ptr<Sprite> atlas;
    int atlasHeight = 0;
    // The next free spot on the current shelf (a row of glyphs) and the tallest glyph on it so
    // far.
    int shelfX = kPad, shelfY = kPad, shelfHeight = 0;
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;  // absent ink: width 0
    // Starts at 1, so a caller that remembers 0 sees its first comparison as stale.
    std::uint64_t generation = 1;
};

FontState& fonts() {
    static FontState s;
    return s;
}

std::shared_ptr<std::vector<unsigned char>> readFontFile(const std::string& fileName) {
    std::vector<std::string> places;
    // The running engine's assets win over the built-in asset directory, which wins over the
    // system fonts.
    if (Engine* e = Engine::current()) places.push_back(e->assetDir() + "/fonts/" + fileName);
    places.push_back(std::string(TOVALINN_ASSET_DIR) + "/fonts/" + fileName);
    places.push_back("/usr/share/fonts/truetype/dejavu/" + fileName);
    for (const std::string& path : places) {
        // The error_code overloads report failure without throwing; an unreadable or empty file
        // just moves the search to the next place.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        // one read of the whole file (a font is a few hundred KB; byte by byte it showed at start-up)
        const auto size = std::filesystem::file_size(path, ec);
        if (ec || size == 0) continue;
        std::ifstream in(path, std::ios::binary);
        auto bytes = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(size));
        if (in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size))) return bytes;
    }
    return nullptr;
}

// Fills `f` from a font in memory. On failure `loaded` stays false and the caller may try again
// with other data, as the fallbacks in loaded() do.
bool initFace(Face& f, std::shared_ptr<std::vector<unsigned char>> data, bool sheared) {
    if (!data) return false;
    int offset = stbtt_GetFontOffsetForIndex(data->data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, data->data(), offset)) return false;
    // Moving the shared_ptr leaves the bytes where they are, so the pointers stbtt_InitFont stored
    // stay valid.
    f.data = std::move(data);
    f.loaded = true;
    f.sheared = sheared;
    f.unitScale = stbtt_ScaleForMappingEmToPixels(&f.info, 1.f);
    return true;
}

void makeAtlas(FontState& s) {
    Image img;
    img.width = kAtlasWidth;
    img.height = kAtlasStartHeight;
    img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 0);
    // Colour is white everywhere and alpha starts at 0: only alpha carries the shape, so blended
    // edges do not darken and a tint shows true.
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
    s.atlas = Sprites::add("ui_font_atlas", std::move(img));
    s.atlasHeight = kAtlasStartHeight;
}

FontState& loaded() {
    FontState& s = fonts();
    if (s.tried) return s;
    // Set before loading, so a missing font is searched for and logged once, not at every call.
    s.tried = true;
    auto regular = readFontFile("DejaVuSans.ttf");
    if (!initFace(s.faces[0], regular, false)) {
        Log::error("The interface font DejaVuSans.ttf was not found (install fonts-dejavu-core): text stays blank");
        // Even without a font there is an atlas, so atlas() returns a sprite and resetAtlas() has
        // something to wipe.
        makeAtlas(s);
        return s;
    }
    auto bold = readFontFile("DejaVuSans-Bold.ttf");
    // Without a bold file the regular face stands in unchanged, so bold text then looks regular.
    if (!initFace(s.faces[1], bold, false)) initFace(s.faces[1], regular, false);
    if (!initFace(s.faces[2], readFontFile("DejaVuSans-Oblique.ttf"), false)) initFace(s.faces[2], regular, true);
    // Shears whatever face 1 ended up with: the bold file, or the regular one if that was its
    // fallback.
    if (!initFace(s.faces[3], readFontFile("DejaVuSans-BoldOblique.ttf"), false))
        initFace(s.faces[3], s.faces[1].data, true);
    stbtt_GetFontVMetrics(&s.faces[0].info, &s.ascent, &s.descent, &s.lineGap);
    makeAtlas(s);
    return s;
}

Face& faceAt(int face) {
    FontState& s = loaded();
    return s.faces[std::clamp(face, 0, 3)];
}

// Packs the code point into the low 24 bits (Unicode ends at 0x10FFFF), the size from bit 24 and
// the face from bit 40. Sizes reach 256, which needs 9 bits, so the parts cannot overlap. Expects
// values that glyph() has already clamped.
std::uint64_t glyphKey(int face, char32_t cp, int px) {
    return (static_cast<std::uint64_t>(face) << 40) | (static_cast<std::uint64_t>(px) << 24) | (cp & 0xFFFFFF);
}

void wipeAtlas(FontState& s) {
    // Destroys every AtlasGlyph, so pointers returned by glyph() dangle from here on; the
    // generation change below tells their holders.
    s.glyphs.clear();
    Image& img = *s.atlas->image;
    img.height = kAtlasStartHeight;
    img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 0);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
    s.atlasHeight = kAtlasStartHeight;
    s.shelfX = kPad;
    s.shelfY = kPad;
    s.shelfHeight = 0;
    ++s.generation;
    ++s.atlas->version;
}

/// Finds room for a w x h bitmap; false when even a wiped atlas cannot hold it.
bool place(FontState& s, int w, int h, int& outX, int& outY) {
    if (w + 2 * kPad > kAtlasWidth || h + 2 * kPad > kAtlasMaxHeight) return false;
    // Each round either places the glyph or makes room and tries again. From 256 rows, four
    // doublings reach 4096; the next failure wipes back to 256 and growth can begin anew.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Shelf full: with shelfX at 1000, a glyph 30 wide would need 1031 of 1024 columns, so a
        // new shelf opens below the tallest glyph of this one.
        if (s.shelfX + w + kPad > kAtlasWidth) {
            s.shelfY += s.shelfHeight + kPad;
            s.shelfX = kPad;
            s.shelfHeight = 0;
        }
        if (s.shelfY + h + kPad <= s.atlasHeight) {
            outX = s.shelfX;
            outY = s.shelfY;
            // A first glyph of 10 x 12 sits at (1, 1), leaving shelfX at 12; the next shelf would
            // start at row 14.
            s.shelfX += w + kPad;
            s.shelfHeight = std::max(s.shelfHeight, h);
            return true;
        }
        if (s.atlasHeight * 2 <= kAtlasMaxHeight) {  // grow downwards: glyphs keep their pixels
            Image& img = *s.atlas->image;
            size_t old = img.rgba.size();
            s.atlasHeight *= 2;
            img.height = s.atlasHeight;
            // The width is fixed, so added rows land at the end of the buffer and old pixels keep
            // their offsets.
            img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4, 0);
            for (size_t i = old; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
            // Pixel positions survive, but texture coordinates taken as a fraction of the height
            // do not, so holders must recompute them.
            ++s.generation;
            ++s.atlas->version;
        } else {
            wipeAtlas(s);
        }
    }
    return false;
}

/// Slants a coverage bitmap to the right above the baseline (synthesized italic).
std::vector<unsigned char> shear(const std::vector<unsigned char>& src, int w, int h, int y0, int& outW, int& outX0Shift) {
    // Shift of a row, measured at its centre. With y0 = -10 and h = 12, row 0 moves 1.9 to the
    // right and row 11 moves 0.3 to the left.
    auto shiftOf = [&](int row) { return -(static_cast<float>(y0 + row) + 0.5f) * kShear; };
    float minS = std::min(shiftOf(0), shiftOf(h - 1)), maxS = std::max(shiftOf(0), shiftOf(h - 1));
    // For those numbers the left edge moves by -1 and the width grows by 4: 2 on the right, 1 on
    // the left and 1 spare column for the interpolation.
    outX0Shift = static_cast<int>(std::floor(minS));
    outW = w + static_cast<int>(std::ceil(maxS)) - outX0Shift + 1;
    std::vector<unsigned char> dst(static_cast<size_t>(outW) * h, 0);
    for (int r = 0; r < h; ++r) {
        float s = shiftOf(r) - static_cast<float>(outX0Shift);
        for (int ox = 0; ox < outW; ++ox) {
            // Works backwards from each output pixel and mixes two source neighbours, so
            // fractional shifts stay smooth. With s = 2.9, column 3 reads u = 0.1: 90% of pixel 0
            // and 10% of pixel 1. Pixels outside the source count as 0.
            float u = static_cast<float>(ox) - s;  // source pixel-centre coordinate
            int i0 = static_cast<int>(std::floor(u));
            float t = u - static_cast<float>(i0);
            auto at = [&](int i) { return i >= 0 && i < w ? static_cast<float>(src[static_cast<size_t>(r) * w + i]) : 0.f; };
            float v = at(i0) * (1.f - t) + at(i0 + 1) * t;
            dst[static_cast<size_t>(r) * outW + ox] = static_cast<unsigned char>(std::clamp(v + 0.5f, 0.f, 255.f));
        }
    }
    return dst;
}

} // namespace

bool Fonts::available() { return loaded().faces[0].loaded; }

int Fonts::faceFor(FontStyle style) {
    int f = std::clamp(static_cast<int>(style), 0, 3);
    return loaded().faces[f].loaded ? f : 0;
}

bool Fonts::faceSheared(int face) { return faceAt(face).sheared; }

float Fonts::advance(int face, char32_t cp, float size) {
    Face& f = faceAt(face);
    if (!f.loaded) return 0.f;
    // Font units times em scale times size: an advance of 1024 in a font of 2048 units per em is
    // 10 pixels at size 20.
    return static_cast<float>(f.of(cp).advance) * f.unitScale * size;
}

float Fonts::kerning(int face, char32_t left, char32_t right, float size) {
    Face& f = faceAt(face);
    if (!f.loaded) return 0.f;
    int k = stbtt_GetGlyphKernAdvance(&f.info, f.of(left).glyph, f.of(right).glyph);
    return static_cast<float>(k) * f.unitScale * size;
}

float Fonts::ascent(float size) {
    FontState& s = loaded();
    return static_cast<float>(s.ascent) * s.faces[0].unitScale * size;
}

float Fonts::descent(float size) {
    FontState& s = loaded();
    // stb_truetype gives the descent as a negative number below the baseline, hence the sign here
    // and the subtraction in lineHeight.
    return static_cast<float>(-s.descent) * s.faces[0].unitScale * size;
}

float Fonts::lineHeight(float size) {
    FontState& s = loaded();
    return static_cast<float>(s.ascent - s.descent + s.lineGap) * s.faces[0].unitScale * size;
}

bool Fonts::hasGlyph(int face, char32_t cp) {
    Face& f = faceAt(face);
    // Index 0 is the font's missing-glyph entry.
    return f.loaded && f.of(cp).glyph != 0;
}

const AtlasGlyph* Fonts::glyph(int face, char32_t cp, int pixelSize) {
    FontState& s = loaded();
    Face& f = faceAt(face);
    if (!f.loaded) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 256);
    face = std::clamp(face, 0, 3);
    std::uint64_t key = glyphKey(face, cp, pixelSize);
    // A stored width of 0 is a remembered "nothing to draw", which spares rasterizing again.
    if (auto it = s.glyphs.find(key); it != s.glyphs.end()) return it->second.width > 0 ? &it->second : nullptr;

    AtlasGlyph g;
    g.pixelSize = pixelSize;
    int glyphIndex = f.of(cp).glyph;
    float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(pixelSize));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box is relative to the pen with y down, so y0 is negative for anything above the
    // baseline.
    stbtt_GetGlyphBitmapBox(&f.info, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0 || stbtt_IsGlyphEmpty(&f.info, glyphIndex)) {
        s.glyphs.emplace(key, g);  // no ink (a space)
        return nullptr;
    }
    std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h, 0);
    stbtt_MakeGlyphBitmap(&f.info, bitmap.data(), w, h, w, scale, scale, glyphIndex);
    int left = x0;
    if (f.sheared) {
        int newW = w, shift = 0;
        bitmap = shear(bitmap, w, h, y0, newW, shift);
        w = newW;
        // The slant can reach left of the original box, so the pen offset moves with it.
        left = x0 + shift;
    }
    int ax = 0, ay = 0;
    // Must come before the glyph is stored: place() may wipe the atlas and with it the whole
    // cache.
    if (!place(s, w, h, ax, ay)) {
        s.glyphs.emplace(key, g);
        return nullptr;
    }
    Image& img = *s.atlas->image;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) img.pixel(ax + c, ay + r)[3] = bitmap[static_cast<size_t>(r) * w + c];
    // The picture changed but no earlier glyph moved, so only the version rises, not the
    // generation.
    ++s.atlas->version;
    g.x = ax;
    g.y = ay;
    g.width = w;
    g.height = h;
    g.left = static_cast<float>(left);
    g.top = static_cast<float>(y0);
    // Map elements stay put when the table rehashes, so the pointer holds until the next wipe.
    return &s.glyphs.emplace(key, g).first->second;
}

const std::shared_ptr<Sprite>& Fonts::atlas() { return loaded().atlas; }

std::uint64_t Fonts::atlasGeneration() { return loaded().generation; }

void Fonts::resetAtlas() {
    FontState& s = loaded();
    if (s.atlas) wipeAtlas(s);
}

} // namespace tov
