#pragma once
// Helpers shared by the placement variants and the round logic.

#include "platform/Math.h"

namespace tov {

class GameObject;

struct Utility {
    /// Combined world-space bounds of every renderer on the object and below it, inactive ones
    /// included; minimum +inf and maximum -inf on every axis when there is none.
    static Bounds GetRenderBounds(GameObject& object);
    /// Whether world maps can be shared (ARKit 2); false in the editor, on desktop and on Android.
    static bool ARKit2Available();
    /// The world-share switch: false on Android and wherever world maps are unavailable,
    /// otherwise whether the stored "useArKit2" is "true". Sharing is on until the player switches
    /// it off: an absent value counts as "true".
    static bool useArKit2Multiplayer();
    /// Stores the world-share switch ("true" or "false" under "useArKit2").
    static void setUseArKit2Multiplayer(bool useArKit2);
};

} // namespace tov
