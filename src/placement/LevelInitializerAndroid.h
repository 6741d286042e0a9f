#pragma once
// The ARCore placement: checks that ARCore is there, watches the session (sleep, permission and
// connection errors, the back key), lets the player tap a detected horizontal plane, fits the
// level onto it and reports placement done. Android never shares a world map.

#include "placement/LevelInitializer.h"
#include "platform/Routine.h"
#include "platform/ar/ArCore.h"
#include "platform/render/Camera.h"

#include <string>

namespace tov {

class LevelInitializerAndroid : public LevelInitializer {
public:
    Ref<GameObject> AR_Root;
    Ref<Camera> FirstPersonCamera;
    bool m_IsQuitting = false;

    Routine CheckCompatibility();
    void _UpdateApplicationLifecycle();
    void _ShowAndroidToastMessage(const std::string& message);
    void _DoQuit();
    void setupLevelForPlane(const ar::TrackableHit& hit);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    static void describe(ComponentDescription<LevelInitializerAndroid>& d);

private:
    void setPlaneFindingMode(ar::PlaneFindingMode mode);
};

/// Keeps a see-through quad on every plane the ARCore session found, on the layer only the real
/// AR camera draws.
class DetectedPlaneVisualizer : public Component {
public:
    void update() override;
    static void describe(ComponentDescription<DetectedPlaneVisualizer>&) {}

private:
    std::vector<std::pair<std::string, Ref<GameObject>>> planes_;
};

} // namespace tov
