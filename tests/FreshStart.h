#pragma once
// The start every headless game test makes: the log kept off stderr, a profile in memory only,
// a 1280 x 720 screen, no input held over from the test before, and the given mode.

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Screen.h"
#include "state/ApplicationState.h"

namespace tov::test {

inline void freshStart(ApplicationMode mode) {
    Log::setStderrEnabled(false);
    Prefs::store().openInMemory();
    Screen::setSize(1280, 720);
    Input::reset();
    ApplicationState::mode = mode;
}

} // namespace tov::test
