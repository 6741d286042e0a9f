/*
 * Gates a button's click and tint on isInteractable(), so a disabled button runs no actions and
 * shows its disabled colour.
 */
#include "platform/ui/Button.h"

#include "platform/GameObject.h"
#include "platform/ui/EventSystem.h"

namespace tov {

void Button::click() {
    if (!isInteractable()) return;
    // Selection comes before the actions, so an action that selects another object has the last
    // word.
    EventSystem::setSelectedGameObject(&gameObject());
    onClick.invoke();
}

Color Button::currentColor() const {
    // The order of the tests is the precedence: a button both pressed and highlighted gets
    // pressedColor.
    if (!isInteractable()) return disabledColor;
    if (pressed_) return pressedColor;
    if (highlighted_) return highlightedColor;
    return normalColor;
}

TOV_COMPONENT(Button, "a clickable element: press and release over it runs onClick");
void Button::describe(ComponentDescription<Button>& d) {
    d.field("interactable", &Button::interactable, "false: greyed out and ignores the pointer (true)")
        .field("onClick", &Button::onClick, "actions run on every click")
        .field("normalColor", &Button::normalColor, "tint of the Image at rest (white)")
        .field("highlightedColor", &Button::highlightedColor, "tint while the mouse is over it")
        .field("pressedColor", &Button::pressedColor, "tint while held down")
        .field("disabledColor", &Button::disabledColor, "tint when not interactable")
        .method("click", &Button::click);
}

} // namespace tov
