#pragma once
// Frames the current target in the preview camera: a standing target is circled slowly, a
// moving one is watched from a fixed offset and orientation. CustomFollowCamOffset lets a level
// designer tune it per target; Follow is a building block that keeps an object on another's spot.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/render/Camera.h"

namespace tov {

class CustomFollowCamOffset : public Component {
public:
    Vec3 customOffset{0.f, 0.f, 0.f};
    Vec3 cameraRotationAngles{0.f, 0.f, 0.f};
    float rotationSpeed = -1.f;  // >= 0 replaces the orbit speed
    float radius = -1.f;         // >= 0 replaces the orbit radius
    float yOffset = 0.f;
    bool overrideIsStatic = false;
    bool isStatic = false;

    static void describe(ComponentDescription<CustomFollowCamOffset>& d);
};

class TargetScript : public Component {
public:
    Ref<Camera> followCam;
    Vec3 cameraOffset{0.f};
    Vec3 cameraRotationAngles{16.f, 0.f, 0.f};
private:
    Ref<CustomFollowCamOffset> customFollowCamOffset;
public:
    float rotationSpeed = 0.8f;  // radians per second
    float yOffset = 0.f;
private:
    Bounds bounds;
public:
    float radius = 1.f;
private:
    float currentPos = 0.f;  // radians
public:
    bool isStatic = true;

    void start() override;
    void update() override;
};

class Follow : public Component {
public:
    Ref<GameObject> objectToFollow;
    void fixedUpdate() override;

    static void describe(ComponentDescription<Follow>& d);
};

} // namespace tov
