#include "placement/LevelSettings.h"

#include "platform/Device.h"
#include "platform/Log.h"
#include "state/ApplicationState.h"

namespace tov {

void LevelSettings::start() {
    // The host's chosen count replaces the level's own before anything copies it.
    if (ApplicationState::mode == ApplicationMode::NETWORK_HOST)
        numberOfTargetsToFindPerRound = ApplicationState::multiplayerTargetsToSearch;

    // The interface first: the placement paths call into it.
    instantiate(LevelUIPrefab);

    const Template* placement = nullptr;
    if (ApplicationState::NO_AR || Device::isEditor()) {
        placement = &LevelBasicsPrefab;
        Log::info("Starting NO AR Initializer!");
    } else if (Device::isAndroid()) {
        placement = &LevelBasicsAndroidPrefab;
        Log::info("Starting Android Initializer!");
    } else {
        placement = &LevelBasicsIosPrefab;
        Log::info("Starting iOS Initializer!");
    }
    instantiate(*placement);
}

TOV_COMPONENT(LevelSettings, "per-level settings on the level root; creates the interface and the placement");
void LevelSettings::describe(ComponentDescription<LevelSettings>& d) {
    d.field("targetList", &LevelSettings::targetList, "the level's hunt targets, in a fixed order")
        .field("numberOfTargetsToFindPerRound", &LevelSettings::numberOfTargetsToFindPerRound, "targets per round (5)")
        .field("levelBackgroundMusic", &LevelSettings::levelBackgroundMusic, "the level's music")
        .field("initialFallbackCameraOffset", &LevelSettings::initialFallbackCameraOffset,
               "added to the on-screen camera's start at root + (0, 20, 20)")
        .field("LevelBasicsPrefab", &LevelSettings::LevelBasicsPrefab, "set-up without AR")
        .field("LevelBasicsAndroidPrefab", &LevelSettings::LevelBasicsAndroidPrefab, "ARCore set-up")
        .field("LevelBasicsIosPrefab", &LevelSettings::LevelBasicsIosPrefab, "ARKit set-up")
        .field("LevelUIPrefab", &LevelSettings::LevelUIPrefab, "the in-level interface");
}

} // namespace tov
