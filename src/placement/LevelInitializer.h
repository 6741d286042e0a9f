#pragma once
// Puts the level into the world and reports when it is done. This base class is the placement
// without augmented reality: the level stays where the scene put it, the on-screen camera is
// switched on and placement is reported done 0.1 s after start. The AR variants derive from it.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

#include <optional>
#include <string>

namespace tov {

class LevelInitializer : public Component {
public:
    Ref<GameObject> fallBackCam;
    bool worldReady = false;
    bool levelPlaced = false;

    static void describe(ComponentDescription<LevelInitializer>& d);

protected:
    Bounds levelRootBounds;

public:
    static inline Ref<LevelInitializer> singleton;

protected:
    Ref<GameObject> levelRootObject;

public:
    Vec3 levelCenter{0.f};
    Quat levelRotation{0.f, 0.f, 0.f, 0.f};
    float scale = 1.f;
    std::optional<std::string> anchorId;

    /// Marks placement finished (the ARKit variant also stops plane detection).
    virtual void setLevelPlaced();
    /// Restarts AR mapping; nothing without AR.
    virtual void resetWorldMapping();
    /// Finishes placement without AR (a timed call from the start-up).
    void startNoArLevel();

    void awake() override;
    void start() override;
    void onDestroy() override;

protected:
    /// The start-up every variant shares: hide the fallback camera and the level root, log
    /// `startedLine`, take the bounds, enforce the one live placement (`duplicateError`) and tell
    /// the joined players when hosting.
    void beginPlacement(const char* startedLine, const char* duplicateError);
    /// Without AR, or inside the editor.
    static bool placesWithoutAr();
};

} // namespace tov
