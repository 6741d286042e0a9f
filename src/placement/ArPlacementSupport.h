#pragma once
// Bits the two AR placements share: the AR bridge of the running engine, the tap that may place
// the level (touch 0, or the left mouse button on the desktop), the interface test that lets a
// "ClickThrough" element pass, and the plane fitting.

#include "platform/Math.h"
#include "platform/Registry.h"

#include <optional>

namespace tov {

namespace ar {
class ArBridgeSystem;
}

namespace placement {

/// The running engine's AR bridge; nullptr when it has none.
ar::ArBridgeSystem* arBridge();

/// A touch that may place the level: touch 0 in the began or moved phase (the left mouse button
/// pressed or held stands in for it on the desktop). Empty when nothing touches the screen.
struct PlacementTouch {
    Vec2 position{0.f};  // pixels from the bottom left
    bool counts = false; // began or moved
    std::optional<int> fingerId;
};
std::optional<PlacementTouch> currentTouch();

/// The touch is over an interface element that is selected, has a canvas renderer and is not
/// tagged "ClickThrough": the interface takes it.
bool touchTakenByInterface(const PlacementTouch& touch);

/// The see-through sheet that shows a found plane over the camera image: a light blue that stands
/// out on wood, floor and carpet alike.
inline constexpr Color kPlaneSheetColor{0.35f, 0.8f, 1.f, 0.55f};

/// How a level of size `s` (x, z) fits a plane of extents ex, ez: the larger of the aligned and
/// the turned fit, and whether to turn (only when the turned fit is strictly better).
struct PlaneFit {
    float fitAligned = 0.f;
    float fitTurned = 0.f;
    float scale = 0.f;
    bool turn = false;
};
PlaneFit fitLevelToPlane(Vec3 levelSize, float ex, float ez);

/// Logs where the placed level stands: "Level placed at (x, y, z) rotation (x, y, z, w) scale s"
/// in this device's AR frame, and on the simulated phone also "Level stands in the simulated room
/// at (x, y, z) facing (x, y, z)": the spot of the room, the same on every device that sees the
/// level at the same place.
void logPlacedLevel(Vec3 center, Quat rotation, float scale);

} // namespace placement
} // namespace tov
