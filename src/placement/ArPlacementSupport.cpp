/*
 * Turns raw touch and mouse input into a tap that may place the level, lets the interface claim it
 * first, and computes the scale and turn at which a level fits a detected plane.
 */
#include "placement/ArPlacementSupport.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>

namespace tov::placement {

ar::ArBridgeSystem* arBridge() {
    Engine* engine = Engine::current();
    return engine ? engine->find<ar::ArBridgeSystem>() : nullptr;
}

std::optional<PlacementTouch> currentTouch() {
    // A resting or lifted finger is still returned, with `counts` false; the mouse is read only
    // when no finger is down.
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

PlaneFit fitLevelToPlane(Vec3 s, float ex, float ez) {
    PlaneFit f;
    // A 2 by 1 level on a 1 by 3 plane: aligned min(0.5, 3) = 0.5, turned min(1.5, 1) = 1, so it
    // turns at scale 1. A tie stays unturned; s.x and s.z must not be zero.
    f.fitAligned = std::min(ex / s.x, ez / s.z);
    f.fitTurned = std::min(ez / s.x, ex / s.z);
    f.scale = std::max(f.fitTurned, f.fitAligned);
    f.turn = f.fitAligned < f.fitTurned;
    return f;
}

} // namespace tov::placement
