#pragma once
// One stop on a walking or driving path. The objects under a path's root are its waypoints, in
// hierarchy order; each carries a Waypoint whose settings tell an arriving MoveAlongPath what to
// do there: wait, change speed, switch animation, face something, hide, jump ahead, snap to a
// height, switch parts on or off, or look ahead less carefully until the next stop.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/animation/Animator.h"

#include <vector>

namespace tov {

class Waypoint : public Component {
public:
    Color lineColor{1.f, 1.f, 0.f, 1.f};  // how the path is drawn in level tools
    float waitAtThisPoint = 0.f;           // seconds to stand here; <= 0: no timed wait
    Ref<GameObject> waitForOtherGameObject;  // without a timed wait: stand until this comes close
    float otherObjectMustBeCloserThan = 0.f; // squared distance for that wait
    float changeSpeedAtThisPoint = -1.f;     // new follower speed; negative keeps it
    AnimatorControllerRef switchToAnimator;  // the follower's animator plays this from here on
    AnimatorControllerRef animatorWhileWaiting;  // played during a wait here; none pauses the animator
    Ref<GameObject> faceToThisObjectWhileWaiting;
    std::vector<Ref<GameObject>> disableSubGameObjects;  // switched off on arrival
    std::vector<Ref<GameObject>> enableSubGameObjects;   // switched on on arrival, after the above
    bool turnOffLookAheadTillNextWaypoint = false;
    bool instantY_Adjustment = false;  // snap to the height of the waypoint after the next
    bool hideFromHereToNext = false;
    bool teleportToNextWaypoint = false;
    bool dontRotate = false;

    static void describe(ComponentDescription<Waypoint>& d);
};

} // namespace tov
