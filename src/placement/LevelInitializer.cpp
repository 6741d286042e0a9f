/*
 * Runs the start-up the placements share and finishes the one that needs no AR. awake() finds the
 * level root by its tag, start() calls beginPlacement() to hide it, measure it and claim the
 * singleton, and a timed startNoArLevel() then reports to the interface. The AR variants call
 * beginPlacement() from their own start(), so awake() must have run by then.
 */
#include "placement/LevelInitializer.h"

#include "hunt/SessionLink.h"
#include "hunt/UIHandler.h"
#include "placement/Utility.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "state/ApplicationState.h"

#include <stdexcept>

namespace tov {

void LevelInitializer::awake() { levelRootObject = GameObject::findWithTag("LevelRoot"); }

bool LevelInitializer::placesWithoutAr() { return ApplicationState::NO_AR || Device::isEditor(); }

void LevelInitializer::beginPlacement(const char* startedLine, const char* duplicateError) {
    if (fallBackCam) fallBackCam->setActive(false);
    if (levelRootObject) levelRootObject->setActive(false);  // hidden until the countdown shows it
    Log::info(startedLine);
    // The AR variants later fit these bounds to a plane; without a level root they are empty.
    levelRootBounds = levelRootObject ? Utility::GetRenderBounds(*levelRootObject) : Bounds::empty();

    // Throws before the assignment, so the placement that is already live keeps the singleton.
    if (singleton && singleton.get() != this) throw std::runtime_error(duplicateError);
    singleton = this;

    // A hosted game tells the joined players that its level has started.
    if (ApplicationState::mode == ApplicationMode::NETWORK_HOST)
        if (SessionLink* link = SessionLink::local()) link->tellPlayersGameHasStarted();
}

void LevelInitializer::start() {
    beginPlacement("Levelinitializer started!", "LevelInitializer already exists!");
    if (placesWithoutAr()) invoke("startNoArLevel", 0.1f);
}

void LevelInitializer::startNoArLevel() {
    if (fallBackCam) fallBackCam->setActive(true);
    // Only x is read, so the level root is taken to be scaled evenly.
    if (levelRootObject) scale = levelRootObject->transform().localScale().x;
    if (UIHandler* ui = UIHandler::singleton.get()) ui->setupARDone();
    else Log::error("LevelInitializer: there is no interface to report the finished placement to");
}

void LevelInitializer::setLevelPlaced() { levelPlaced = true; }

void LevelInitializer::resetWorldMapping() {}

void LevelInitializer::onDestroy() {
    Log::info("Destroy LevelInitializer!");
    // A duplicate that is destroyed must not clear the reference to the live placement.
    if (singleton.get() == this) singleton.reset();
}

TOV_COMPONENT(LevelInitializer, "places the level without AR and reports when it is done");
void LevelInitializer::describe(ComponentDescription<LevelInitializer>& d) {
    d.field("fallBackCam", &LevelInitializer::fallBackCam, "the on-screen camera used without AR")
        .method("startNoArLevel", &LevelInitializer::startNoArLevel)
        .method("setLevelPlaced", &LevelInitializer::setLevelPlaced)
        .method("resetWorldMapping", &LevelInitializer::resetWorldMapping);
}

} // namespace tov
