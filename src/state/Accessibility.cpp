/*
 * Reads and writes the accessibility choices straight through Prefs, keeping no copy, so a change
 * shows at the next read. Text sizes are checked against kTextScales when stored and again when
 * read, then handed to the interface as a factor. The two switches are plain numbers.
 */
#include "state/Accessibility.h"

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace tov {

namespace {
bool known(int percent) {
    return std::find(std::begin(Accessibility::kTextScales), std::end(Accessibility::kTextScales), percent) !=
           std::end(Accessibility::kTextScales);
}
} // namespace

int Accessibility::textScalePercent() {
    int stored = Prefs::getInt(ApplicationState::PLAYER_PREFS_UI_TEXT_SCALE, 100);
    // A stored 130, for example, is not in the list and reads as 100.
    return known(stored) ? stored : 100;
}

bool Accessibility::setTextScalePercent(int percent) {
    if (!known(percent)) return false;
    Prefs::setInt(ApplicationState::PLAYER_PREFS_UI_TEXT_SCALE, percent);
    Log::info("Interface text size " + std::to_string(percent) + " %");
    // Must follow the write, because applyTextScale reads the size back from Prefs.
    applyTextScale();
    return true;
}

int Accessibility::nextTextScalePercent() {
    const int now = textScalePercent();
    // Relies on ascending order: 100 gives 125, while 150 finds nothing larger and wraps.
    for (int p : kTextScales)
        if (p > now) return p;
    return kTextScales[0];
}

void Accessibility::applyTextScale() { setUiTextScale(static_cast<float>(textScalePercent()) / 100.f); }

// Only a stored 1 means on; other numbers read as off.
bool Accessibility::reducedMotion() { return Prefs::getInt(ApplicationState::PLAYER_PREFS_REDUCED_MOTION, 0) == 1; }
void Accessibility::setReducedMotion(bool on) { Prefs::setInt(ApplicationState::PLAYER_PREFS_REDUCED_MOTION, on ? 1 : 0); }
bool Accessibility::highContrast() { return Prefs::getInt(ApplicationState::PLAYER_PREFS_HIGH_CONTRAST, 0) == 1; }
void Accessibility::setHighContrast(bool on) { Prefs::setInt(ApplicationState::PLAYER_PREFS_HIGH_CONTRAST, on ? 1 : 0); }

} // namespace tov
