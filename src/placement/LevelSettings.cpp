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

    if (ApplicationState::NO_AR || Device::isEditor()) {
        Log::info("Starting NO AR Initializer!");
        instantiate(LevelBasicsPrefab);
        return;
    }
    // With AR: the platform's placement. Should its template not load (or the level name none),
    // the level is placed on screen rather than waiting for a surface that can never be tapped.
    const bool android = Device::isAndroid();
    const Template& arPlacement = android ? LevelBasicsAndroidPrefab : LevelBasicsIosPrefab;
    const char* component = android ? "LevelInitializerAndroid" : "LevelInitializerIOS";
    if (arPlacement && ComponentRegistry::instance().find(component)) {
        Log::info(android ? "Starting Android Initializer!" : "Starting iOS Initializer!");
        if (instantiate(arPlacement)) return;
    }
    Log::warning("No AR placement on this platform: placing the level without AR");
    ApplicationState::NO_AR = true;
    Log::info("Starting NO AR Initializer!");
    instantiate(LevelBasicsPrefab);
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
