/*
 * Keeps a one-line UTF-8 text and its caret, and applies typed characters and editing keys to
 * them. Caret positions count code points, so each edit turns them into byte offsets before
 * touching the string. Edits made by typing end in changed(), which first brings the label, hint,
 * limit note and scroll up to date and then runs onValueChanged. Editing starts through the
 * EventSystem's selection, and processTyping() does nothing until focused_ is set. It ends through
 * deactivate(), which reports the text, or through onDisable(), which stays silent.
 */
#include "platform/ui/InputField.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace tov {

// Counts the bytes that are not continuation bytes (10xxxxxx), so each code point counts once: "é"
// is the two bytes C3 A9 and gives 1.
int utf8Length(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts just before the lead byte of code point number count + 1, so a character is never split.
// For "aéb" (61 C3 A9 62) and count 2 the cut falls at byte 3, leaving "aé". A count of zero or
// less gives an empty string, one past the end the whole string.
std::string utf8Prefix(const std::string& s, int count) {
    if (count <= 0) return {};
    int seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == count) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

namespace {
/// The byte offset of the code point at `index` (the end for index >= the length).
size_t byteOffset(const std::string& s, int index) { return utf8Prefix(s, index).size(); }
} // namespace

// The limit is applied before the text is stored, so the caret and the children only ever see the
// cut text.
void InputField::setTextWithoutNotify(std::string value) {
    if (characterLimit > 0 && utf8Length(value) > characterLimit) value = utf8Prefix(value, characterLimit);
    text = std::move(value);
    caret_ = utf8Length(text);  // a text set from outside is edited on from its end
    syncChildren();
}

// Restarting focusTime_ also restarts the blink, since caretVisible() measures its phase from
// there.
void InputField::setCaretPosition(int position) {
    caret_ = std::clamp(position, 0, utf8Length(text));
    if (Engine* e = Engine::current()) focusTime_ = e->timeAsDouble();  // the caret shows at once where it went
}

bool InputField::atLimit() const { return characterLimit > 0 && utf8Length(text) >= characterLimit; }

// processTyping() stores the number of the frame about to begin: with frameCount() at 41 it stores
// 42, and this holds while the count is 42. The initial value, the largest 64-bit number, stands
// for "not yet".
bool InputField::endedByKeyThisFrame() const {
    Engine* e = Engine::current();
    return e && e->frameCount() == endedByKeyFrame_;
}

bool InputField::anyEndedByKeyThisFrame() {
    Engine* e = Engine::current();
    return e && e->frameCount() == lastEndedByKeyFrame_;
}

void InputField::changed() {
    syncChildren();
    onValueChanged.invoke(Value::string(text));
}

// Compares the texts after the cut to characterLimit: with a limit of 3 and "abc" shown, setting
// "abcd" changes nothing and runs no action.
void InputField::setText(std::string value) {
    std::string before = text;
    setTextWithoutNotify(std::move(value));
    if (text != before) onValueChanged.invoke(Value::string(text));
}

// Goes through the selection rather than setting focused_ here, so that another field being edited
// ends its edit first.
void InputField::activate() {
    if (!isInteractable()) return;
    EventSystem::setSelectedGameObject(&gameObject());
}

// The focus is cleared before onEndEdit runs, so an action that calls deactivate() again returns
// at once and the children already show the idle state.
void InputField::deactivate() {
    if (!focused_) return;
    focused_ = false;
    if (EventSystem* es = EventSystem::existing(); es && es->focused_.get() == this) es->focused_.reset();
    syncChildren();
    onEndEdit.invoke(Value::string(text));
}

void InputField::onDisable() {
    // Leaving without a word: the object is being hidden or torn down.
    focused_ = false;
    // Uses existing(), not current(), so that tearing down a scene does not make a new event
    // system.
    if (EventSystem* es = EventSystem::existing(); es && es->focused_.get() == this) es->focused_.reset();
}

// The caret shows in the first half of each period: at 0.85 blinks per second the period is about
// 1.18 s, with the caret visible for the first 0.59 s. The rate is tested first, which also keeps
// zero out of the division.
bool InputField::caretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate <= 0.f) return true;
    Engine* e = Engine::current();
    double now = e ? e->timeAsDouble() : 0.0;
    double period = 1.0 / caretBlinkRate;
    return std::fmod(now - focusTime_, period) < period * 0.5;
}

void InputField::insertText(const std::string& typed) {
    std::string added;
    int count = 0;
    // With a limit of 5 and 3 characters present, room is 2 and typing "xyz" adds "xy". A text
    // already over the limit gives a negative room and takes nothing.
    int room = characterLimit > 0 ? characterLimit - utf8Length(text) : 1 << 30;
    for (char32_t cp : decodeUtf8(typed)) {
        if (cp < 0x20 || cp == 0x7F) continue;  // control characters are keys, not text
        if (room <= 0) break;
        appendUtf8(added, cp);
        --room;
        ++count;
    }
    if (added.empty()) return;
    text.insert(byteOffset(text, caret_), added);
    caret_ += count;
    changed();
}

