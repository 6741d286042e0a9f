#pragma once
// Who the pointer is over, who is pressed, which element is selected and which input field is
// being edited. One EventSystem object exists per running game: it is made on demand (named
// "EventSystem", kept across scene loads) the first time the interface needs it. The interface
// system drives it once per frame right after the input (see UiSystem.h).
//
// Pointers: the mouse (its left button presses) and every finger. A press goes to the nearest
// Button or InputField at or above the topmost element under the pointer; the element hit first
// blocks everything below it, even when it is not clickable itself.

#include "platform/Component.h"
#include "platform/Math.h"

#include <map>
#include <vector>

namespace tov {

class Button;
class InputField;

class EventSystem : public Component {
public:
    /// The event system of the running engine, made when there is none yet.
    static EventSystem& current();
    /// The event system if one exists, else nullptr (never makes one).
    static EventSystem* existing();

    /// True when the mouse is over an active interface element that catches the pointer
    /// (raycastTarget), whatever its tag.
    static bool isPointerOverGameObject();
    /// The same for the finger `fingerId` of this frame's touches (false when that finger is not down).
    static bool isPointerOverGameObject(int fingerId);
    /// The Button or InputField last pressed (nullptr after a press on nothing selectable).
    static GameObject* currentSelectedGameObject();
    /// Selects an object (nullptr clears); selecting an input field starts editing it, selecting
    /// away from the field being edited ends its edit.
    static void setSelectedGameObject(GameObject* object);
    /// Every active element that catches the pointer at `screenPos` (pixels from the bottom left),
    /// topmost first.
    static std::vector<GameObject*> raycastAll(Vec2 screenPos);
    /// True when the object carries a drawn interface component (Image, RawImage, Text, RichText).
    static bool hasCanvasRenderer(const GameObject& object);
    /// The input field being edited, or nullptr.
    static InputField* focusedInputField();

    /// One frame of pointer handling: hover, press, release and click, then typing into the field
    /// being edited (the interface system calls it after Input::beginFrame).
    void processFrame();

private:
    friend class InputField;
    struct Pointer {
        Ref<GameObject> pressed;  // the Button / InputField pressed, or empty
    };
    /// A pointer went down: the handler under it is pressed and selected (or the selection cleared).
    void press(int pointerId, Vec2 screenPos);
    /// A pointer went up: a click when it is still over the pressed button (never when canceled).
    void release(int pointerId, Vec2 screenPos, bool canceled);
    /// Marks the button under the mouse as highlighted.
    void updateHover();
    /// Changes the selection, ending or starting an input field's edit.
    void select(GameObject* object);
    /// Starts editing `field` (ending another field's edit first).
    void focusField(InputField* field);

    std::map<int, Pointer> pointers_;  // -1 the mouse, else finger ids
    Ref<GameObject> selected_;
    Ref<GameObject> hovered_;
    Ref<InputField> focused_;
};

/// The Button or InputField that handles a pointer on `hit`: the nearest one on it or above it;
/// nullptr when there is none.
GameObject* uiPointerHandler(GameObject* hit);

} // namespace tov
