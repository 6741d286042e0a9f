/*
 * Moves an object round a loop of waypoints, one physics step at a time. start() gathers the
 * waypoints, wheels, animator and ray sizes that the later steps rely on; with no waypoints
 * gathered, fixedUpdate() returns before moving anything. Each step first clears or sits out a
 * wait, then moves, turns and tests for arrival at the waypoint that nextWayPointIdx names.
 * arriveAt() passes its decisions on through member fields (speed, dontRotate, waitingUntil,
 * waitForOtherObject), which the next step reads. The controller in originalAnimation links the
 * two halves of a wait: it is set by the time the wait begins and put back by restoreAnimator()
 * when it ends.
 */
#include "animation/MoveAlongPath.h"

#include "animation/Waypoint.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tov {

namespace {

// Left without the square root because the distances it is compared with are squared too.
float squaredDistance(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return glm::dot(d, d);
}

/// Direction of length one, or zero for a vector too short to have a direction.
Vec3 normalizedOrZero(Vec3 v) {
    // The cutoff avoids a division by zero, so a follower standing exactly on its target gets a
    // zero step instead of an invalid position.
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.f);
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

/// Active objects below `t`, depth first, parents before their children, in hierarchy order.
void collectActiveBelow(const Transform& t, std::vector<GameObject*>& out) {
    // Skipping an inactive child also skips everything beneath it. The order of the results
    // matters to start(), since it becomes the order in which the waypoints are visited.
    for (Transform* child : t.children()) {
        if (!child->gameObject().activeInHierarchy()) continue;
        out.push_back(&child->gameObject());
        collectActiveBelow(*child, out);
    }
}

/// The settings of a waypoint object without a Waypoint of its own.
const Waypoint& plainWaypoint() {
    // One shared instance serves every follower. Arriving with these defaults still has effects:
    // arriveAt() shows the renderers again and clears dontRotate, while the negative speed setting
    // leaves the speed alone.
    static const Waypoint defaults;
    return defaults;
}

} // namespace

void MoveAlongPath::start() {
    // 1. The waypoints.
    waypoints.clear();
    if (path) {
        std::vector<GameObject*> below;
        collectActiveBelow(path->transform(), below);
        for (GameObject* w : below) {
            // A waypoint without settings is only reported, not dropped: it still joins the route
            // and is handled with plainWaypoint() on arrival.
            if (!w->getComponent<Waypoint>())
                Log::warning("MoveAlongPath on '" + gameObject().name + "': waypoint '" + w->name +
                             "' has no Waypoint settings");
            waypoints.emplace_back(w);
        }
    } else {
        Log::warning("MoveAlongPath on '" + gameObject().name + "' has no path");
    }

    // 2. The wheels.
    wheels.clear();
    std::vector<GameObject*> parts;
    collectActiveBelow(transform(), parts);
    for (GameObject* part : parts) {
        // Matching ignores case: "Front_Wheel" is taken, while "SteeringWheel" is left out because
        // it also contains "steer".
        std::string name = lowerCase(part->name);
        if (name.find("wheel") != std::string::npos && name.find("steer") == std::string::npos)
            wheels.emplace_back(part);
    }

    // 3. The distance to keep.
    if (keepDistanceToObject)
        distanceToObject = squaredDistance(keepDistanceToObject->transform().position(), transform().position());

    // 4. The animator and the controller to come back to.
    animator = gameObject().getComponent<Animator>();
    if (animator) originalAnimation = animator->runtimeAnimatorController();

    // 5. The look-ahead.
    lookAheadConfigured = lookAheadDistanceFactor;
    initLookAhead();
}

// Without a box collider the fields keep the values they had. With one, a box 2 high and 4 deep
// and a factor of 1 give rays 4 long, starting 1 above the object's position.
void MoveAlongPath::initLookAhead() {
    auto* box = gameObject().getComponent<BoxCollider>();
    if (!box) return;
    colliderSize = box->size;
    lookAheadDistance = colliderSize.z * lookAheadDistanceFactor;
    lookAheadRayOriginOffset = Vec3(0.f, colliderSize.y / 2.f, 0.f);
}

// Undoes either kind of wait: one that paused the animator needs it enabled again, one that
// swapped the controller needs the earlier one back. Doing both means the kind of wait need not be
// remembered.
void MoveAlongPath::restoreAnimator() {
    if (!animator) return;
    animator->setEnabled(true);
    animator->setController(originalAnimation);
}

