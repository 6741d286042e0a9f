#pragma once
// The scaled AR camera. The level keeps its authored size; a second camera renders it from the
// real AR camera's pose with its distance to the level's centre divided by the placement scale,
// so a level placed at scale 0.25 is seen from four times as far and looks a quarter of its size
// on the table. The real AR camera keeps showing the camera image (and the plane visuals).

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"
#include "platform/render/Camera.h"

namespace tov {

class ARCamTransform : public Component {
public:
    float cameraScale = 1.f;
    Ref<Camera> arCamera;
    Ref<Camera> scaledCamera;
    static inline Vec3 scaledObjectOrigin{0.f, 0.f, 0.f};

    /// Culling masks: every layer, none, and every layer but 9 (what only the AR camera draws).
    static constexpr int kAllLayers = -1;
    static constexpr int kNoLayer = 0;
    static constexpr int kAllButLayer9 = -513;

    /// The placed view: the scaled camera draws the level, the AR camera nothing of it.
    void initCam(float scale, Vec3 levelRootCenter);
    /// The detection view: the AR camera draws everything, the scaled camera nothing.
    void resetForDetection();

    /// The scaled camera's local position for an AR camera at `p` (before the rotation is copied).
    static Vec3 scaledPosition(Vec3 p, Vec3 origin, float scale) { return origin + (p - origin) * (1.f / scale); }

    void lateUpdate() override;

    static void describe(ComponentDescription<ARCamTransform>& d);
};

} // namespace tov
