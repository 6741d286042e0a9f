#include "menu/ArChoice.h"

#include "platform/Device.h"
#include "platform/Prefs.h"
#include "state/ApplicationState.h"

namespace tov {

namespace {
/// Whether the device's AR framework can track the world: the simulated iPhone's world-tracking
/// session always can.
bool worldTrackingSupported() { return Device::isIos(); }
} // namespace

bool ArChoice::offered() { return (Device::isAndroid() || worldTrackingSupported()) && Device::isMobile(); }

void ArChoice::apply() {
    ApplicationState::SUPPORTS_AR = offered();
    ApplicationState::NO_AR = ApplicationState::SUPPORTS_AR
                                  ? commandLineNoAr || Prefs::getInt(ApplicationState::PLAYER_PREFS_NO_AR, -1) == 1
                                  : true;
}

} // namespace tov