void MoveAlongPath::faceObject(const GameObject& object) {
    Vec3 here = transform().position();
    Vec3 there = object.transform().position();
    // Dropping the height difference keeps the follower upright. If the object is straight above
    // or below, nothing is left to give a heading, so the rotation stays as it is.
    Vec3 level(there.x - here.x, 0.f, there.z - here.z);
    if (glm::dot(level, level) > 0.f) transform().setRotation(lookRotation(level, vecUp()));
}

namespace {

/// Whether two rotations differ by no more than the rounding of working a heading out anew: every
/// component within 1e-6 (about a ten-thousandth of a degree, a few float steps of a unit
/// quaternion's components).
bool withinRounding(Quat a, Quat b) {
    constexpr float kNoise = 1e-6f;
    return std::abs(a.x - b.x) <= kNoise && std::abs(a.y - b.y) <= kNoise && std::abs(a.z - b.z) <= kNoise &&
           std::abs(a.w - b.w) <= kNoise;
}

} // namespace

void MoveAlongPath::fixedUpdate() {
    const float now = Time::time();
    const float dt = Time::deltaTime();

    // 1-4. Waits.
    timeSinceStartPath = now - timeOfLastStartPath;
    if (now < waitingUntil) return;
    // A value above 0 here means a timed wait has just run out. Resetting it to 0 makes the
    // restore happen once, and the follower moves on in this same step.
    if (waitingUntil > 0.f) {
        restoreAnimator();
        waitingUntil = 0.f;
    }
    if (waitForOtherObject) {
        currDistanceToOtherObject =
            squaredDistance(waitForOtherObject->transform().position(), transform().position());
        // Both sides are squared, so a setting of 25 ends the wait once the other object is within
        // 5 units.
        if (currDistanceToOtherObject > waitForOtherObjectBeCloserThan) return;
        restoreAnimator();
        waitForOtherObject.reset();
        waitForOtherObjectBeCloserThan = 0.f;
    }

    // 5-6. The waypoint ahead.
    if (nextWayPointIdx < 0 || nextWayPointIdx >= static_cast<int>(waypoints.size())) return;
    GameObject* target = waypoints[static_cast<size_t>(nextWayPointIdx)].get();
    if (!target) return;  // destroyed with the level around it
    const Vec3 toTarget = target->transform().position() - transform().position();

    // 7. Speed, kept distance included.
    float v = speed;
    // If the other mover started 10 away, distanceToObject is 100. At 11 away d is 121, so a speed
    // of 0.25 becomes 0.275 with the default factor; at 9 away d is 81 and the default
    // slowDownFactor of 0 stops the follower. Only the local v changes, so the factors do not
    // build up from step to step.
    if (keepDistanceToObject) {
        float d = squaredDistance(keepDistanceToObject->transform().position(), transform().position());
        if (d > distanceToObject) v *= speedUpFactor;
        else if (d < distanceToObject) v *= slowDownFactor;
    }

    // 8. Move and turn the wheels unless the way is blocked.
    if (!checkForCollision()) {
        // The factor 60 turns a speed per 1/60 s into one per second: speed 0.25 with dt 0.02
        // moves 0.3. toTarget is not worked out again afterwards, so turning and the arrival test
        // below use the distance from before this move.
        transform().setPosition(transform().position() + normalizedOrZero(toTarget) * v * dt * 60.f);
        for (auto& wheel : wheels)
            if (GameObject* w = wheel.get())
                w->transform().rotateAround(w->transform().position(), w->transform().right(), 10.f);
    }

    // 9. Head for the target (tilting with the slope). Once the follower faces its target, the
    // half-way turn keeps coming out a few float steps off where it stands (the way to the target
    // is worked out from rounded positions): such a turn is no turn, and left out, so that the
    // physics sees a box that only moved.
    if (!dontRotate && glm::dot(toTarget, toTarget) > 0.f) {
        // This now is a rotation and hides the game time of the same name inside this block; the
        // arrival below uses the time again. Turning half of the remaining angle each step eases
        // the follower round, for example from 90 degrees off to 45, then 22.5.
        const Quat now = transform().rotation();
        const Quat turned = glm::slerp(now, lookRotation(toTarget, vecUp()), 0.5f);
        if (!withinRounding(now, turned)) transform().setRotation(turned);
    }

    // 10. Arrived?
    if (glm::dot(toTarget, toTarget) < speed * 1.4f) {
        const Waypoint* settings = target->getComponent<Waypoint>();
        arriveAt(settings ? *settings : plainWaypoint(), now);
    }
}

