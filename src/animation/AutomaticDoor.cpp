/*
 * Fetches the door's animator at start, compares the tag of whatever enters the trigger, and on a
 * match starts a coroutine that switches the animator's bools with timed waits in between.
 */
#include "animation/AutomaticDoor.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/Collider.h"

namespace tov {

void AutomaticDoor::start() { doorOpenAnimator = gameObject().getComponent<Animator>(); }

void AutomaticDoor::onTriggerEnter(Collider& other) {
    // A door without an animator is passed over here, so the coroutine can use the pointer
    // unchecked.
    if (waitForOtherGameObjectWithTag.empty() || !doorOpenAnimator) return;
    if (other.gameObject().tag != waitForOtherGameObjectWithTag) return;
    Log::info("Door will open!!!");
    startRoutine(animateDoor());
}

Routine AutomaticDoor::animateDoor() {
    doorOpenAnimator->setBool("doorShouldOpen", true);
    co_await waitSeconds(delayOfAnimation);
    doorOpenAnimator->setBool("doorShouldOpen", false);
    doorOpenAnimator->setBool("doorShouldClose", true);
    // Gives the closing state two seconds before its bool is cleared. With a delayOfAnimation of
    // 3, opening ends 3 s after the entry and the closing bool drops at 5 s.
    co_await waitSeconds(2.f);
    doorOpenAnimator->setBool("doorShouldClose", false);
}

TOV_COMPONENT(AutomaticDoor, "opens its door (animator) when an object with the chosen tag enters its trigger");
void AutomaticDoor::describe(ComponentDescription<AutomaticDoor>& d) {
    d.field("waitForOtherGameObjectWithTag", &AutomaticDoor::waitForOtherGameObjectWithTag,
               "tag of the objects that open the door; empty: never opens")
        .field("delayOfAnimation", &AutomaticDoor::delayOfAnimation, "seconds the door stays opening before it closes")
        .field("doorOpenAnimator", &AutomaticDoor::doorOpenAnimator, "the door's animator (found at start)");
}

} // namespace tov
