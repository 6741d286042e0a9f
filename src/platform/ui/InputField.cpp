/*
 * Holds the text of a one-line entry, edits it from typed input and keeps its label and
 * placeholder matching. EventSystem owns the decision of who is being edited: activate asks it for
 * the selection, and it calls processTyping each frame and deactivate when the selection moves on.
 * Lengths are counted in code points, not bytes. Listeners are told last, after text and children
 * are up to date.
 */
#include "platform/ui/InputField.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/TextLayout.h"

#include <cmath>

namespace tov {

// Counts each byte that is not a UTF-8 continuation (10xxxxxx), so "né", three bytes long, gives
// 2.
int utf8Length(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string utf8Prefix(const std::string& s, int count) {
    if (count <= 0) return {};
    int seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Cuts where the next code point begins, never inside one: for "née" and 2 this is
            // byte 3, giving "né".
            if (seen == count) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

namespace {
/// Drops the last code point.
void popCodePoint(std::string& s) {
    // Bytes go from the back until a leading byte is removed: for "é" first the continuation, then
    // the lead.
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}
} // namespace

void InputField::setTextWithoutNotify(std::string value) {
    if (characterLimit > 0 && utf8Length(value) > characterLimit) value = utf8Prefix(value, characterLimit);
    text = std::move(value);
    syncChildren();
}

void InputField::setText(std::string value) {
    std::string before = text;
    setTextWithoutNotify(std::move(value));
    // Compared after the limit is applied: with a limit of 3, setting "abcd" over "abc" changes
    // nothing and stays silent.
    if (text != before) onValueChanged.invoke(Value::string(text));
}

void InputField::activate() {
    if (!isInteractable()) return;
    // Going through the selection ends another field's edit first.
    EventSystem::setSelectedGameObject(&gameObject());
}

void InputField::deactivate() {
    if (!focused_) return;
    // Cleared first, so a deactivate called again from an onEndEdit action returns at once and
    // each edit ends with one event.
    focused_ = false;
    if (EventSystem* es = EventSystem::existing(); es && es->focused_.get() == this) es->focused_.reset();
    syncChildren();
    onEndEdit.invoke(Value::string(text));
}

void InputField::onDisable() {
    // Leaving without a word: the object is being hidden or torn down.
    focused_ = false;
    // Uses existing() because current() could create a new event system in the middle of a
    // teardown.
    if (EventSystem* es = EventSystem::existing(); es && es->focused_.get() == this) es->focused_.reset();
}

bool InputField::caretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate <= 0.f) return true;
    Engine* e = Engine::current();
    double now = e ? e->timeAsDouble() : 0.0;
    double period = 1.0 / caretBlinkRate;
    // Visible for the first half of each period, counted from the start of the edit: at 0.85
    // blinks per second, about 0.59 of every 1.18 seconds.
    return std::fmod(now - focusTime_, period) < period * 0.5;
}

void InputField::appendText(const std::string& typed) {
    std::string added;
    // With a limit of 5 and "abc" present, typing "xyz" adds "xy". A text already over the limit
    // makes this negative and nothing is added.
    int room = characterLimit > 0 ? characterLimit - utf8Length(text) : 1 << 30;
    for (char32_t cp : decodeUtf8(typed)) {
        if (cp < 0x20 || cp == 0x7F) continue;  // control characters are keys, not text
        if (room <= 0) break;
        appendUtf8(added, cp);
        --room;
    }
    if (added.empty()) return;
    text += added;
    syncChildren();
    // One event for the whole batch, however many characters arrived.
    onValueChanged.invoke(Value::string(text));
}

void InputField::processTyping() {
    if (!focused_) return;
    if (!Input::inputString().empty()) appendText(Input::inputString());
    // Runs after the typed characters, so Backspace in the same frame removes the newest one.
    if (Input::getKeyDown(Key::Backspace) && !text.empty()) {
        popCodePoint(text);
        syncChildren();
        onValueChanged.invoke(Value::string(text));
    }
    // Asked again because an onValueChanged action above may have ended the edit. Escape keeps the
    // text, just as Return does.
    if (focused_ && (Input::getKeyDown(Key::Return) || Input::getKeyDown(Key::KeypadEnter) ||
                     Input::getKeyDown(Key::Escape)))
        deactivate();
}

// Must follow every change of `text` or focused_. Both children are optional, and each is written
// only when it differs.
void InputField::syncChildren() {
    if (Text* label = textComponent.get(); label && label->text != text) label->text = text;
    if (GameObject* hint = placeholder.get()) {
        bool show = text.empty() && !focused_;
        if (hint->activeSelf() != show) hint->setActive(show);
    }
}

TOV_COMPONENT(InputField, "a one-line text entry: click, type, Return");
void InputField::describe(ComponentDescription<InputField>& d) {
    // The methods registered at the end can be called by name; setText there notifies listeners,
    // as it does from code.
    d.field("text", &InputField::text, "the current text")
        .field("characterLimit", &InputField::characterLimit, "most characters kept; 0 = no limit")
        .field("interactable", &InputField::interactable, "false: clicks do not start editing (true)")
        .field("placeholder", &InputField::placeholder, "object shown while the text is empty and not edited")
        .field("textComponent", &InputField::textComponent, "the Text label that shows the text")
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
