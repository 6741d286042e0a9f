#pragma once
// Turns a prop about its own forward axis by a fixed angle every frame (windmills, wheels of
// fortune, fans).

#include "platform/Component.h"
#include "platform/Registry.h"

namespace tov {

class Spin : public Component {
public:
    float speed = 0.5f;  // degrees per frame

    void update() override;

    static void describe(ComponentDescription<Spin>& d);
};

} // namespace tov