// Expects a valid nextWayPointIdx, which fixedUpdate() has checked, so count is at least 1 and the
// modulo below is defined.
void MoveAlongPath::arriveAt(const Waypoint& wp, float now) {
    const int count = static_cast<int>(waypoints.size());

    // Done before the wait is set up, so that the controller remembered for after the wait is the
    // new one.
    if (wp.switchToAnimator && animator) {
        animator->setController(wp.switchToAnimator);
        originalAnimation = wp.switchToAnimator;
    }

    // Advanced before the teleport and height steps, which therefore see the next waypoint under
    // this index. With a single waypoint every arrival counts as a wrap.
    nextWayPointIdx = (nextWayPointIdx + 1) % count;
    if (nextWayPointIdx == 0) timeOfLastStartPath = now;

    // Disabling comes first, so an object in both lists ends up active.
    for (auto& o : wp.disableSubGameObjects)
        if (o) o->setActive(false);
    for (auto& o : wp.enableSubGameObjects)
        if (o) o->setActive(true);

    if (wp.changeSpeedAtThisPoint >= 0.f) speed = wp.changeSpeedAtThisPoint;

    // Applied on every arrival, so a stretch of hiding ends at the first waypoint that does not
    // ask for it.
    for (MeshRenderer* r : gameObject().getComponentsInChildren<MeshRenderer>(false)) r->setEnabled(!wp.hideFromHereToNext);

    if (wp.teleportToNextWaypoint)
        if (GameObject* next = waypoints[static_cast<size_t>(nextWayPointIdx)].get())
            transform().setPosition(next->transform().position());

    // Runs after the teleport, so its height wins over the one the teleport set. The index does
    // not wrap: with 5 waypoints, arriving at index 2 takes the height of index 4, while arriving
    // at index 3 changes nothing.
    if (wp.instantY_Adjustment && nextWayPointIdx + 1 < count)
        if (GameObject* after = waypoints[static_cast<size_t>(nextWayPointIdx + 1)].get()) {
            Vec3 p = transform().position();
            p.y = after->transform().position().y;
            transform().setPosition(p);
        }

    // Overwritten at every waypoint, so a value set on the follower itself lasts only until its
    // first arrival.
    dontRotate = wp.dontRotate;

    // A timed wait takes precedence when both kinds are set. With respectWaitTimes off, the
    // follower passes through, but the last branch can still turn it towards the object.
    if ((wp.waitAtThisPoint > 0.f || wp.waitForOtherGameObject) && respectWaitTimes) {
        if (wp.faceToThisObjectWhileWaiting) faceObject(*wp.faceToThisObjectWhileWaiting);
        if (wp.waitAtThisPoint > 0.f) {
            waitingUntil = now + wp.waitAtThisPoint;
        } else {
            waitForOtherObject = wp.waitForOtherGameObject;
            waitForOtherObjectBeCloserThan = wp.otherObjectMustBeCloserThan;
        }
        if (animator) {
            if (!wp.animatorWhileWaiting) {
                animator->setEnabled(false);
            } else {
                // Read before the swap, as restoreAnimator() would otherwise bring back the
                // waiting animation.
                originalAnimation = animator->runtimeAnimatorController();
                animator->setController(wp.animatorWhileWaiting);
            }
        }
    } else if (dontRotate && wp.faceToThisObjectWhileWaiting) {
        // Limited to dontRotate, since otherwise the next steps would turn the follower back
        // towards its target.
        faceObject(*wp.faceToThisObjectWhileWaiting);
    }

    lookAheadDistanceFactor = wp.turnOffLookAheadTillNextWaypoint ? 0.1f : lookAheadConfigured;
}

Vec3 MoveAlongPath::lookAheadOrigin() const { return transform().position() + lookAheadRayOriginOffset; }

