#pragma once
// The accessibility page of the settings and its list of level keys. The choices are stored
// settings (state/Accessibility.h, state/KeyBindings.h): interface text size 100 / 125 / 150 %,
// reduced motion, high contrast, and the key of each level action. A key button of the list
// waits for the next key press and binds it; Escape keeps the old key.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/ui/Text.h"
#include "state/KeyBindings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tov {

class AccessibilityPanel : public Component {
public:
    Ref<GameObject> accessibilityPanel;
    Ref<GameObject> settingsPanel;
    Ref<TextLabel> textSizeCaption;
    Ref<GameObject> reducedMotionOnButton, reducedMotionOffButton;
    Ref<GameObject> highContrastOnButton, highContrastOffButton;
    Ref<GameObject> keyBindingsPanel;
    Ref<GameObject> keyRows;      // holds "Key Row <ACTION>" objects, each with "Key Button/Caption"
    Ref<TextLabel> keyPrompt;     // "press the new key for ..." while waiting

    /// Shows the stored choices on the page's buttons and the bound keys on the list.
    void refresh();
    void nextTextSize();
    void toggleReducedMotion();
    void toggleHighContrast();
    /// Back to the settings.
    void closeAccessibilityPanel();
    void showKeyBindings();
    void closeKeyBindings();
    /// Waits for the next key for the action named `actionName` ("HINT").
    void rebindKey(const std::string& actionName);
    void resetKeys();

    /// True while a key button waits for its key.
    bool capturingKey() const { return capturing_.has_value(); }
    /// True in the frame in which Escape ended a wait (the menu leaves that Escape alone).
    bool tookEscapeThisFrame() const;
    /// What a key button shows for `key` ("W", "Space", an arrow).
    static std::string keyCaption(Key key);

    void start() override;
    void update() override;

    static void describe(ComponentDescription<AccessibilityPanel>& d);

private:
    void click();
    void wait(std::optional<KeyAction> action);
    std::optional<KeyAction> capturing_;
    std::uint64_t escapeFrame_ = ~std::uint64_t{0};
};

} // namespace tov
