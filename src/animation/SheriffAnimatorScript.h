#pragma once
// Keeps a clapping character on the ground: its clap animation lifts it, so while the animator's
// state is "clap" the character's parent is lowered by 0.05, and raised again when it leaves.

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/animation/Animator.h"

namespace tov {

class SheriffAnimatorScript : public Component {
private:
    Ref<Animator> animator;  // looked up on first use
    bool movedUp = false;    // the correction is in force

public:
    void fixedUpdate() override;

    static void describe(ComponentDescription<SheriffAnimatorScript>& d);
};

} // namespace tov
