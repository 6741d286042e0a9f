/*
 * Translates the scene's AR switches into an ARKit session configuration and starts the session
 * with it. The configuration is built afresh from the fields at each call, so a later run of the
 * session picks up their current values.
 */
#include "placement/ARCameraManager.h"

#include "placement/ArPlacementSupport.h"
#include "platform/Device.h"
#include "platform/ar/ArBridgeSystem.h"
#include "state/ApplicationState.h"

namespace tov {

ar::ArKitConfig ARCameraManager::sessionConfiguration() const {
    ar::ArKitConfig c;
    c.alignment = gravityAndHeading ? ar::ArWorldAlignment::GravityAndHeading : ar::ArWorldAlignment::Gravity;
    c.planeDetection = planeDetection ? ar::ArPlaneDetection::Horizontal : ar::ArPlaneDetection::None;
    c.pointCloudData = getPointCloudData;
    c.lightEstimation = enableLightEstimation;
    c.autoFocus = enableAutoFocus;
    return c;
}

void ARCameraManager::start() {
    // A level without AR, or one run in the editor, starts no session, whatever the switches say.
    if (ApplicationState::NO_AR || Device::isEditor()) return;
    ar::ArBridgeSystem* bridge = placement::arBridge();
    // A session that already runs keeps its present configuration; the fields then take effect
    // only when a caller runs it again with sessionConfiguration.
    if (bridge && !bridge->arKit().isRunning()) bridge->arKit().run(sessionConfiguration(), ar::kArRunPlain);
}

TOV_COMPONENT(ARCameraManager, "the AR session settings of the scene (used to relocalise with a world map)");
void ARCameraManager::describe(ComponentDescription<ARCameraManager>& d) {
    d.field("gravityAndHeading", &ARCameraManager::gravityAndHeading, "align the world with gravity and heading")
        .field("planeDetection", &ARCameraManager::planeDetection, "detect horizontal planes")
        .field("getPointCloudData", &ARCameraManager::getPointCloudData, "deliver feature points")
        .field("enableLightEstimation", &ARCameraManager::enableLightEstimation, "estimate the light")
        .field("enableAutoFocus", &ARCameraManager::enableAutoFocus, "camera autofocus");
}

} // namespace tov