std::array<Vec3, 5> MoveAlongPath::calculateLookAheadPositions() const {
    const Vec3 o = lookAheadOrigin();
    const Vec3 f = normalizedOrZero(transform().forward());
    const Vec3 r = normalizedOrZero(transform().right());
    const float d = lookAheadDistance;
    const float w = colliderSize.x;
    const Vec3 ahead = o + f * d;
    // With a collider 2 wide the points lie 0, 1 and 0.5 to either side of the centre line. The
    // centre comes first, and checkForCollision() tries them in this order.
    return {ahead, ahead - r * (w / 2.f), ahead + r * (w / 2.f), ahead - r * (w / 4.f), ahead + r * (w / 4.f)};
}

bool MoveAlongPath::checkForCollision() {
    if (lookAheadDistanceFactor <= 0.f) return false;
    const Vec3 o = lookAheadOrigin();
    // All rays leave from the same origin and fan out to the points. The first one that hits
    // decides the answer, and later rays are not cast.
    for (const Vec3& point : calculateLookAheadPositions()) {
        RaycastHit hit;
        if (!Physics::raycast(o, point - o, hit, lookAheadDistance)) continue;
        GameObject* other = hit.gameObject();
        return !(other && other->compareTag("Person") && gameObject().compareTag("Person"));
    }
    return false;
}

TOV_COMPONENT(MoveAlongPath, "moves its object round the waypoints under a path, looking ahead for obstacles");
// Being a member, this can name the private fields as well. The strings are separate from the C++
// identifiers, so renaming a field does not change its registered name.
void MoveAlongPath::describe(ComponentDescription<MoveAlongPath>& d) {
    d.field("path", &MoveAlongPath::path, "the object whose children are the waypoints")
        .field("animator", &MoveAlongPath::animator, "the follower's animator (found at start)")
        .field("originalAnimation", &MoveAlongPath::originalAnimation, "controller restored after a wait (taken at start)")
        .field("speed", &MoveAlongPath::speed, "distance per 1/60 s")
        .field("keepDistanceToObject", &MoveAlongPath::keepDistanceToObject, "another mover whose starting distance is kept")
        .field("distanceToObject", &MoveAlongPath::distanceToObject, "squared distance to keep (measured at start)")
        .field("speedUpFactor", &MoveAlongPath::speedUpFactor, "speed factor while the other mover is farther away")
        .field("slowDownFactor", &MoveAlongPath::slowDownFactor, "speed factor while it is nearer; 0 stops")
        .field("waitingUntil", &MoveAlongPath::waitingUntil, "game time the current timed wait ends; 0: none")
        .field("waitForOtherObjectBeCloserThan", &MoveAlongPath::waitForOtherObjectBeCloserThan,
               "squared distance of the current wait for another object")
        .field("waitForOtherObject", &MoveAlongPath::waitForOtherObject, "the object being waited for")
        .field("currDistanceToOtherObject", &MoveAlongPath::currDistanceToOtherObject, "last squared distance to it")
        .field("timeOfLastStartPath", &MoveAlongPath::timeOfLastStartPath, "game time of the last wrap to the first waypoint")
        .field("timeSinceStartPath", &MoveAlongPath::timeSinceStartPath, "seconds since then")
        .field("dontRotate", &MoveAlongPath::dontRotate, "keep the heading (set by waypoints)")
        .field("respectWaitTimes", &MoveAlongPath::respectWaitTimes, "honour the waits at waypoints")
        .field("lookAheadConfigured", &MoveAlongPath::lookAheadConfigured, "the look-ahead factor as set (kept at start)")
        .field("lookAheadDistanceFactor", &MoveAlongPath::lookAheadDistanceFactor,
               "look-ahead length in box-collider depths; <= 0: no look-ahead")
        .field("nextWayPointIdx", &MoveAlongPath::nextWayPointIdx, "index of the waypoint being approached")
        .field("lineColor", &MoveAlongPath::lineColor, "colour of the path in level tools")
        .field("lookAheadRayOriginOffset", &MoveAlongPath::lookAheadRayOriginOffset, "where the rays start, from the position")
        .field("wheels", &MoveAlongPath::wheels, "the wheels (found at start)")
        .field("colliderSize", &MoveAlongPath::colliderSize, "size of the box collider (taken at start)")
        .field("waypoints", &MoveAlongPath::waypoints, "the waypoints (found at start)")
        .field("lookAheadDistance", &MoveAlongPath::lookAheadDistance, "length of the look-ahead rays")
        .method("initLookAhead", &MoveAlongPath::initLookAhead);
}

} // namespace tov