void InputField::processTyping() {
    if (!focused_) return;
    // Typed text goes in before the keys are handled, so a Backspace in the same frame deletes the
    // last character just typed.
    if (!Input::inputString().empty()) insertText(Input::inputString());
    const int length = utf8Length(text);
    if (Input::getKeyDown(Key::Backspace) && caret_ > 0) {
        // Both ends are looked up as byte offsets because one character may take several bytes.
        size_t from = byteOffset(text, caret_ - 1), to = byteOffset(text, caret_);
        text.erase(from, to - from);
        --caret_;
        changed();
    }
    if (Input::getKeyDown(Key::Delete) && caret_ < length) {
        size_t from = byteOffset(text, caret_), to = byteOffset(text, caret_ + 1);
        text.erase(from, to - from);
        changed();
    }
    if (Input::getKeyDown(Key::LeftArrow)) setCaretPosition(caret_ - 1);
    if (Input::getKeyDown(Key::RightArrow)) setCaretPosition(caret_ + 1);
    if (Input::getKeyDown(Key::Home)) setCaretPosition(0);
    if (Input::getKeyDown(Key::End)) setCaretPosition(utf8Length(text));
    // focused_ is tested again because an action run by changed() may have ended the edit already;
    // the key then must not count as ending it.
    if (focused_ && (Input::getKeyDown(Key::Return) || Input::getKeyDown(Key::KeypadEnter) ||
                     Input::getKeyDown(Key::Escape))) {
        // typing runs in the frame-start phase, before the engine counts the new frame
        if (Engine* e = Engine::current()) endedByKeyFrame_ = lastEndedByKeyFrame_ = e->frameCount() + 1;
        deactivate();
    }
}

void InputField::syncChildren() {
    // The children are written only where they differ, so calling this every frame leaves
    // unchanged objects alone.
    if (Text* label = textComponent.get(); label && label->text != text) label->text = text;
    if (GameObject* hint = placeholder.get()) {
        bool show = text.empty() && !focused_;
        if (hint->activeSelf() != show) hint->setActive(show);
    }
    scrollToCaret();
    if (GameObject* note = limitNote.get()) {
        bool show = focused_ && atLimit();
        if (note->activeSelf() != show) note->setActive(show);
    }
}

// Worked example: box 100, text 150 wide, caret at its end. From scroll 0 the caret lies beyond
// 98, so scroll becomes 52, leaving 2 units for the caret at the right edge. Home then puts the
// caret at 0, left of the view, and scroll returns to 0. In between, the old scroll is kept, so
// the text moves only when the caret would leave the box.
void InputField::scrollToCaret() {
    Text* label = textComponent.get();
    if (!label) return;
    Transform& t = label->gameObject().transform();
    float scroll = 0.f;
    const float box = uiRectInCanvas(label->gameObject()).width;
    const float size = label->shownFontSize();
    const float total = measureText(text, size, label->fontStyle, 0.f, false).width;
    if (focused_ && total > box && box > 0.f) {
        const float caretX = measureText(utf8Prefix(text, caret_), size, label->fontStyle, 0.f, false).width;
        scroll = scroll_;
        if (caretX - scroll > box - 2.f) scroll = caretX - box + 2.f;
        if (caretX - scroll < 0.f) scroll = caretX;
        scroll = std::clamp(scroll, 0.f, total - box + 2.f);
    } else if (total > box && box > 0.f) {
        scroll = 0.f;  // not editing: the start of the name
    }
    scroll_ = scroll;
    // The label's local x belongs to the scroll and is overwritten here; y and z are kept.
    Vec3 p = t.localPosition();
    if (p.x != -scroll) t.setLocalPosition({-scroll, p.y, p.z});
}

TOV_COMPONENT(InputField, "a one-line text entry: click, type, Return");
void InputField::describe(ComponentDescription<InputField>& d) {
    d.field("text", &InputField::text, "the current text")
        .field("characterLimit", &InputField::characterLimit, "most characters kept; 0 = no limit")
        .field("interactable", &InputField::interactable, "false: clicks do not start editing (true)")
        .field("placeholder", &InputField::placeholder, "object shown while the text is empty and not edited")
        .field("textComponent", &InputField::textComponent, "the Text label that shows the text")
        .field("limitNote", &InputField::limitNote, "object shown while editing a text at characterLimit")
        .field("onValueChanged", &InputField::onValueChanged, "actions run with the text after every change")
        .field("onEndEdit", &InputField::onEndEdit, "actions run with the text when editing ends")
        .field("caretColor", &InputField::caretColor, "colour of the blinking caret")
        .field("caretWidth", &InputField::caretWidth, "caret thickness in canvas units (2)")
        .field("caretBlinkRate", &InputField::caretBlinkRate, "caret blinks per second (0.85; 0 = steady)")
        .method("setText", &InputField::setText)
        .method("activate", &InputField::activate)
        .method("deactivate", &InputField::deactivate);
}

} // namespace tov
