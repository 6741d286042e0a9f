/*
 * Adds the same number of degrees on each update, whatever the frame time, so a higher frame rate
 * turns it faster.
 */
#include "animation/Spin.h"

#include "platform/Transform.h"

namespace tov {

void Spin::update() { transform().rotateAround(transform().position(), transform().forward(), speed); }

TOV_COMPONENT(Spin, "turns its object about its own forward axis by a fixed angle every frame");
void Spin::describe(ComponentDescription<Spin>& d) {
    d.field("speed", &Spin::speed, "degrees per frame");
}

} // namespace tov
