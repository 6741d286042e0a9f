#include "placement/ARCamTransform.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/render/MeshRenderer.h"

namespace tov {

namespace {
// The simulated room is the camera image: the bridge's own camera shows it, so the scaled camera
// must never draw it over the level.
constexpr int kRoomBit = 1 << Layers::kARRoom;
} // namespace

void ARCamTransform::initCam(float scale, Vec3 levelRootCenter) {
    Log::info("ENABLING SCALED CAM!");
    cameraScale = scale;
    if (arCamera) arCamera->cullingMask = kNoLayer;
    if (scaledCamera) scaledCamera->cullingMask = kAllButLayer9 & ~kRoomBit;
    scaledObjectOrigin = levelRootCenter;
    // The level stands at its authored size around the table, so its ground would throw its
    // shadow over the whole room; the camera image is a picture and takes no shadow of it.
    if (GameObject* room = GameObject::find("ARRoom"))
        for (MeshRenderer* r : room->getComponentsInChildren<MeshRenderer>(true)) r->receiveShadows = false;
}

void ARCamTransform::resetForDetection() {
    cameraScale = 1.f;
    if (arCamera) arCamera->cullingMask = kAllLayers;
    if (scaledCamera) scaledCamera->cullingMask = kNoLayer;
    scaledObjectOrigin = Vec3(0.f);
}

void ARCamTransform::lateUpdate() {
    Engine* engine = Engine::current();
    ar::ArBridgeSystem* bridge = engine ? engine->find<ar::ArBridgeSystem>() : nullptr;
    if (!bridge) return;
    Vec3 p;
    Quat r;
    Mat4 projection;
    if (Device::isIos()) {
        // the session's camera matrix is right-handed: into the game's frame
        ar::ArKitSession& session = bridge->arKit();
        const Mat4 m = session.cameraTransform();
        p = ar::gamePositionFromMatrix(m);
        r = ar::gameRotationFromMatrix(m);
        projection = session.cameraProjection();
    } else {
        ar::ArCoreSession& session = bridge->arCore();
        const ar::Pose pose = session.cameraPose();
        p = pose.position;
        r = pose.rotation;
        projection = session.cameraProjection(0.1f, 2000.f);
    }
    // the AR camera itself sits at the device's pose (the camera image's viewpoint); its lens is
    // the template's, the same as the camera image's
    if (arCamera) {
        arCamera->transform().setLocalPosition(p);
        arCamera->transform().setLocalRotation(r);
    }
    if (scaledCamera) {
        const float s = cameraScale > 0.f ? cameraScale : 1.f;
        scaledCamera->transform().setLocalPosition(scaledPosition(p, scaledObjectOrigin, s));
        scaledCamera->transform().setLocalRotation(r);
        scaledCamera->setProjectionMatrix(projection);
    }
}

TOV_COMPONENT(ARCamTransform, "renders the placed level from the AR camera's pose, scaled about the level's centre");
void ARCamTransform::describe(ComponentDescription<ARCamTransform>& d) {
    d.field("cameraScale", &ARCamTransform::cameraScale, "the placement scale in use (1)")
        .field("arCamera", &ARCamTransform::arCamera, "the real AR camera (camera image, plane visuals)")
        .field("scaledCamera", &ARCamTransform::scaledCamera, "the camera that renders the level")
        .method("resetForDetection", &ARCamTransform::resetForDetection);
}

} // namespace tov
