#pragma once
// A clickable element. A click is a press and a release of the pointer (left mouse button or one
// finger) over the same button; it runs onClick. The state colours tint the Image on the same
// object: normal, highlighted while the mouse hovers, pressed while held, disabled when not
// interactable.

#include "platform/Component.h"
#include "platform/Registry.h"

namespace tov {

class Button : public Component {
public:
    bool interactable = true;                         // false: greyed out, ignores the pointer
    ActionList onClick;                               // run on every click
    Color normalColor{1.f, 1.f, 1.f, 1.f};            // tint at rest
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f}; // tint while the mouse is over it
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};     // tint while held down
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};   // tint when not interactable

    /// Presses the button from code (the bot, tests): runs onClick when it is interactable, enabled
    /// and on an active object, and selects it.
    void click();
    /// The tint the button's state asks for right now.
    Color currentColor() const;
    /// The mouse is over it (set by the event handling).
    bool isHighlighted() const { return highlighted_; }
    /// A pointer pressed it and has not let go yet.
    bool isPressed() const { return pressed_; }
    /// Interactable and enabled on an active object.
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }

    static void describe(ComponentDescription<Button>& d);

private:
    friend class EventSystem;
    bool highlighted_ = false;
    bool pressed_ = false;
};

} // namespace tov
