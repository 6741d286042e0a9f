/*
 * Turns the canvas trees into a flat list of tinted rectangles. The trees are prepared twice,
 * before the pointer events and before the list is built, because events and game code may change
 * them in between. The build takes the collected elements in drawing order through an Emitter,
 * where pictures, nine-slices, glyphs, the caret and the focus frame all end up in quad(). Layout
 * rectangles count from the bottom left and quads from the top left, so they pass through
 * corners() first. The finished list is kept until the next late update, and uiDrawList() hands it
 * out by reference.
 */
#include "platform/ui/UiSystem.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tov {
namespace {

Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

/// SafeArea fitting and input-field children, over every active interface object.
void prepareTrees() {
    uitree::forEachObject([](GameObject& go) {
        if (auto* sa = go.getComponent<SafeArea>(); sa && sa->enabled()) sa->apply();
        if (auto* f = go.getComponent<InputField>(); f && f->enabled()) f->syncChildren();
    });
}

// ----------------------------------------------------------------------------------- emitting

struct Emitter {
    UiDrawList& list;
    float screenH = static_cast<float>(Screen::height());
    // Set together by buildOnce(); both stay null when no field shows its caret, and text() then
    // draws none.
    const Text* caretLabel = nullptr;
    const InputField* caretField = nullptr;

    /// Window-pixel corners (top-left origin) of a rectangle in pixels from the bottom left.
    void corners(const PixelRect& r, Vec2& mn, Vec2& mx) const {
        // The flip swaps the edges: on a screen 1080 high, y 100 with height 50 becomes 930 to
        // 980.
        mn = {r.x, screenH - (r.y + r.height)};
        mx = {r.x + r.width, screenH - r.y};
    }

    void quad(Vec2 mn, Vec2 mx, Vec2 uvMin, Vec2 uvMax, Color c, std::shared_ptr<Sprite> tex, Camera* cam, const Vec4& clip) {
        // Written as negated comparisons so that NaN corners are dropped too, along with empty and
        // fully transparent rectangles. Callers can therefore emit pieces without checking their
        // size.
        if (!(mx.x > mn.x) || !(mx.y > mn.y) || c.a <= 0.f) return;
        UiQuad q;
        q.min = mn;
        q.max = mx;
        q.uvMin = uvMin;
        q.uvMax = uvMax;
        q.color = c;
        q.texture = std::move(tex);
        q.renderTexture = cam;
        q.clip = clip;
        list.quads.push_back(std::move(q));
    }

    void image(const uitree::Element& e, const UiImage& img) {
        Color tint = img.color;
        if (auto* b = e.object->getComponent<Button>(); b && b->enabled()) tint = tint * b->currentColor();
        Vec2 mn, mx;
        corners(e.screen, mn, mx);
        const std::shared_ptr<Sprite>& sp = img.sprite.sprite;
        if (!sp || !sp->image || sp->image->empty()) {
            quad(mn, mx, {0, 0}, {1, 1}, tint, nullptr, nullptr, e.clip);
            return;
        }
        float sw = static_cast<float>(sp->image->width), sh = static_cast<float>(sp->image->height);
        if (img.type == ImageType::Sliced && !img.border.isZero()) {
            sliced(e, img, sp, sw, sh, mn, mx, tint);
            return;
        }
        if (img.preserveAspect) {
            float w = mx.x - mn.x, h = mx.y - mn.y;
            float aspect = sw / sh;
            // Fits the sprite inside the box and centres it: a square sprite in a 200 by 100 box
            // gets width 100 and moves in by 50 on the left.
            if (w / h > aspect) {
                float nw = h * aspect;
                mn.x += (w - nw) * 0.5f;
                mx.x = mn.x + nw;
            } else {
                float nh = w / aspect;
                mn.y += (h - nh) * 0.5f;
                mx.y = mn.y + nh;
            }
        }
        quad(mn, mx, {0, 0}, {1, 1}, tint, sp, nullptr, e.clip);
    }

    void sliced(const uitree::Element& e, const UiImage& img, const std::shared_ptr<Sprite>& sp, float sw, float sh,
                Vec2 mn, Vec2 mx, Color tint) {
        slicedBox(e.pixelsPerUnit, {img.border.left, img.border.right, img.border.top, img.border.bottom}, sp, sw, sh, mn,
                  mx, tint, e.clip);
    }

