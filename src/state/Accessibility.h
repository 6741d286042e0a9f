#pragma once
// The accessibility choices of the settings panel, read from and written to the stored settings
// (keys in ApplicationState): interface text size, reduced motion, high contrast. The level keys
// are in state/KeyBindings.h.

namespace tov {

class Accessibility {
public:
    Accessibility() = delete;

    /// The text sizes the settings offer, in percent, smallest first.
    static constexpr int kTextScales[] = {100, 125, 150};

    /// The stored text size: 100, 125 or 150 (anything else stored reads as 100).
    static int textScalePercent();
    /// Stores a text size (one of kTextScales; others are refused) and makes the interface use it.
    static bool setTextScalePercent(int percent);
    /// The next size after the stored one, back to 100 after 150.
    static int nextTextScalePercent();
    /// Makes the interface draw its texts at the stored size (run start and menu start).
    static void applyTextScale();

    /// No camera flights, bounces or pulses (stored 1).
    static bool reducedMotion();
    static void setReducedMotion(bool on);
    /// Outlined hint ring and find feedback (stored 1).
    static bool highContrast();
    static void setHighContrast(bool on);
};

} // namespace tov
