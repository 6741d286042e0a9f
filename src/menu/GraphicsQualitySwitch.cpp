/*
 * Steps a stored quality setting through four values and shows the current one as localized text.
 * The preference is the only state: next() writes it and show() reads it back, so the label
 * follows what was stored.
 */
#include "menu/GraphicsQualitySwitch.h"

#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "platform/render/Quality.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"

namespace tov {

namespace {

GraphicsQuality stored() { return qualityFromInt(Prefs::getInt(kGraphicsQualityKey, 0)); }

/// The button's caption for `q` in the current language.
std::string caption(GraphicsQuality q) {
    switch (q) {
    case GraphicsQuality::Low: return ApplicationState::getLocalizedString("quality_low");
    case GraphicsQuality::Medium: return ApplicationState::getLocalizedString("quality_medium");
    case GraphicsQuality::High: return ApplicationState::getLocalizedString("quality_high");
    // Auto leaves the switch and shares the return below it, which also covers a value outside the
    // enumerators.
    case GraphicsQuality::Auto: break;
    }
    return ApplicationState::getLocalizedString("quality_auto");
}

} // namespace

void GraphicsQualitySwitch::start() { show(); }

void GraphicsQualitySwitch::next() {
    // The modulo wraps the choice: a stored 3 becomes (3 + 1) % 4 = 0, which is also what an
    // absent key reads as.
    Prefs::setInt(kGraphicsQualityKey, (static_cast<int>(stored()) + 1) % 4);
    show();
}

void GraphicsQualitySwitch::show() {
    if (auto* label = gameObject().getComponentInChildren<TextLabel>(true)) label->text = caption(stored());
}

TOV_COMPONENT(GraphicsQualitySwitch, "steps the stored graphics quality on (auto, low, medium, high) and shows it");
void GraphicsQualitySwitch::describe(ComponentDescription<GraphicsQualitySwitch>& d) {
    d.method("next", &GraphicsQualitySwitch::next);
}

} // namespace tov
