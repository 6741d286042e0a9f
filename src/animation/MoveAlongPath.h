#pragma once
// Walks or drives its object round a loop of waypoints (the objects under `path`, in hierarchy
// order), in the physics step. Speeds are distances per 1/60 s of game time. On arrival the
// waypoint's settings apply (see Waypoint.h). Five short rays ahead stop the follower while
// something is in the way; two objects tagged "Person" walk through each other. Wheels (children
// named "...wheel..." but not "...steer...") turn as it moves. Distances kept and waited for are
// squared distances, as authored.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Registry.h"
#include "platform/animation/Animator.h"

#include <array>
#include <vector>

namespace tov {

class Waypoint;

class MoveAlongPath : public Component {
public:
    Ref<GameObject> path;                  // parent of the waypoint objects
private:
    Ref<Animator> animator;                // the follower's own animator, found at start
public:
    AnimatorControllerRef originalAnimation;  // restored after a wait
    float speed = 0.25f;                   // distance per 1/60 s
    Ref<GameObject> keepDistanceToObject;  // another mover whose starting distance is kept
    float distanceToObject = 0.f;          // squared distance to keep, measured at start
    float speedUpFactor = 1.1f;            // the other one is farther away than that
    float slowDownFactor = 0.f;            // it is nearer (0 stops the follower)
    float waitingUntil = 0.f;              // game time the timed wait ends; 0: none
    float waitForOtherObjectBeCloserThan = 0.f;
    Ref<GameObject> waitForOtherObject;    // set while waiting for it to come close
    float currDistanceToOtherObject = 0.f; // last squared distance to it
    float timeOfLastStartPath = 0.f;       // game time of the last wrap to the first waypoint
private:
    float timeSinceStartPath = 0.f;
public:
    bool dontRotate = false;               // copied from the last waypoint reached
    bool respectWaitTimes = true;
private:
    float lookAheadConfigured = 0.f;       // the factor as the level set it, kept at start
public:
    float lookAheadDistanceFactor = 1.f;   // <= 0 switches the look-ahead off
    int nextWayPointIdx = 0;
    Color lineColor{1.f, 1.f, 0.f, 1.f};
    Vec3 lookAheadRayOriginOffset{0.f, 1.f, 0.f};
    std::vector<Ref<GameObject>> wheels;   // found at start
    Vec3 colliderSize{0.f};
    std::vector<Ref<GameObject>> waypoints;  // found at start
    float lookAheadDistance = 0.5f;

    void start() override;
    void fixedUpdate() override;

    /// Takes the ray length and origin from the object's box collider (defaults without one).
    void initLookAhead();
    /// True when one of the look-ahead rays meets something (another "Person" does not count
    /// for a "Person").
    bool checkForCollision();
    /// Where the five rays point: ahead, left edge, right edge, left quarter, right quarter.
    std::array<Vec3, 5> calculateLookAheadPositions() const;

    static void describe(ComponentDescription<MoveAlongPath>& d);

private:
    void arriveAt(const Waypoint& waypoint, float now);
    void restoreAnimator();
    /// Turns at once towards the object, keeping level.
    void faceObject(const GameObject& object);
    Vec3 lookAheadOrigin() const;
};

} // namespace tov
