/*
 * Runs the settings page for text size, motion and contrast, and the list of level keys. The
 * setting handlers store the new choice and then call refresh, which rereads the stored values, so
 * no second copy of a setting is kept here. The key list adds one piece of state, capturing_:
 * rebindKey sets it through wait, and update then looks for a key press until one is bound or
 * Escape ends the wait. Opening, closing or resetting the list ends a wait too.
 */
#include "menu/AccessibilityPanel.h"

#include "menu/MainMenu.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/UiNavigation.h"
#include "state/Accessibility.h"
#include "state/ApplicationState.h"

namespace tov {

namespace {
// An unset reference is skipped, so a page lacking one of its objects still works.
void show(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}
// Searches direct children and returns the first match. A null parent gives null, so lookups can
// be nested without checks in between.
GameObject* childNamed(GameObject* parent, const std::string& name) {
    if (!parent) return nullptr;
    for (Transform* c : parent->transform().children())
        if (c->gameObject().name == name) return &c->gameObject();
    return nullptr;
}
} // namespace

// Arrow keys are shown as arrow glyphs; other keys take the name the input layer gives them.
std::string AccessibilityPanel::keyCaption(Key key) {
    switch (key) {
    case Key::LeftArrow: return "\u2190";
    case Key::RightArrow: return "\u2192";
    case Key::UpArrow: return "\u2191";
    case Key::DownArrow: return "\u2193";
    default: return Input::keyName(key);
    }
}

// The sound is played by the main menu, so without a menu instance the press is silent.
void AccessibilityPanel::click() {
    if (MainMenu* m = MainMenu::singleton.get()) m->playButtonClick();
}

void AccessibilityPanel::start() { refresh(); }

// The one place that changes capturing_, which keeps the navigation's keyboard hold in step with
// it; nullopt ends the wait and releases the hold. It redraws nothing, so callers follow it with
// refresh.
void AccessibilityPanel::wait(std::optional<KeyAction> action) {
    capturing_ = action;
    // while a key button waits, the arrow keys are keys to bind, not a way around the page
    if (auto* nav = gameObject().getComponent<UiNavigation>()) nav->holdKeyboard(action.has_value());
}

void AccessibilityPanel::refresh() {
    if (textSizeCaption) textSizeCaption->text = std::to_string(Accessibility::textScalePercent()) + " %";
    const bool motion = Accessibility::reducedMotion(), contrast = Accessibility::highContrast();
    show(reducedMotionOnButton, motion);
    show(reducedMotionOffButton, !motion);
    show(highContrastOnButton, contrast);
    show(highContrastOffButton, !contrast);
    for (const KeyActionInfo& a : KeyBindings::actions()) {
        // For the action HINT the path is "Key Row HINT", "Key Button", "Caption". A gap anywhere
        // along it ends in a null label, which is logged while the remaining rows are still
        // filled.
        GameObject* row = childNamed(keyRows.get(), std::string("Key Row ") + a.name);
        GameObject* caption = childNamed(childNamed(row, "Key Button"), "Caption");
        auto* label = caption ? caption->getComponent<TextLabel>() : nullptr;
        if (!label) {
            Log::warning(std::string("AccessibilityPanel: the key list has no row for ") + a.name);
            continue;
        }
        // An empty optional equals no action, so "?" appears just on the row that is waiting.
        label->text = capturing_ == a.action ? "?" : keyCaption(KeyBindings::keyFor(a.action));
    }
    if (keyPrompt) {
        // The action's own localized label is put into the localized prompt; with no wait the
        // prompt is emptied.
        keyPrompt->text = capturing_ ? replacePlaceholder(ApplicationState::getLocalizedString("keys_press_new"),
                                                          ApplicationState::getLocalizedString(
                                                              KeyBindings::info(*capturing_).labelKey))
                                     : "";
    }
}

void AccessibilityPanel::nextTextSize() {
    click();
    // Stored before the refresh, because the caption is read back from the stored value.
    Accessibility::setTextScalePercent(Accessibility::nextTextScalePercent());
    refresh();
}

void AccessibilityPanel::toggleReducedMotion() {
    click();
    Accessibility::setReducedMotion(!Accessibility::reducedMotion());
    refresh();
}

void AccessibilityPanel::toggleHighContrast() {
    click();
    Accessibility::setHighContrast(!Accessibility::highContrast());
    refresh();
}

void AccessibilityPanel::closeAccessibilityPanel() {
    click();
    show(accessibilityPanel, false);
    show(settingsPanel, true);
}

void AccessibilityPanel::showKeyBindings() {
    click();
    wait(std::nullopt);
    show(accessibilityPanel, false);
    show(keyBindingsPanel, true);
    refresh();
}

void AccessibilityPanel::closeKeyBindings() {
    click();
    // A wait left set would outlive the list, and update could still bind a later key press.
    wait(std::nullopt);
    show(keyBindingsPanel, false);
    show(accessibilityPanel, true);
    refresh();
}

// Pressing another key button during a wait moves the wait to that action. An unknown name is
// logged and leaves a running wait as it was.
void AccessibilityPanel::rebindKey(const std::string& actionName) {
    for (const KeyActionInfo& a : KeyBindings::actions()) {
        if (actionName != a.name) continue;
        click();
        wait(a.action);
        refresh();
        return;
    }
    Log::warning("AccessibilityPanel: no level action named '" + actionName + "'");
}

void AccessibilityPanel::resetKeys() {
    click();
    wait(std::nullopt);
    KeyBindings::resetToDefaults();
    refresh();
}

// escapeFrame_ starts at the largest 64-bit value, which a frame count does not reach in practice,
// so this is false until an Escape has ended a wait.
bool AccessibilityPanel::tookEscapeThisFrame() const {
    Engine* e = Engine::current();
    return e && e->frameCount() == escapeFrame_;
}

void AccessibilityPanel::update() {
    if (!capturing_) return;
    // Tested before the key scan, so Escape cancels and keeps the old key. The frame number is
    // noted for tookEscapeThisFrame.
    if (Input::getKeyDown(Key::Escape)) {
        if (Engine* e = Engine::current()) escapeFrame_ = e->frameCount();
        wait(std::nullopt);
        refresh();
        return;
    }
    // None and Count are bounds, not keys. If two bindable keys go down in the same frame, the one
    // earlier in the enum wins; a key that cannot be bound is passed over and the wait goes on.
    for (int k = static_cast<int>(Key::None) + 1; k < static_cast<int>(Key::Count); ++k) {
        Key key = static_cast<Key>(k);
        if (!Input::getKeyDown(key) || !KeyBindings::bindable(key)) continue;
        // Must come before wait(std::nullopt), which empties the optional read here.
        KeyBindings::bind(*capturing_, key);
        wait(std::nullopt);
        click();
        refresh();
        return;
    }
}

TOV_COMPONENT(AccessibilityPanel, "the accessibility page of the settings and its level-key list");
void AccessibilityPanel::describe(ComponentDescription<AccessibilityPanel>& d) {
    d.field("accessibilityPanel", &AccessibilityPanel::accessibilityPanel)
        .field("settingsPanel", &AccessibilityPanel::settingsPanel)
        .field("textSizeCaption", &AccessibilityPanel::textSizeCaption)
        .field("reducedMotionOnButton", &AccessibilityPanel::reducedMotionOnButton)
        .field("reducedMotionOffButton", &AccessibilityPanel::reducedMotionOffButton)
        .field("highContrastOnButton", &AccessibilityPanel::highContrastOnButton)
        .field("highContrastOffButton", &AccessibilityPanel::highContrastOffButton)
        .field("keyBindingsPanel", &AccessibilityPanel::keyBindingsPanel)
        .field("keyRows", &AccessibilityPanel::keyRows)
        .field("keyPrompt", &AccessibilityPanel::keyPrompt)
        .method("refresh", &AccessibilityPanel::refresh)
        .method("nextTextSize", &AccessibilityPanel::nextTextSize)
        .method("toggleReducedMotion", &AccessibilityPanel::toggleReducedMotion)
        .method("toggleHighContrast", &AccessibilityPanel::toggleHighContrast)
        .method("closeAccessibilityPanel", &AccessibilityPanel::closeAccessibilityPanel)
        .method("showKeyBindings", &AccessibilityPanel::showKeyBindings)
        .method("closeKeyBindings", &AccessibilityPanel::closeKeyBindings)
        .method("rebindKey", &AccessibilityPanel::rebindKey)
        .method("resetKeys", &AccessibilityPanel::resetKeys);
}

} // namespace tov
