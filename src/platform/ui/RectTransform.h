#pragma once
// Where an interface element sits: a rectangle in its parent's rectangle, set by anchors and
// offsets, in canvas units with y up.
//
//   the anchor box   = parent.min + parent.size * [anchorMin, anchorMax]
//   the rectangle    = anchor box grown by offsetMin (lower left) and offsetMax (upper right)
//   offsetMin        = anchoredPosition - sizeDelta * pivot
//   offsetMax        = anchoredPosition + sizeDelta * (1 - pivot)
//
// With equal anchors sizeDelta is the size and anchoredPosition places the pivot relative to the
// anchor point; with stretched anchors sizeDelta is how much larger than the anchor box it is.
//
// Objects under a canvas without a RectTransform fill their parent's rectangle. Besides the
// anchors, two things from the object's Transform count (game code animates panels with them):
//   - localPosition x / y shifts the rectangle by that many canvas units (after the anchors);
//   - localScale x / y scales the rectangle and everything below it about its pivot.
// Rotation and z are not used.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"
#include "platform/Screen.h"

namespace tov {

class Canvas;
class GameObject;

/// A rectangle in canvas units: x, y of the lower-left corner (y up), width, height.
struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    static Rect fromMinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};      // lower-left anchor as a fraction of the parent (0..1)
    Vec2 anchorMax{0.5f, 0.5f};      // upper-right anchor as a fraction of the parent (0..1)
    Vec2 pivot{0.5f, 0.5f};          // the point anchoredPosition places and scaling turns about (0..1)
    Vec2 anchoredPosition{0.f, 0.f}; // pivot offset from the anchor point, canvas units
    Vec2 sizeDelta{100.f, 100.f};    // size (equal anchors) or growth over the anchor box, canvas units

    /// Lower-left corner relative to the lower-left anchor, canvas units.
    Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    /// Upper-right corner relative to the upper-right anchor, canvas units.
    Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1.f) - pivot); }
    /// Moves the lower-left corner, keeping the upper-right one.
    void setOffsetMin(Vec2 v);
    /// Moves the upper-right corner, keeping the lower-left one.
    void setOffsetMax(Vec2 v);
    /// Anchors at the parent's corners and zero offsets: fills the parent.
    void stretchToParent();

    /// The rectangle inside a parent rectangle `parent` (both in the parent's canvas units),
    /// without the Transform's shift and scale.
    Rect layoutIn(const Rect& parent) const;
    /// The rectangle in canvas units of its root canvas (shifts and scales of every level applied).
    Rect rectInCanvas() const;
    /// The rectangle in screen pixels from the bottom left.
    PixelRect screenRect() const;

    static void describe(ComponentDescription<RectTransform>& d);
};

/// Keeps its RectTransform on the part of the screen that Screen::safeArea() leaves free (the
/// whole screen on the desktop). Put it on a full-screen child of a canvas; it sets the anchors
/// every frame before the layout.
class SafeArea : public Component {
public:
    /// Adds a RectTransform when the object has none, and fits it at once.
    void awake() override;
    /// Sets the anchors from the current safe area (the interface system calls it every frame).
    void apply();
};

/// Clips what is drawn below its object to its rectangle (pointer hits outside it miss too).
class RectMask : public Component {};

/// The rectangle in canvas units of any object under a canvas (with or without a RectTransform);
/// `canvasScale` receives the canvas's pixels per unit (1 when there is no canvas above it).
Rect uiRectInCanvas(const GameObject& object, float* canvasScale = nullptr);
/// The rectangle in screen pixels (bottom left) of any object under a canvas.
PixelRect uiScreenRect(const GameObject& object);

} // namespace tov
