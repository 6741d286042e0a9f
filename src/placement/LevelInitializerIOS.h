#pragma once
// The ARKit placement: runs the world-tracking session, waits until the world is mapped, lets
// the player tap a detected horizontal plane, fits the level onto it and reports placement done.
// A client of a hosted game relocalises with the host's world map instead, or taps like the host
// when no map came.

#include "placement/ARCameraManager.h"
#include "placement/LevelInitializer.h"
#include "platform/ar/ArKit.h"

#include <memory>

namespace tov {

/// A plane anchor the level can stand on: its scene object and its ARKit anchor.
struct ARPlaneAnchorGameObject {
    Ref<GameObject> gameObject;
    ar::ArPlaneAnchor planeAnchor;
};

class LevelInitializerIOS : public LevelInitializer {
public:
    Ref<GameObject> AR_Root;
    bool relocating = false;
    bool dontUseRelocation = false;
    ARPlaneAnchorGameObject usedAnchor;
    std::unique_ptr<ar::ArPlaneAnchorTracker> anchorManager;
    Ref<ARCameraManager> cameraManager;
    bool worldStatusMapped = false;

    void planeDetectionON(bool reset);
    void planeDetectionOFF(bool reset);
    bool HitTestWithResultType(Vec2 point, int resultTypes);
    void setupLevelForPlaneAnchor();
    void CheckWorldMapStatus(const ar::ArCameraState& camera);

    void setLevelPlaced() override;
    void resetWorldMapping() override;

    void start() override;
    void update() override;
    void onDestroy() override;

    static void describe(ComponentDescription<LevelInitializerIOS>& d);

private:
    void subscribe();
    void unsubscribe();
    void hidePlaneVisuals();
    int frameSubscription_ = 0;
    int trackingSubscription_ = 0;
};

} // namespace tov
