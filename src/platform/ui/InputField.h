#pragma once
// A one-line text entry (the player's name). A click on it starts editing with the caret at the
// end: typed text goes in at the caret (Input::inputString), Left / Right move the caret by a
// character, Home / End to the start / end, Backspace deletes the character before it and Delete
// the one after it; Return, Escape or a press anywhere else ends the edit and runs onEndEdit with
// the text. The caret blinks while editing. The child label `textComponent` shows the text;
// `placeholder` shows while the text is empty and the field is not being edited; `limitNote`
// shows while editing a text that has reached characterLimit (more typing is refused).

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

namespace tov {

class InputField : public Component {
public:
    std::string text;                     // the current text, UTF-8
    int characterLimit = 0;               // most characters (code points) kept; 0 = no limit
    bool interactable = true;             // false: clicks do not start editing
    Ref<GameObject> placeholder;          // shown while empty and not editing (a greyed hint label)
    Ref<Text> textComponent;              // the label that shows `text`
    Ref<GameObject> limitNote;            // shown while editing at characterLimit (a short note)
    ActionList onValueChanged;            // run with the new text after every change
    ActionList onEndEdit;                 // run with the text when editing ends
    Color caretColor{0.1f, 0.1f, 0.1f, 1.f};  // the blinking caret's colour
    float caretWidth = 2.f;               // caret thickness in canvas units
    float caretBlinkRate = 0.85f;         // blinks per second (0: always on)

    /// Replaces the text (cut to characterLimit; the caret goes to its end); runs onValueChanged
    /// when it changed, never onEndEdit.
    void setText(std::string value);
    /// Replaces the text without running any action.
    void setTextWithoutNotify(std::string value);
    /// Starts editing (as a click does) when interactable and active.
    void activate();
    /// Ends editing and runs onEndEdit (nothing happens when not editing).
    void deactivate();
    /// True while editing.
    bool isFocused() const { return focused_; }
    /// Where the caret is: the number of characters (code points) before it, 0 to the length.
    int caretPosition() const { return caret_; }
    /// Moves the caret (clamped to the text).
    void setCaretPosition(int position);
    /// True when the text is as long as characterLimit allows.
    bool atLimit() const;
    /// True in the frame in which editing ended by a key (Return or Escape): whoever else reads
    /// that key this frame should leave it to the field.
    bool endedByKeyThisFrame() const;
    /// The same for any input field.
    static bool anyEndedByKeyThisFrame();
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
    void insertText(const std::string& typed);
    void changed();
    /// A text wider than the label slides left so that the caret stays in sight (the label should
    /// sit inside a RectMask that clips the rest).
    void scrollToCaret();
    float scroll_ = 0.f;
    bool focused_ = false;
    double focusTime_ = 0.0;
    int caret_ = 0;
    std::uint64_t endedByKeyFrame_ = ~std::uint64_t{0};
    static inline std::uint64_t lastEndedByKeyFrame_ = ~std::uint64_t{0};
};

/// The number of code points of a UTF-8 string.
int utf8Length(const std::string& s);
/// The first `count` code points of a UTF-8 string.
std::string utf8Prefix(const std::string& s, int count);

} // namespace tov
