#pragma once
// Asks once whether the player's data may be used for advertising (the game shows none; the
// choice is kept for an advertising service).

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/ui/Image.h"

namespace tov {

class AdConsentDialog : public Component {
public:
    Ref<UiImage> checkboxButtonYes;
    Ref<UiImage> checkboxButtonNo;
    bool consent = true;

    void showPrivacyDialog();
    void checkboxesReact();
    void checkboxYesTapped();
    void checkboxNoTapped();
    void doneButtonClicked();

    static void describe(ComponentDescription<AdConsentDialog>& d);
};

} // namespace tov
