#pragma once
// Fills the text label of its object, once before the first frame, with the interface text of
// `stringKey` in the current language.

#include "platform/Component.h"

#include <string>

namespace tov {

class LocalizedText : public Component {
public:
    std::string stringKey;

    void start() override;

    static void describe(ComponentDescription<LocalizedText>& d);
};

} // namespace tov
