/*
 * Watches the animator's current state each physics step and lowers the parent object while the
 * clapping state plays, raising it again afterwards.
 */
#include "animation/SheriffAnimatorScript.h"

#include "platform/GameObject.h"

namespace tov {

namespace {
void shiftParent(Transform& t, float dy) {
    if (Transform* parent = t.parent()) parent->setPosition(parent->position() + Vec3(0.f, dy, 0.f));
}
} // namespace

void SheriffAnimatorScript::fixedUpdate() {
    if (!animator) animator = gameObject().getComponent<Animator>();
    if (!animator) return;
    if (animator->currentStateName() == "clap") {
        // The flag limits the shift to one per clap; without it the parent would sink by 0.05 in
        // each step.
        if (!movedUp) {
            shiftParent(transform(), -0.05f);
            movedUp = true;
        }
    } else if (movedUp) {
        // Exactly reverses the earlier shift.
        shiftParent(transform(), 0.05f);
        movedUp = false;
    }
}

TOV_COMPONENT(SheriffAnimatorScript, "lowers the parent of a clapping character while its \"clap\" state plays");
void SheriffAnimatorScript::describe(ComponentDescription<SheriffAnimatorScript>& d) {
    d.field("animator", &SheriffAnimatorScript::animator, "the character's animator (found on first use)")
        .field("movedUp", &SheriffAnimatorScript::movedUp, "whether the parent is lowered now");
}

} // namespace tov
