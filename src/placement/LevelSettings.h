#pragma once
// The per-level settings on the level root (tag "LevelRoot"). When the level scene starts it
// creates the in-level interface and the one placement component the run needs.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/audio/AudioClip.h"

#include <vector>

namespace tov {

class LevelSettings : public Component {
public:
    std::vector<Ref<GameObject>> targetList;
    int numberOfTargetsToFindPerRound = 5;
    AudioClipRef levelBackgroundMusic;
    Vec3 initialFallbackCameraOffset{0.f, 0.f, 0.f};
    Template LevelBasicsPrefab;
    // Every level uses the same AR set-ups, so they are the defaults rather than per-level data.
    Template LevelBasicsAndroidPrefab{"LevelBasicsAndroid"};
    Template LevelBasicsIosPrefab{"LevelBasicsIos"};
    Template LevelUIPrefab;

    void start() override;

    static void describe(ComponentDescription<LevelSettings>& d);
};

} // namespace tov
