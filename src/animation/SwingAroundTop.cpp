/*
 * Swings movingPart by the sine of a phase that grows by speed on each physics step. start reads
 * the renderer's bounds once, and fixedUpdate works out the pivot from them and the current
 * position, so the pivot follows the object when it moves.
 */
#include "animation/SwingAroundTop.h"

#include "platform/Log.h"
#include "platform/render/MeshRenderer.h"

#include <cmath>

namespace tov {

void SwingAroundTop::start() {
    if (auto* r = gameObject().getComponent<MeshRenderer>()) {
        bounds = r->bounds();
    } else {
        Log::warning("SwingAroundTop on '" + gameObject().name + "' has no renderer: the pivot is its position");
        bounds = Bounds{transform().position(), Vec3(0.f)};
    }
}

void SwingAroundTop::fixedUpdate() {
    curRad += speed;
    topPos = transform().position() + Vec3(0.f, bounds.max().y - 0.3f, 0.f);
    const float angle = std::sin(curRad) * maxAngle;
    if (movingPart) {
        // rotateAround adds to the present rotation, so only the change since the last step is
        // applied. With the defaults the first step turns by sin(0.1) x 60, about 5.99 degrees,
        // and the second by 11.92 - 5.99 = 5.93.
        const float turn = lastAngle == -999.f ? angle : angle - lastAngle;
        movingPart->transform().rotateAround(topPos, transform().right(), turn);
    }
    if (curRad > PI2) curRad -= PI2;
    lastAngle = angle;
}

TOV_COMPONENT(SwingAroundTop, "swings a part to and fro about a pivot near the top of this object");
void SwingAroundTop::describe(ComponentDescription<SwingAroundTop>& d) {
    d.field("topPos", &SwingAroundTop::topPos, "the pivot (worked out every step)")
        .field("movingPart", &SwingAroundTop::movingPart, "the part that swings")
        .field("curRad", &SwingAroundTop::curRad, "phase in radians")
        .field("lastAngle", &SwingAroundTop::lastAngle, "angle of the previous step; -999: none yet")
        .field("bounds", &SwingAroundTop::bounds, "this object's renderer bounds (taken at start)")
        .field("PI2", &SwingAroundTop::PI2, "a full turn in radians")
        .field("speed", &SwingAroundTop::speed, "phase advance per physics step, radians")
        .field("maxAngle", &SwingAroundTop::maxAngle, "amplitude in degrees");
}

} // namespace tov
