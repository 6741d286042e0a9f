#pragma once
// Keyboard, mouse, touches and typed text, as one snapshot per frame.
//
// Events arrive from two sources into one queue: the window hands over every SDL event it pumps
// (processEvent), and tests or the player bot push scripted ones (the simulate* calls). Nothing
// changes the visible state until beginFrame(), which the input system (InputSystem, below) runs
// in the engine's frame-start phase: it applies the queue in arrival order to the new frame.
//
// A button, key or finger changes at most once per frame: an event that would change one that
// already went down (or up, or ended) this frame waits in the queue for the next beginFrame,
// together with everything queued after it. A press and a release that arrive in the same frame
// therefore report "down" in one frame and "up" in the next, and no click is lost. Likewise a
// pointer move after a mouse button changed this frame, or a finger's move right after it came
// down, waits: a press is seen at the place where it happened. Typed text and
// the editing keys (Backspace, Delete, Return, Escape, Tab, the caret keys Left, Right, Home and
// End) keep their order the same way: text
// that follows an editing key pressed this frame (or such a key that follows text typed this
// frame) waits for the next frame.
//
// Positions are in pixels from the bottom-left corner of the screen (y up); the mouse's are whole
// pixel indices (the top row is Screen::height() - 1). SDL's mouse events made up from fingers are
// dropped: fingers arrive as touches. Game controllers are read through Gamepad
// (platform/input/Gamepad.h); their SDL events come through processEvent too, and beginFrame and
// reset cover them.

#include "platform/Math.h"
#include "platform/System.h"

#include <string>

union SDL_Event;

namespace tov {

enum class Key {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    Space, Return, KeypadEnter, Escape, Backspace, Delete, Tab,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Home, End, PageUp, PageDown,
    Plus, Minus, Equals, KeypadPlus, KeypadMinus,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen this frame.
struct Touch {
    int fingerId = 0;            // stable while the finger stays down
    Vec2 position{0.f};          // pixels from the bottom left
    Vec2 deltaPosition{0.f};     // pixels moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // --- feeding ---
    /// Queues one SDL event (the window calls it for every event it pumps); applied at beginFrame.
    static void processEvent(const SDL_Event& event);
    /// Applies the queued events to a new frame (InputSystem's frame start; see the top).
    static void beginFrame();
    /// Forgets every held key, button, touch and queued event (tests).
    static void reset();

    // --- keyboard ---
    /// True while the key is held.
    static bool getKey(Key key);
    /// True in the one frame in which the key went down.
    static bool getKeyDown(Key key);
    /// True in the one frame in which the key went up.
    static bool getKeyUp(Key key);
    /// Our key for an SDL keycode (SDL_Keycode value); Key::None for keys the game ignores.
    static Key keyFromSdl(int sdlKeycode);
    /// Short name of a key, e.g. "A", "Return", "F5".
    static const char* keyName(Key key);
    /// Text typed this frame, UTF-8 (empty most frames).
    static const std::string& inputString();

    // --- mouse ---
    /// Pointer position in pixels from the bottom left, z = 0.
    static Vec3 mousePosition();
    /// True while the button is held (0 left, 1 right, 2 middle).
    static bool getMouseButton(int button);
    /// True in the frame the button went down.
    static bool getMouseButtonDown(int button);
    /// True in the frame the button went up.
    static bool getMouseButtonUp(int button);
    /// Wheel movement this frame in notches; y > 0 turned away from the player.
    static Vec2 mouseScrollDelta();
    /// True when a mouse is there: always on the desktop, on a simulated phone once one moved.
    static bool mousePresent();

    // --- touches ---
    /// Fingers reported this frame (those that lifted this frame included).
    static int touchCount();
    /// The index-th finger of this frame (0 <= index < touchCount(); a blank touch otherwise).
    static Touch getTouch(int index);

    // --- scripted input (tests, the player bot); same queue as SDL events ---
    /// Moves the pointer to `screen` (pixels from the bottom left).
    static void simulateMouseMove(Vec2 screen);
    /// Presses (down = true) or releases a mouse button at the current pointer position.
    static void simulateMouseButton(int button, bool down);
    /// Turns the wheel by `delta` notches (y > 0 away from the player).
    static void simulateScroll(Vec2 delta);
    /// Presses or releases a key.
    static void simulateKey(Key key, bool down);
    /// Types UTF-8 text.
    static void simulateText(std::string text);
    /// A finger event: Began puts a finger down, Moved moves it, Ended / Canceled lifts it.
    static void simulateTouch(int fingerId, TouchPhase phase, Vec2 position);
};

/// Input as a system of the engine: in the frame-start phase, before anything else that reads
/// input (add it before the interface), the queued events become this frame's state.
class InputSystem : public System {
public:
    using System::System;
    void frameStart() override { Input::beginFrame(); }
};

} // namespace tov
