#pragma once
// The settings panel's graphics switch: each press steps the stored quality choice on (auto, low,
// medium, high, then auto again) and shows the new one in the first text label under its object.
// The render system reads the stored choice every frame, so the next frame already uses it.

#include "platform/Component.h"
#include "platform/Registry.h"

namespace tov {

class GraphicsQualitySwitch : public Component {
public:
    void start() override;
    /// The next choice, stored under kGraphicsQualityKey.
    void next();

    static void describe(ComponentDescription<GraphicsQualitySwitch>& d);

private:
    void show();
};

} // namespace tov
