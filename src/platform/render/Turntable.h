#pragma once
// Turns its object steadily about its own up axis: display pieces, props on a stand, the thing a
// preview camera shows.

#include "platform/Component.h"
#include "platform/Registry.h"

namespace tov {

class Turntable : public Component {
public:
    float degreesPerSecond = 30.f;  // positive: clockwise seen from above

    void update() override;

    static void describe(ComponentDescription<Turntable>& d);
};

} // namespace tov
