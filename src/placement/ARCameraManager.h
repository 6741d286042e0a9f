#pragma once
// The AR camera manager of the ARKit rig: the scene's session settings. It starts the session with
// them when the level starts with AR, and they are used again when the session is run with a
// received world map.

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/ar/ArKit.h"

namespace tov {

class ARCameraManager : public Component {
public:
    bool gravityAndHeading = false;  // world alignment: gravity (false) or gravity and heading
    bool planeDetection = true;
    bool getPointCloudData = true;
    bool enableLightEstimation = false;
    bool enableAutoFocus = false;

    /// The session configuration these settings describe.
    ar::ArKitConfig sessionConfiguration() const;

    /// Runs the session with these settings (unless the level is played without AR).
    void start() override;

    static void describe(ComponentDescription<ARCameraManager>& d);
};

} // namespace tov
