#pragma once
// A door that swings open when an object with a chosen tag walks into its trigger volume. Each
// such entry runs its own open-then-close sequence on the door's animator (bool parameters
// "doorShouldOpen" and "doorShouldClose"); sequences of people following each other overlap.

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/Routine.h"
#include "platform/animation/Animator.h"

#include <string>

namespace tov {

class AutomaticDoor : public Component {
public:
    std::string waitForOtherGameObjectWithTag;  // empty: the door never opens
    float delayOfAnimation = 0.f;               // seconds in the opening state before closing
private:
    Ref<Animator> doorOpenAnimator;             // found at start

public:
    void start() override;
    void onTriggerEnter(Collider& other) override;

    static void describe(ComponentDescription<AutomaticDoor>& d);

private:
    Routine animateDoor();
};

} // namespace tov