    /// A nine-slice picture: borders (left, right, top, bottom) in sprite pixels.
    void slicedBox(float ppu, Vec4 border, const std::shared_ptr<Sprite>& sp, float sw, float sh, Vec2 mn, Vec2 mx,
                   Color tint, const Vec4& clip) {
        // Edges on screen: one sprite pixel is one canvas unit; squeezed when the rectangle is smaller.
        struct {
            float left, right, top, bottom;
        } brd{border.x, border.y, border.z, border.w};
        float l = brd.left * ppu, r = brd.right * ppu, t = brd.top * ppu, b = brd.bottom * ppu;
        float w = mx.x - mn.x, h = mx.y - mn.y;
        // Two 30 pixel borders in a width of 40 are scaled by 40/60 to 20 each, so the corners
        // meet instead of overlapping and the middle column shrinks to nothing. Each axis is
        // squeezed on its own.
        if (l + r > w && l + r > 0.f) {
            float k = w / (l + r);
            l *= k;
            r *= k;
        }
        if (t + b > h && t + b > 0.f) {
            float k = h / (t + b);
            t *= k;
            b *= k;
        }
        const float xs[4] = {mn.x, mn.x + l, mx.x - r, mx.x};
        const float ys[4] = {mn.y, mn.y + t, mx.y - b, mx.y};
        // Taken from the unsqueezed borders, so a squeezed corner still shows its whole part of
        // the picture, only smaller.
        const float us[4] = {0.f, brd.left / sw, 1.f - brd.right / sw, 1.f};
        const float vs[4] = {0.f, brd.top / sh, 1.f - brd.bottom / sh, 1.f};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                quad({xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]}, {us[col + 1], vs[row + 1]},
                     tint, sp, nullptr, clip);
    }

    void rawImage(const uitree::Element& e, const RawImage& raw) {
        Vec2 mn, mx;
        corners(e.screen, mn, mx);
        if (Camera* cam = raw.camera.get()) quad(mn, mx, {0, 0}, {1, 1}, raw.color, nullptr, cam, e.clip);
        else quad(mn, mx, {0, 0}, {1, 1}, raw.color, raw.texture.sprite, nullptr, e.clip);
    }

    void text(const uitree::Element& e, const TextLabel& label) {
        float ppu = e.pixelsPerUnit;
        TextLayoutOptions o;
        // The size is chosen in canvas units and the layout runs in pixels. With ppu 2, a box of
        // 400 by 100 pixels is passed as 200 by 50, and an answer of 24 becomes 48.
        o.fontSize = label.shownFontSize({e.screen.width / ppu, e.screen.height / ppu}) * ppu;
        o.style = label.fontStyle;
        o.color = label.color;
        o.rich = label.isRich();
        o.wrapWidth = label.wrap ? e.screen.width : 0.f;
        o.lineSpacing = label.lineSpacing;
        o.box = {e.screen.width, e.screen.height};
        o.alignment = label.alignment;
        bool withCaret = caretLabel == &label;
        // An empty label is still laid out when it holds the caret, which needs a position.
        if (label.text.empty() && !withCaret) return;
        TextLayoutResult layout = layoutText(label.text, o);

        Vec2 boxMin, boxMax;
        corners(e.screen, boxMin, boxMax);
        const std::shared_ptr<Sprite>& atlas = Fonts::atlas();
        for (const PlacedGlyph& g : layout.glyphs) {
            int raster = std::clamp(static_cast<int>(std::lround(g.size)), 1, 256);
            const AtlasGlyph* ag = Fonts::glyph(g.face, g.cp, raster);
            if (!ag) continue;
            // Must be read after Fonts::glyph(), which may grow the atlas; a size taken before the
            // loop could give wrong texture coordinates.
            float aw = static_cast<float>(atlas->image->width), ah = static_cast<float>(atlas->image->height);
            // Within a few percent of its raster size a glyph is drawn 1:1 on whole pixels (crisp);
            // the pen positions keep the exact size, so spacing does not change.
            float f = g.size / static_cast<float>(raster);
            // Size 20.4 is rastered at 20, f = 1.02, and drawn unscaled; size 1.4 is rastered at
            // 1, f = 1.4, and is scaled without rounding.
            bool pixelExact = std::abs(f - 1.f) < 0.08f;
            if (pixelExact) f = 1.f;
            float x0 = boxMin.x + g.x + ag->left * f;
            float y0 = boxMin.y + g.baseline + ag->top * f;
            if (pixelExact) {
                x0 = std::round(x0);
                y0 = std::round(y0);
            }
            Vec2 mn{x0, y0}, mx{x0 + static_cast<float>(ag->width) * f, y0 + static_cast<float>(ag->height) * f};
            Vec2 uv0{static_cast<float>(ag->x) / aw, static_cast<float>(ag->y) / ah};
            Vec2 uv1{static_cast<float>(ag->x + ag->width) / aw, static_cast<float>(ag->y + ag->height) / ah};
            quad(mn, mx, uv0, uv1, g.color, atlas, nullptr, e.clip);
        }
        if (withCaret && caretField) {
            Vec2 caret = layout.caret;
            // The prefix is laid out with the same options as the whole text; only its end
            // position is used, none of its glyphs are drawn.
            if (caretField->caretPosition() < utf8Length(label.text))  // inside the text: where its first part ends
                caret = layoutText(utf8Prefix(label.text, caretField->caretPosition()), o).caret;
            float x = boxMin.x + caret.x;
            float baseline = boxMin.y + caret.y;
            // At least one pixel, so a caret of 2 units at scale 0.3 does not thin out to 0.6.
            float w = std::max(1.f, caretField->caretWidth * ppu);
            float size = o.fontSize;
            quad({std::round(x), baseline - Fonts::ascent(size)}, {std::round(x) + w, baseline + Fonts::descent(size)},
                 {0, 0}, {1, 1}, caretField->caretColor, nullptr, nullptr, e.clip);
        }
    }
};

