#pragma once
// Moving between a screen's buttons without a pointer. The gamepad's cross or left stick (and,
// with `keyboard`, the arrow keys) pick the nearest pressable button or input field in that
// direction; A (or Return) presses it; B runs onBack. The picked element gets a frame drawn over
// everything (the sliced picture `frameSprite`). The first such input only shows the frame (on the
// element nearest the screen's centre when nothing is picked yet); a mouse press or a touch hides
// it again. Only what lies above the topmost full-screen layer that catches the pointer counts: a
// question's buttons, not those dimmed behind it.
//
// Put one on the root canvas object of a screen that wants it (the main menu). It reads the input in its
// update, after the frame's pointer handling; the interface system draws the frame.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tov {

class UiNavigation : public Component {
public:
    enum class Direction { Up, Down, Left, Right };

    bool keyboard = true;                   // the arrow keys and Return navigate too
    ActionList onBack;                      // the pad's B button
    std::string frameSprite = "focus_frame";
    float frameMargin = 10.f;               // how far the frame stands out around the element, canvas units
    float repeatDelay = 0.3f;               // a stick held over: the next step after this many seconds

    /// The navigation on a root canvas of the current engine's screen (the first active one), or nullptr.
    static UiNavigation* current();

    /// The element picked now (nullptr when none or when it is no longer pressable).
    GameObject* focused() const;
    /// True while the frame shows (after navigation input, until a pointer press).
    bool frameShown() const { return shown_ && focused(); }
    /// Picks an element and shows the frame.
    void focus(GameObject* element);
    /// One step in `direction` (shows the frame; the first step only shows it). Answers whether the
    /// frame is on an element afterwards.
    bool move(Direction direction);
    /// Presses the picked element (a button's click; an input field starts editing).
    void submit();
    /// The pressable elements above the topmost full-screen layer, in drawing order.
    static std::vector<GameObject*> candidates();
    /// Stops reading the keyboard (a key list waiting for a key); reading resumes one frame after
    /// it is switched back on, so the key that ended the wait does not navigate as well.
    void holdKeyboard(bool hold);

    void update() override;

    static void describe(ComponentDescription<UiNavigation>& d);

private:
    bool keyboardActive() const;
    Ref<GameObject> focused_;
    bool shown_ = false;
    bool stickHeld_ = false;
    Direction stickDirection_ = Direction::Up;
    double nextRepeat_ = 0.0;
    bool keyboardHeld_ = false;
    std::uint64_t keyboardFrom_ = 0;
};

} // namespace tov
