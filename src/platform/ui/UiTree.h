#pragma once
// Inside the interface system: walking the canvas trees in drawing order, the layout frame of each
// object and the list of drawn elements that drawing and pointer hits share.

#include "platform/Math.h"
#include "platform/Screen.h"
#include "platform/ui/RectTransform.h"

#include <type_traits>
#include <vector>

namespace tov {

class Canvas;
class Component;
class GameObject;

namespace uitree {

/// The layout of one object: its rectangle in its own (unscaled) canvas units, and the mapping of
/// those units to the root canvas's units: canvas = offset + scale * local.
struct Frame {
    Rect rect;
    Vec2 scale{1.f, 1.f};
    Vec2 offset{0.f, 0.f};
    /// `r` (in this frame's units) in root-canvas units.
    Rect toCanvas(const Rect& r) const;
};

/// The frame of a root canvas: its whole size, identity mapping.
Frame rootFrame(const Canvas& canvas);
/// The frame of `child` inside its parent's frame (RectTransform, or filling the parent; then
/// the Transform's shift and scale).
Frame childFrame(const GameObject& child, const Frame& parent);
/// The frame of any object, found by walking up to its root canvas; `root` receives that canvas
/// (nullptr when there is none: then the screen in pixels is the root).
Frame frameOf(const GameObject& object, const Canvas** root);

enum class ElementKind { Image, RawImage, Text };

/// One drawn component, in drawing order.
struct Element {
    GameObject* object = nullptr;
    Component* graphic = nullptr;
    ElementKind kind = ElementKind::Image;
    PixelRect screen;             // pixels from the bottom left
    float pixelsPerUnit = 1.f;    // canvas scale times the frame's scale (y)
    float canvasScale = 1.f;      // the root canvas's pixels per unit
    Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};  // window pixels, top-left origin: min x, min y, max x, max y
    bool raycastTarget = false;
};

/// Enabled root canvases of the running engine, bottom first (sortOrder, then enable order).
std::vector<Canvas*> rootCanvases();
/// Every drawn element of every root canvas, in drawing order (bottom first).
std::vector<Element> collectElements();
/// Calls `fn` for every active object below the root canvases (canvases included), parents first.
template <class F>
void forEachObject(F&& fn);
/// True when `p` (pixels from the bottom left) is inside the element and its clip.
bool hits(const Element& e, Vec2 p);

// implementation detail of forEachObject
void walkObjects(void (*visit)(GameObject&, void*), void* context);
template <class F>
void forEachObject(F&& fn) {
    walkObjects([](GameObject& go, void* ctx) { (*static_cast<std::remove_reference_t<F>*>(ctx))(go); }, &fn);
}

} // namespace uitree
} // namespace tov
