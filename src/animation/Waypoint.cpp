/*
 * Publishes the settings of a path stop to the component registry under the names of their
 * members. No behaviour is found here: a stop only holds data, which the follower reads when it
 * arrives.
 */
#include "animation/Waypoint.h"

namespace tov {

TOV_COMPONENT(Waypoint, "a stop on a path: what a path follower does when it gets here");
void Waypoint::describe(ComponentDescription<Waypoint>& d) {
    // Some settings depend on each other or have a special value. A timed wait goes before the
    // wait for another object, which counts only when waitAtThisPoint is 0 or less. The distance
    // is squared, so 3 units are entered as 9. A speed of 0 is a real speed, since only a negative
    // one means no change.
    d.field("lineColor", &Waypoint::lineColor, "colour of the path in level tools")
        .field("waitAtThisPoint", &Waypoint::waitAtThisPoint, "seconds to wait here; <= 0: no timed wait")
        .field("waitForOtherGameObject", &Waypoint::waitForOtherGameObject,
               "without a timed wait: wait until this object is close")
        .field("otherObjectMustBeCloserThan", &Waypoint::otherObjectMustBeCloserThan,
               "squared distance that object must be within")
        .field("changeSpeedAtThisPoint", &Waypoint::changeSpeedAtThisPoint, "new follower speed; negative keeps it")
        .field("switchToAnimator", &Waypoint::switchToAnimator, "controller the follower plays from here on")
        .field("animatorWhileWaiting", &Waypoint::animatorWhileWaiting,
               "controller played during a wait here; none pauses the animator")
        .field("faceToThisObjectWhileWaiting", &Waypoint::faceToThisObjectWhileWaiting,
               "turn towards this object (level) when the wait starts")
        .field("disableSubGameObjects", &Waypoint::disableSubGameObjects, "objects switched off on arrival")
        .field("enableSubGameObjects", &Waypoint::enableSubGameObjects, "objects switched on on arrival")
        .field("turnOffLookAheadTillNextWaypoint", &Waypoint::turnOffLookAheadTillNextWaypoint,
               "look-ahead factor 0.1 until the next waypoint")
        .field("instantY_Adjustment", &Waypoint::instantY_Adjustment,
               "snap the follower to the height of the waypoint after the next")
        .field("hideFromHereToNext", &Waypoint::hideFromHereToNext, "the follower is invisible until the next waypoint")
        .field("teleportToNextWaypoint", &Waypoint::teleportToNextWaypoint, "jump straight to the next waypoint")
        .field("dontRotate", &Waypoint::dontRotate, "keep the heading until the next waypoint");
}

} // namespace tov
