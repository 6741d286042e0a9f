#pragma once
// Game controllers (SDL's game-controller layer: every pad seen with the standard layout of A B X Y,
// two sticks, two triggers, shoulders and a cross), as one snapshot per frame like the keyboard.
//
// Events come the same two ways as the rest of the input: the window pumps SDL's controller events
// into Input::processEvent, which hands them here (a pad plugged in is opened on its "added" event;
// SDL sends one for every pad already there when the controller subsystem starts), and tests or the
// player bot push scripted ones. Nothing changes the visible state until Input::beginFrame. A button
// changes at most once per frame, as the keyboard's keys do: a press and a release in one frame are
// seen as "down" in that frame and "up" in the next.
//
// Several pads count as one: a button is held while it is held on any of them, and a stick reads
// the pad that moved it last. Stick values are in -1..1 with y positive UP (pushed away from the
// player), a dead zone of kDeadZone around the centre (read as 0; the rest is rescaled so that the
// value grows from 0 at the edge of the dead zone); triggers are 0..1.

#include "platform/Math.h"

union SDL_Event;

namespace tov {

enum class PadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

class Gamepad {
public:
    static constexpr float kDeadZone = 0.2f;

    // --- feeding (Input forwards to these) ---
    /// Queues an SDL controller event; other events are ignored. Opens pads as they are added.
    static void processEvent(const SDL_Event& event);
    /// Applies the queued changes to a new frame.
    static void beginFrame();
    /// Forgets every pad state and queued change (scripted pads included; open SDL pads stay open).
    static void reset();
    /// Closes every SDL pad opened here and forgets it (the window calls it before it shuts SDL's
    /// controller layer down).
    static void closeDevices();

    // --- reading ---
    /// True while at least one pad is plugged in (or a scripted one is connected).
    static bool connected();
    static bool getButton(PadButton button);
    static bool getButtonDown(PadButton button);
    static bool getButtonUp(PadButton button);
    /// Stick or trigger value after the dead zone (see the top).
    static float getAxis(PadAxis axis);
    /// The left or right stick as a 2-vector (x right, y up).
    static Vec2 leftStick();
    static Vec2 rightStick();
    /// Short name: "A", "B", "Back", "DPadUp", ...
    static const char* buttonName(PadButton button);

    // --- scripted pad (tests, the player bot) ---
    static void simulateConnected(bool on);
    static void simulateButton(PadButton button, bool down);
    /// `value` in -1..1 (triggers 0..1), y positive up, before the dead zone.
    static void simulateAxis(PadAxis axis, float value);
};

} // namespace tov
