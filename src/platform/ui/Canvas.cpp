/*
 * Works out where interface elements lie, in canvas units and in pixels. Enabled canvases register
 * themselves in one shared list, and each derives its scale from the current screen size on every
 * call. Rectangles come from anchors, which are fractions of the parent, plus offsets in canvas
 * units. The pixel rectangle is the canvas one multiplied by the root canvas's scale.
 */
#include "platform/ui/Canvas.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <cmath>

namespace tov {

// ----------------------------------------------------------------------------------- Canvas

namespace {
std::vector<Canvas*>& canvasList() {
    static std::vector<Canvas*> list;
    return list;
}
} // namespace

const std::vector<Canvas*>& Canvas::enabledCanvases() { return canvasList(); }

void Canvas::onEnable() {
    auto& l = canvasList();
    // The search keeps a canvas from being listed twice if it is enabled again while still on the
    // list.
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void Canvas::onDisable() { std::erase(canvasList(), this); }
// Erasing a canvas that is not listed does nothing, so this is harmless after onDisable() and
// leaves no dangling pointer without it.
Canvas::~Canvas() { std::erase(canvasList(), this); }

float Canvas::scaleFactor() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // A reference side of zero or less falls back to the screen's own side, which makes that
    // axis's ratio 1 and its logarithm 0.
    float rw = referenceResolution.x > 0.f ? referenceResolution.x : w;
    float rh = referenceResolution.y > 0.f ? referenceResolution.y : h;
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending logarithms treats doubling and halving as equal steps. With a 1920 x 1080
    // reference, a 3840 x 1080 screen gives 1 and 0; a match of 0.5 yields 2^0.5, about 1.41
    // pixels per unit.
    float logW = std::log2(w / rw), logH = std::log2(h / rh);
    return std::exp2(logW + (logH - logW) * m);
}

Vec2 Canvas::size() const {
    float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

TOV_COMPONENT(Canvas, "the root of an interface tree, drawn over the 3D view");
void Canvas::describe(ComponentDescription<Canvas>& d) {
    d.field("referenceResolution", &Canvas::referenceResolution, "design size in canvas units (1920 x 1080)")
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, "0 scales with the width, 1 with the height (0.5)")
        .field("sortOrder", &Canvas::sortOrder, "higher draws on top (0)");
}

// ----------------------------------------------------------------------------------- RectTransform

void RectTransform::setOffsetMin(Vec2 v) {
    // Read before the fields change, so the upper-right corner stays put. With that corner at 100,
    // a new minimum of 20 and pivot 0.5, the size becomes 80 and the position 60.
    Vec2 maxOffset = offsetMax();
    sizeDelta = maxOffset - v;
    anchoredPosition = v + sizeDelta * pivot;
}

void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 minOffset = offsetMin();
    sizeDelta = v - minOffset;
    anchoredPosition = minOffset + sizeDelta * pivot;
}

void RectTransform::stretchToParent() {
    anchorMin = Vec2(0.f);
    anchorMax = Vec2(1.f);
    anchoredPosition = Vec2(0.f);
    sizeDelta = Vec2(0.f);
}

Rect RectTransform::layoutIn(const Rect& parent) const {
    // Along one axis, a parent from 0 to 200 with anchors 0.25 and 0.75 and offsets 10 and -10
    // gives 60 to 140.
    Vec2 mn = parent.min() + parent.size() * anchorMin + offsetMin();
    Vec2 mx = parent.min() + parent.size() * anchorMax + offsetMax();
    return Rect::fromMinMax(mn, mx);
}

Rect RectTransform::rectInCanvas() const { return uiRectInCanvas(gameObject()); }

PixelRect RectTransform::screenRect() const { return uiScreenRect(gameObject()); }

Rect uiRectInCanvas(const GameObject& object, float* canvasScale) {
    const Canvas* root = nullptr;
    uitree::Frame f = uitree::frameOf(object, &root);
    // Without a root canvas the scale is 1, so canvas units then count as pixels.
    if (canvasScale) *canvasScale = root ? root->scaleFactor() : 1.f;
    return f.toCanvas(f.rect);
}

PixelRect uiScreenRect(const GameObject& object) {
    float s = 1.f;
    Rect r = uiRectInCanvas(object, &s);
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

TOV_COMPONENT(RectTransform, "an interface element's rectangle: anchors in the parent plus offsets");
void RectTransform::describe(ComponentDescription<RectTransform>& d) {
    d.field("anchorMin", &RectTransform::anchorMin, "lower-left anchor, fraction of the parent (0.5 0.5)")
        .field("anchorMax", &RectTransform::anchorMax, "upper-right anchor, fraction of the parent (0.5 0.5)")
        .field("pivot", &RectTransform::pivot, "the point that anchoredPosition places (0.5 0.5)")
        .field("anchoredPosition", &RectTransform::anchoredPosition, "pivot offset from the anchors, canvas units")
        .field("sizeDelta", &RectTransform::sizeDelta, "size, or growth over the anchor box, canvas units (100 100)");
}

// ----------------------------------------------------------------------------------- SafeArea

void SafeArea::awake() {
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
    apply();
}

void SafeArea::apply() {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    PixelRect safe = Screen::safeArea();
    // Pixels become fractions of the screen: on a width of 1000, a safe area starting at 50 and
    // 900 wide gives anchors 0.05 and 0.95. This matches the safe area when the parent spans the
    // whole screen.
    rt->anchorMin = {safe.x / w, safe.y / h};
    rt->anchorMax = {(safe.x + safe.width) / w, (safe.y + safe.height) / h};
    rt->anchoredPosition = Vec2(0.f);
    rt->sizeDelta = Vec2(0.f);
}

TOV_COMPONENT(SafeArea, "fits its rectangle to the part of the screen free of notches and rounded corners");

TOV_COMPONENT(RectMask, "clips what is drawn below it to its rectangle");

} // namespace tov
