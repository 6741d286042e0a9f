/*
 * Rotates the object on each update by its speed times the frame time, so the turning rate stays
 * independent of the frame rate.
 */
#include "platform/render/Turntable.h"

#include "platform/Engine.h"
#include "platform/Transform.h"

namespace tov {

void Turntable::update() { transform().rotate(vecUp(), degreesPerSecond * Time::deltaTime(), Space::Self); }

TOV_COMPONENT(Turntable, "turns its object steadily about its own up axis");
void Turntable::describe(ComponentDescription<Turntable>& d) {
    d.field("degreesPerSecond", &Turntable::degreesPerSecond, "turning speed; positive is clockwise seen from above");
}

} // namespace tov
