/*
 * Steps the stored quality setting on and writes its name on a label. The value is read back from
 * Prefs each time and not held here, and the change is only stored: nothing here tells the
 * renderer.
 */
#include "platform/render/GraphicsQualitySwitch.h"

#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "platform/render/Quality.h"
#include "platform/ui/Text.h"

namespace tov {

namespace {

GraphicsQuality stored() { return qualityFromInt(Prefs::getInt(kGraphicsQualityKey, 0)); }

const char* caption(GraphicsQuality q) {
    switch (q) {
    case GraphicsQuality::Low: return "Low";
    case GraphicsQuality::Medium: return "Medium";
    case GraphicsQuality::High: return "High";
    case GraphicsQuality::Auto: break;
    }
    return "Auto";
}

} // namespace

void GraphicsQualitySwitch::start() { show(); }

void GraphicsQualitySwitch::next() {
    // Wraps within four values: 3 is followed by 0.
    Prefs::setInt(kGraphicsQualityKey, (static_cast<int>(stored()) + 1) % 4);
    show();
}

void GraphicsQualitySwitch::show() {
    // Without a label the setting still steps on, it just is not shown.
    if (auto* label = gameObject().getComponentInChildren<TextLabel>(true)) label->text = caption(stored());
}

TOV_COMPONENT(GraphicsQualitySwitch, "steps the stored graphics quality on (auto, low, medium, high) and shows it");
void GraphicsQualitySwitch::describe(ComponentDescription<GraphicsQualitySwitch>& d) {
    d.method("next", &GraphicsQualitySwitch::next);
}

} // namespace tov
