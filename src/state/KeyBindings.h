#pragma once
// The level keys the player can change in the settings: each action has a default key and a
// stored choice under "KEY_BINDING_" + the action's name (the key's name, Input::keyName). The
// menu's key list writes them, the level reads them; Escape (back) is never one of them.

#include "platform/Input.h"

#include <string>
#include <vector>

namespace tov {

enum class KeyAction {
    MOVE_FORWARD, MOVE_BACK, MOVE_LEFT, MOVE_RIGHT,
    TURN_LEFT, TURN_RIGHT, ZOOM_IN, ZOOM_OUT,
    FLY_TO_TARGET, HINT,
};

struct KeyActionInfo {
    KeyAction action;
    const char* name;        // "MOVE_FORWARD": the stored key is "KEY_BINDING_MOVE_FORWARD"
    const char* labelKey;    // the interface text of the action ("key_action_move_forward")
    Key defaultKey;
};

class KeyBindings {
public:
    KeyBindings() = delete;

    /// Every remappable action in the order the settings list shows them.
    static const std::vector<KeyActionInfo>& actions();
    static const KeyActionInfo& info(KeyAction action);
    /// The stored-settings key of an action ("KEY_BINDING_HINT").
    static std::string prefsKey(KeyAction action);
    /// The key bound to `action`: the stored one, or the default when none (or an unknown name)
    /// is stored.
    static Key keyFor(KeyAction action);
    /// True while the key bound to `action` is held / in the frame it went down.
    static bool held(KeyAction action) { return Input::getKey(keyFor(action)); }
    static bool pressed(KeyAction action) { return Input::getKeyDown(keyFor(action)); }
    /// Binds `key` to `action`. A key already bound to another action swaps over to the key this
    /// action had, so no key ever does two things. Answers false (and stores nothing) for keys that
    /// cannot be bound: None, Escape and the text-editing and modifier keys.
    static bool bind(KeyAction action, Key key);
    /// Forgets every stored choice: the defaults again.
    static void resetToDefaults();
    /// Keys that cannot be bound (see bind).
    static bool bindable(Key key);
    /// Our key for its name ("Space"), Key::None for an unknown name.
    static Key keyFromName(const std::string& name);
};

} // namespace tov
