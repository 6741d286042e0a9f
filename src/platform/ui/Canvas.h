#pragma once
// The root of an interface tree: a screen-space overlay drawn over the 3D view. Its children are
// laid out in canvas units; the canvas scales those units to pixels so that a layout made for the
// reference resolution fits any window.
//
//   scale = 2 ^ lerp(log2(screenWidth / refWidth), log2(screenHeight / refHeight), matchWidthOrHeight)
//
// A canvas below another canvas is laid out and drawn as part of the outer one (its own fields are
// not used).

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"

#include <vector>

namespace tov {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920.f, 1080.f};  // the layout's design size in canvas units
    float matchWidthOrHeight = 0.5f;           // 0 follows the width, 1 the height, between blends
    int sortOrder = 0;                         // canvases with a higher order draw on top

    /// Pixels per canvas unit for the current screen size (1 at the reference resolution).
    float scaleFactor() const;
    /// The canvas's size in canvas units: the screen size divided by scaleFactor().
    Vec2 size() const;
    /// True when no canvas sits above this one in the hierarchy.
    bool isRootCanvas() const;

    /// Every canvas that is enabled on an active object, in the order they became so.
    static const std::vector<Canvas*>& enabledCanvases();

    /// Joins the list of drawn canvases.
    void onEnable() override;
    /// Leaves the list of drawn canvases.
    void onDisable() override;
    ~Canvas() override;

    static void describe(ComponentDescription<Canvas>& d);
};

} // namespace tov
