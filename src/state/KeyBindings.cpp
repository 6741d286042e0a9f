/*
 * Maps each action to a key by combining a fixed table of defaults with choices stored by name in
 * Prefs. Lookups read the store each time, so a new binding works at once. bind keeps keys
 * distinct by swapping, and resetting just removes the stored choices.
 */
#include "state/KeyBindings.h"

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "state/ApplicationState.h"

namespace tov {

const std::vector<KeyActionInfo>& KeyBindings::actions() {
    // The name column forms part of the stored key, so renaming an entry loses the player's choice
    // for it. The first entry is also what info falls back to.
    static const std::vector<KeyActionInfo> list = {
        {KeyAction::MOVE_FORWARD, "MOVE_FORWARD", "key_action_move_forward", Key::W},
        {KeyAction::MOVE_BACK, "MOVE_BACK", "key_action_move_back", Key::S},
        {KeyAction::MOVE_LEFT, "MOVE_LEFT", "key_action_move_left", Key::A},
        {KeyAction::MOVE_RIGHT, "MOVE_RIGHT", "key_action_move_right", Key::D},
        {KeyAction::TURN_LEFT, "TURN_LEFT", "key_action_turn_left", Key::LeftArrow},
        {KeyAction::TURN_RIGHT, "TURN_RIGHT", "key_action_turn_right", Key::RightArrow},
        {KeyAction::ZOOM_IN, "ZOOM_IN", "key_action_zoom_in", Key::UpArrow},
        {KeyAction::ZOOM_OUT, "ZOOM_OUT", "key_action_zoom_out", Key::DownArrow},
        {KeyAction::FLY_TO_TARGET, "FLY_TO_TARGET", "key_action_fly_to_target", Key::Space},
        {KeyAction::HINT, "HINT", "key_action_hint", Key::H},
    };
    return list;
}

const KeyActionInfo& KeyBindings::info(KeyAction action) {
    for (const KeyActionInfo& i : actions())
        if (i.action == action) return i;
    return actions().front();
}

std::string KeyBindings::prefsKey(KeyAction action) {
    return ApplicationState::PLAYER_PREFS_KEY_BINDING_PREFIX + info(action).name;
}

Key KeyBindings::keyFromName(const std::string& name) {
    // Starts after None and stops before Count, so neither marker can be returned as a match.
    for (int k = static_cast<int>(Key::None) + 1; k < static_cast<int>(Key::Count); ++k)
        if (name == Input::keyName(static_cast<Key>(k))) return static_cast<Key>(k);
    return Key::None;
}

bool KeyBindings::bindable(Key key) {
    switch (key) {
    case Key::None:
    case Key::Count:
    case Key::Escape:
    case Key::Return:
    case Key::KeypadEnter:
    case Key::Backspace:
    case Key::Tab:
    case Key::LeftShift:
    case Key::RightShift:
    case Key::LeftCtrl:
    case Key::RightCtrl:
    case Key::LeftAlt:
    case Key::RightAlt: return false;
    default: return true;
    }
}

Key KeyBindings::keyFor(KeyAction action) {
    const KeyActionInfo& i = info(action);
    std::string stored = Prefs::getString(prefsKey(action), "");
    if (stored.empty()) return i.defaultKey;
    Key k = keyFromName(stored);
    // An unknown name arrives here as Key::None, which is not bindable, so it takes the default
    // just like a stored Escape.
    return bindable(k) ? k : i.defaultKey;
}

bool KeyBindings::bind(KeyAction action, Key key) {
    if (!bindable(key)) return false;
    // Read before anything is written, as the swap below hands this key to the other action.
    Key before = keyFor(action);
    // Nothing is stored here, so an action still on its default stays without a stored choice.
    if (before == key) return true;
    // keyFor also counts defaults as taken. With all defaults, binding HINT to Space stores H for
    // FLY_TO_TARGET, then Space for HINT.
    for (const KeyActionInfo& other : actions())
        if (other.action != action && keyFor(other.action) == key)
            Prefs::setString(prefsKey(other.action), Input::keyName(before));
    Prefs::setString(prefsKey(action), Input::keyName(key));
    Log::info(std::string("Key for ") + info(action).name + " set to " + Input::keyName(key));
    return true;
}

void KeyBindings::resetToDefaults() {
    // Deleting instead of storing the defaults lets keyFor take them from the table again.
    for (const KeyActionInfo& i : actions()) Prefs::deleteKey(prefsKey(i.action));
}

} // namespace tov
