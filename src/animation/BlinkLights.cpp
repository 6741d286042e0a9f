/*
 * Collects the lights once at start, switches on a single one, and then on each update compares
 * the game time with the last step to decide whether the next light takes over.
 */
#include "animation/BlinkLights.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace tov {

void BlinkLights::start() {
    lights.clear();
    for (Light* l : gameObject().getComponentsInChildren<Light>(false)) lights.emplace_back(l);
    for (auto& l : lights) l->setEnabled(false);
    if (lights.empty()) {
        Log::warning("BlinkLights on '" + gameObject().name + "' has no lights");
    } else {
        if (currentIndex < 0 || currentIndex >= static_cast<int>(lights.size())) {
            Log::warning("BlinkLights on '" + gameObject().name + "': light " + std::to_string(currentIndex) +
                         " does not exist, starting with the first");
            currentIndex = 0;
        }
        lights[static_cast<size_t>(currentIndex)]->setEnabled(true);
    }
    // Counting from now gives the first light its full delay.
    lastChange = Time::time();
}

void BlinkLights::update() {
    if (lights.empty()) return;
    const float now = Time::time();
    // One step at most per update: with a delay of 0.5, a frame that took 1.7 s still moves on by
    // one light.
    if (now - lastChange > delay) {
        lastChange = now;
        if (Light* l = lights[static_cast<size_t>(currentIndex)].get()) l->setEnabled(false);
        // The remainder wraps the index: with three lights, 2 is followed by 0. A destroyed light
        // keeps its turn, during which none is lit.
        currentIndex = (currentIndex + 1) % static_cast<int>(lights.size());
        if (Light* l = lights[static_cast<size_t>(currentIndex)].get()) l->setEnabled(true);
    }
}

TOV_COMPONENT(BlinkLights, "chasing lights: one light of the group is on, moving on every delay");
void BlinkLights::describe(ComponentDescription<BlinkLights>& d) {
    d.field("lights", &BlinkLights::lights, "the lights (found at start)")
        .field("currentIndex", &BlinkLights::currentIndex, "the light that is on first")
        .field("delay", &BlinkLights::delay, "seconds between steps")
        .field("lastChange", &BlinkLights::lastChange, "game time of the last step");
}

} // namespace tov
