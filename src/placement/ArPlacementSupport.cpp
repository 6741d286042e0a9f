/*
 * Gives the AR placements their shared, stateless steps from tap to placed level. A placement asks
 * for the current touch, drops it if the interface takes it, fits the level to the plane that was
 * hit and finally logs where the level stands. The functions keep nothing between calls and look
 * up the AR bridge each time.
 */
#include "placement/ArPlacementSupport.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tov::placement {

ar::ArBridgeSystem* arBridge() {
    Engine* engine = Engine::current();
    return engine ? engine->find<ar::ArBridgeSystem>() : nullptr;
}

// Touches win over the mouse. A resting or lifted finger still yields a result, but with counts
// false; the mouse yields no finger id, which makes touchTakenByInterface ask about the mouse
// pointer instead.
std::optional<PlacementTouch> currentTouch() {
    if (Input::touchCount() > 0) {
        Touch t = Input::getTouch(0);
        return PlacementTouch{t.position, t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved, t.fingerId};
    }
    if (Input::getMouseButton(0) || Input::getMouseButtonDown(0)) {
        const Vec3 m = Input::mousePosition();
        return PlacementTouch{Vec2(m.x, m.y), true, std::nullopt};
    }
    return std::nullopt;
}

bool touchTakenByInterface(const PlacementTouch& touch) {
    const bool over = touch.fingerId ? EventSystem::isPointerOverGameObject(*touch.fingerId)
                                     : EventSystem::isPointerOverGameObject();
    if (!over) return false;
    GameObject* selected = EventSystem::currentSelectedGameObject();
    if (!selected || !EventSystem::hasCanvasRenderer(*selected)) return false;
    return selected->tag != "ClickThrough";
}

// Takes the tighter of the two axes for each orientation, then the roomier orientation. A 2 by 1
// level on a 1 by 2 plane gives min(0.5, 2) = 0.5 aligned and min(1, 1) = 1 turned, so scale 1
// with a turn. Equal fits stay unturned. Both s.x and s.z must be non-zero, as they are divisors.
PlaneFit fitLevelToPlane(Vec3 s, float ex, float ez) {
    PlaneFit f;
    f.fitAligned = std::min(ex / s.x, ez / s.z);
    f.fitTurned = std::min(ez / s.x, ex / s.z);
    f.scale = std::max(f.fitTurned, f.fitAligned);
    f.turn = f.fitAligned < f.fitTurned;
    return f;
}

namespace {
// (what prints as zero is written without a sign)
float plain(float f) { return std::abs(f) < 5e-5f ? 0.f : f; }
std::string text(Vec3 v) {
    // The threshold 5e-5 is half of the last printed decimal: -0.00003 would otherwise come out as
    // "-0.0000".
    v = Vec3(plain(v.x), plain(v.y), plain(v.z));
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.4f, %.4f, %.4f)", v.x, v.y, v.z);
    return buf;
}
std::string text(Quat q) {
    q = quatXYZW(plain(q.x), plain(q.y), plain(q.z), plain(q.w));
    char buf[112];
    std::snprintf(buf, sizeof buf, "(%.4f, %.4f, %.4f, %.4f)", q.x, q.y, q.z, q.w);
    return buf;
}
} // namespace

void logPlacedLevel(Vec3 center, Quat rotation, float scale) {
    char s[32];
    std::snprintf(s, sizeof s, "%.4f", scale);
    Log::info("Level placed at " + text(center) + " rotation " + text(rotation) + " scale " + s);
    ar::ArBridgeSystem* bridge = arBridge();
    if (!bridge) return;
    // the game's frame is the session's with z negated; the session's frame lies in the room
    const ar::Pose session = bridge->simulation().sessionInRoom();
    // A position takes the whole session pose, rotation and offset. The facing below is a
    // direction, so it is only rotated; adding the offset would falsify it.
    const Vec3 at = session.apply(ar::mirrorZ(center));
    const Vec3 facing = session.rotation * ar::mirrorZ(rotation * Vec3(0.f, 0.f, 1.f));
    Log::info("Level stands in the simulated room at " + text(at) + " facing " + text(facing));
}

} // namespace tov::placement
