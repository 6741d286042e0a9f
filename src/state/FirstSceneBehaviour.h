#pragma once
// The only component of the boot scene: it goes on to the main menu.

#include "platform/Component.h"

namespace tov {

class FirstSceneBehaviour : public Component {
public:
    void start() override;
};

} // namespace tov
