#pragma once
// A one-line text entry (the player's name). A click on it starts editing: typed text is appended
// (Input::inputString), Backspace deletes the last character, Return, Escape or a press anywhere
// else ends the edit and runs onEndEdit with the text. A caret blinks at the end of the text while
// editing. The child label `textComponent` shows the text; `placeholder` shows while the text is
// empty and the field is not being edited.

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/ui/Text.h"

#include <string>

namespace tov {

class InputField : public Component {
public:
    std::string text;                     // the current text, UTF-8
    int characterLimit = 0;               // most characters (code points) kept; 0 = no limit
    bool interactable = true;             // false: clicks do not start editing
    Ref<GameObject> placeholder;          // shown while empty and not editing (a greyed hint label)
    Ref<Text> textComponent;              // the label that shows `text`
    ActionList onValueChanged;            // run with the new text after every change
    ActionList onEndEdit;                 // run with the text when editing ends
    Color caretColor{0.1f, 0.1f, 0.1f, 1.f};  // the blinking caret's colour
    float caretWidth = 2.f;               // caret thickness in canvas units
    float caretBlinkRate = 0.85f;         // blinks per second (0: always on)

    /// Replaces the text (cut to characterLimit); runs onValueChanged when it changed, never onEndEdit.
    void setText(std::string value);
    /// Replaces the text without running any action.
    void setTextWithoutNotify(std::string value);
    /// Starts editing (as a click does) when interactable and active.
    void activate();
    /// Ends editing and runs onEndEdit (nothing happens when not editing).
    void deactivate();
    /// True while editing.
    bool isFocused() const { return focused_; }
    /// True while the caret shows (editing and in the visible half of its blink).
    bool caretVisible() const;
    /// Interactable and enabled on an active object.
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }

    /// A hidden field stops editing quietly (no onEndEdit: it may be going away with its scene).
    void onDisable() override;

    /// Applies this frame's typing and editing keys (the interface system calls it while editing).
    void processTyping();
    /// Keeps the label and the placeholder in step with the text (the interface system calls it).
    void syncChildren();

    static void describe(ComponentDescription<InputField>& d);

private:
    friend class EventSystem;
    void appendText(const std::string& typed);
    bool focused_ = false;
    double focusTime_ = 0.0;
};

/// The number of code points of a UTF-8 string.
int utf8Length(const std::string& s);
/// The first `count` code points of a UTF-8 string.
std::string utf8Prefix(const std::string& s, int count);

} // namespace tov