UiDrawList buildOnce() {
    UiDrawList list;
    Emitter em{list};
    if (InputField* f = EventSystem::focusedInputField(); f && f->caretVisible()) {
        em.caretLabel = f->textComponent.get();
        em.caretField = f;
    }
    for (const uitree::Element& e : uitree::collectElements()) {
        // The casts rely on kind naming the real type of graphic; a new kind needs its own case
        // here or it is not drawn.
        switch (e.kind) {
        case uitree::ElementKind::Image: em.image(e, *static_cast<UiImage*>(e.graphic)); break;
        case uitree::ElementKind::RawImage: em.rawImage(e, *static_cast<RawImage*>(e.graphic)); break;
        case uitree::ElementKind::Text: em.text(e, *static_cast<TextLabel*>(e.graphic)); break;
        }
    }
    // the frame on the element the pad or the arrow keys picked, over everything
    if (UiNavigation* nav = UiNavigation::current(); nav && nav->frameShown()) {
        // Not null: frameShown() has just asked focused() and nothing changed since.
        GameObject* picked = nav->focused();
        float ppu = 1.f;
        // Called only for the scale it writes to ppu; the rectangle comes from uiScreenRect() in
        // pixels.
        uiRectInCanvas(*picked, &ppu);
        PixelRect r = uiScreenRect(*picked);
        const float m = nav->frameMargin * ppu;
        Vec2 mn, mx;
        em.corners({r.x - m, r.y - m, r.width + 2.f * m, r.height + 2.f * m}, mn, mx);
        std::shared_ptr<Sprite> sp = Sprites::exists(nav->frameSprite) ? Sprites::get(nav->frameSprite) : nullptr;
        // The element's own clip is not applied, so the frame shows whole even where it reaches
        // beyond it.
        const Vec4 noClip{-1e9f, -1e9f, 1e9f, 1e9f};
        // The picture is cut 40 sprite pixels in from each side, scaled by ppu, while the bars
        // used without a picture stay 6 window pixels thick at any scale.
        if (sp && sp->image && !sp->image->empty())
            em.slicedBox(ppu, {40.f, 40.f, 40.f, 40.f}, sp, static_cast<float>(sp->image->width),
                         static_cast<float>(sp->image->height), mn, mx, {1.f, 1.f, 1.f, 1.f}, noClip);
        else  // no picture: four plain bars
            for (Vec4 bar : {Vec4{mn.x, mn.y, mx.x, mn.y + 6.f}, Vec4{mn.x, mx.y - 6.f, mx.x, mx.y},
                             Vec4{mn.x, mn.y, mn.x + 6.f, mx.y}, Vec4{mx.x - 6.f, mn.y, mx.x, mx.y}})
                em.quad({bar.x, bar.y}, {bar.z, bar.w}, {0, 0}, {1, 1}, {1.f, 0.82f, 0.23f, 1.f}, nullptr, nullptr, noClip);
    }
    return list;
}

} // namespace

UiSystem::UiSystem(Engine& engine) : System(engine) {
    if (!engine.find<InputSystem>())
        throw std::logic_error("the UiSystem reads this frame's input: add the InputSystem to the engine before it");
}

void UiSystem::frameStart() {
    // Only the current engine's interface is looked at (the tree queries read the current engine).
    if (Engine::current() != &engine()) return;
    prepareTrees();
    // Without a root canvas only an event system that already exists is run, and existing() may
    // answer null, hence the check below.
    EventSystem* es = uitree::rootCanvases().empty() ? EventSystem::existing() : &EventSystem::current();
    if (es) es->processFrame();
}

void UiSystem::lateUpdate() {
    if (Engine::current() != &engine()) return;
    prepareTrees();
    drawList_ = buildUiDrawList();
}

const UiDrawList& uiDrawList() {
    // Static so the returned reference stays valid when there is no engine or no interface system.
    static const UiDrawList none;
    Engine* engine = Engine::current();
    UiSystem* ui = engine ? engine->find<UiSystem>() : nullptr;
    return ui ? ui->drawList() : none;
}

UiDrawList buildUiDrawList() {
    // Glyphs drawn into the atlas while building may grow or wipe it, which moves the texture
    // coordinates of glyphs placed earlier in the same list: then build once more (all cached now).
    std::uint64_t generation = Fonts::atlasGeneration();
    UiDrawList list = buildOnce();
    // The whole list is replaced, not patched, since a quad does not record which glyph it shows.
    if (Fonts::atlasGeneration() != generation) list = buildOnce();
    return list;
}

} // namespace tov
