#pragma once
// Which interface language a device gets: Portuguese or German when the system speaks it,
// English otherwise. Chosen afresh at every menu start, never stored.

#include "platform/Device.h"
#include "state/ApplicationState.h"

namespace tov {

SelectedLanguage gameLanguageFor(SystemLanguage system);

} // namespace tov
