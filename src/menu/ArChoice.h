#pragma once
// Whether a level is played with augmented reality. AR is offered on Android and on iOS devices
// whose AR framework tracks the world; where it is offered, the player's stored switch ("NO_AR",
// absent: AR on) decides, and elsewhere the levels are always played on screen. The menu applies
// the choice when it starts, and a level started from the command line applies it the same way.

namespace tov {

struct ArChoice {
    /// Placement without AR was asked for on the command line (--no-ar): it holds whatever the
    /// stored switch says.
    static inline bool commandLineNoAr = false;
    /// True when this device offers AR play.
    static bool offered();
    /// Sets ApplicationState::SUPPORTS_AR to offered() and ApplicationState::NO_AR from the
    /// stored switch where AR is offered (true when commandLineNoAr is set), to true elsewhere.
    static void apply();
};

} // namespace tov
