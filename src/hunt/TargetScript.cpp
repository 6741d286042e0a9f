/*
 * Places the preview camera for a target: a still one is circled, one moved by a path follower is
 * ridden along with. start() measures the target, picks the mode and derives radius and offset
 * from its largest side; update() then applies the values of a CustomFollowCamOffset on the same
 * object, if there is one, and moves the camera. start() has to run first, because the orbit uses
 * the bounds measured there.
 */
#include "hunt/TargetScript.h"

#include "placement/Utility.h"
#include "platform/Engine.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {
bool hasPathFollower(GameObject& go) {
    // Matches the exact class name, so renaming that component would silently turn moving targets
    // into static ones.
    for (auto& c : go.components())
        if (c->className() == "MoveAlongPath") return true;
    return false;
}
/// The target's render bounds; a target without a renderer is framed as a point at its position.
Bounds framedBounds(GameObject& go) {
    Bounds b = Utility::GetRenderBounds(go);
    return b.isEmpty() ? Bounds{go.transform().position(), Vec3(0.f)} : b;
}
} // namespace

void TargetScript::start() {
    bounds = framedBounds(gameObject());
    Vec3 size = bounds.size();
    float m = std::max({size.x, size.y, size.z});
    // Set before the mode is chosen, so a target later forced to orbit has a radius too. A largest
    // side of 2 gives 3.
    radius = 1.5f * m;
    isStatic = !hasPathFollower(gameObject());
    // Looks one level up only; a path follower on a grandparent leaves the target static.
    if (Transform* parent = transform().parent())
        if (hasPathFollower(parent->gameObject())) isStatic = false;
    customFollowCamOffset = gameObject().getComponent<CustomFollowCamOffset>();
    if (isStatic) {
        cameraOffset = Vec3(0.f);
        if (customFollowCamOffset) {
            if (customFollowCamOffset->radius >= 0.f) radius = customFollowCamOffset->radius;
            if (customFollowCamOffset->rotationSpeed >= 0.f) rotationSpeed = customFollowCamOffset->rotationSpeed;
        }
    } else {
        cameraOffset = Vec3(0.f, 0.75f * m, -1.3f * m);
    }
}

void TargetScript::update() {
    CustomFollowCamOffset* custom = customFollowCamOffset.get();
    // Read every frame; clearing the override later keeps the last forced mode.
    if (custom && custom->overrideIsStatic) isStatic = custom->isStatic;
    Camera* cam = followCam.get();
    if (isStatic) {
        if (custom) {
            if (custom->radius >= 0.f) radius = custom->radius;
            if (custom->rotationSpeed >= 0.f) rotationSpeed = custom->rotationSpeed;
            yOffset = custom->yOffset;
            cameraOffset = custom->customOffset;
        }
        Vec3 c = bounds.center;
        Vec3 s = bounds.size();
        float a = currentPos;
        if (cam) {
            // The height counts from the centre: a target 2 high with yOffset 0 is viewed from 1
            // above its top. cameraOffset shifts eye and look point alike, so the viewing angle
            // stays the same.
            cam->transform().setPosition(c + Vec3(std::cos(a) * radius, s.y - yOffset, std::sin(a) * radius) + cameraOffset);
            cam->transform().lookAt(c + cameraOffset, vecUp());
        }
        currentPos += rotationSpeed * Time::deltaTime();
        // One subtraction keeps the angle within a full turn as long as a frame's step is shorter
        // than one.
        if (currentPos > 6.2831855f) currentPos -= 6.2831855f;
        return;
    }
    if (custom) {
        // Replaces the automatic offset even when customOffset is zero.
        cameraOffset = custom->customOffset;
        cameraRotationAngles = custom->cameraRotationAngles;
    }
    // Measured again each frame because the target moves; the orbit keeps the bounds from start().
    bounds = framedBounds(gameObject());
    if (cam) {
        cam->transform().setPosition(bounds.center + cameraOffset);
        cam->transform().setRotation(quatFromEuler(cameraRotationAngles));
    }
}

void Follow::fixedUpdate() {
    if (objectToFollow) transform().setPosition(objectToFollow->transform().position());
}

TOV_COMPONENT(CustomFollowCamOffset, "designer tuning of the preview camera for one target");
void CustomFollowCamOffset::describe(ComponentDescription<CustomFollowCamOffset>& d) {
    d.field("customOffset", &CustomFollowCamOffset::customOffset, "replaces the automatic camera offset")
        .field("cameraRotationAngles", &CustomFollowCamOffset::cameraRotationAngles, "moving target: camera orientation, degrees")
        .field("rotationSpeed", &CustomFollowCamOffset::rotationSpeed, "orbit speed in radians per second; -1 keeps 0.8")
        .field("radius", &CustomFollowCamOffset::radius, "orbit radius; -1 keeps 1.5 x the largest side")
        .field("yOffset", &CustomFollowCamOffset::yOffset, "lowers the orbit")
        .field("overrideIsStatic", &CustomFollowCamOffset::overrideIsStatic, "force orbit or ride-along")
        .field("isStatic", &CustomFollowCamOffset::isStatic, "the forced value: true orbits");
}

TOV_COMPONENT(TargetScript, "moves the preview camera to show the current target");

TOV_COMPONENT(Follow, "keeps its object at another object's position every physics step");
void Follow::describe(ComponentDescription<Follow>& d) {
    d.field("objectToFollow", &Follow::objectToFollow, "the object whose position it takes");
}

} // namespace tov
