#pragma once
// Chasing lights: of the lights on and under this object exactly one is on, and the lit one moves
// on to the next every `delay` seconds, round and round.

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/render/Light.h"

#include <vector>

namespace tov {

class BlinkLights : public Component {
public:
    std::vector<Ref<Light>> lights;  // every active light here and below, found at start
    int currentIndex = 0;            // the light that is on
    float delay = 0.5f;              // seconds between steps
private:
    float lastChange = 0.f;          // game time of the last step

public:
    void start() override;
    void update() override;

    static void describe(ComponentDescription<BlinkLights>& d);
};

} // namespace tov
