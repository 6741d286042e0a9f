#pragma once
// A swing: the moving part turns to and fro about a pivot near the top of the frame's own
// renderer, along the frame's right axis, as sin(phase) x maxAngle.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Registry.h"

namespace tov {

class SwingAroundTop : public Component {
public:
    Vec3 topPos{0.f};             // the pivot, refreshed every step
    Ref<GameObject> movingPart;   // what swings
private:
    float curRad = 0.f;           // phase, radians
    float lastAngle = -999.f;     // degrees applied in the previous step; -999: none yet
    Bounds bounds;                // the frame's own renderer bounds, taken at start
    float PI2 = 6.2831855f;
public:
    float speed = 0.1f;           // phase advance per physics step, radians
    float maxAngle = 60.f;        // amplitude, degrees

    void start() override;
    void fixedUpdate() override;

    static void describe(ComponentDescription<SwingAroundTop>& d);
};

} // namespace tov
