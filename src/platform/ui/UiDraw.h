#pragma once
// What the interface asks the renderer to draw each frame: textured, tinted rectangles in window
// pixels (origin at the top left), in painter's order. The interface code builds the list; the
// OpenGL renderer draws it over the 3D view, and the null renderer ignores it.

#include "platform/Math.h"
#include "platform/Registry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tov {

struct Sprite;
class Camera;

struct UiQuad {
    Vec2 min{0.f};             // top-left corner, window pixels
    Vec2 max{0.f};             // bottom-right corner
    Vec2 uvMin{0.f, 0.f};      // texture coordinates of the top-left corner (0..1, v down)
    Vec2 uvMax{1.f, 1.f};
    Color color;               // multiplies the texture (or is the fill without one)
    std::shared_ptr<Sprite> texture;  // nullptr: plain colour
    Camera* renderTexture = nullptr;  // set: draw that camera's target texture instead
    Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};  // scissor rectangle (min x, min y, max x, max y)
};

struct UiDrawList {
    std::vector<UiQuad> quads;
    void clear() { quads.clear(); }
};

} // namespace tov
