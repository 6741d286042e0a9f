#pragma once
// The size of the game's screen (the window's drawable area, or the virtual screen of a headless
// run) and its safe area, in pixels.

#include "platform/Math.h"

namespace tov {

/// A rectangle in pixels: x, y of the lower-left corner (y up from the bottom), width, height.
struct PixelRect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Screen {
    /// Width and height in pixels (1280 x 720 until a window or a test says otherwise).
    static int width();
    static int height();
    static void setSize(int width, int height);
    /// The part of the screen not covered by notches or rounded corners; the whole screen unless
    /// set (the simulated phones set one).
    static PixelRect safeArea();
    static void setSafeArea(PixelRect area);
    static void clearSafeArea();
};

} // namespace tov
