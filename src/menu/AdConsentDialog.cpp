/*
 * Keeps one yes/no answer in memory, mirrors it on two checkboxes and commits it only when the
 * dialog is closed with its done button. Opening reloads the stored answer, a tap changes the flag
 * and redraws both boxes, and done writes the flag to the preferences, passes it on as advertising
 * metadata and hides the object.
 */
#include "menu/AdConsentDialog.h"

#include "platform/Advertising.h"
#include "platform/Prefs.h"
#include "platform/Registry.h"
#include "state/ApplicationState.h"

namespace tov {

void AdConsentDialog::showPrivacyDialog() {
    // An absent key reads as 1, so the yes box starts out ticked; the key itself stays absent
    // until doneButtonClicked() writes it.
    consent = Prefs::getInt(ApplicationState::PLAYER_PREFS_PRIVACY_CONSENT, 1) == 1;
    checkboxesReact();
    gameObject().setActive(true);
}

void AdConsentDialog::checkboxesReact() {
    const char* on = "button_checkmark_checked";
    const char* off = "button_checkmark_unchecked";
    if (checkboxButtonYes) checkboxButtonYes->setSprite(consent ? on : off);
    if (checkboxButtonNo) checkboxButtonNo->setSprite(consent ? off : on);
}

void AdConsentDialog::checkboxYesTapped() {
    consent = true;
    checkboxesReact();
}

void AdConsentDialog::checkboxNoTapped() {
    consent = false;
    checkboxesReact();
}

void AdConsentDialog::doneButtonClicked() {
    Prefs::setInt(ApplicationState::PLAYER_PREFS_PRIVACY_CONSENT, consent ? 1 : 0);
    Advertising::setMetaData("gdpr", "consent", consent ? "true" : "false");
    gameObject().setActive(false);
}

TOV_COMPONENT(AdConsentDialog, "the consent question about advertising data");
void AdConsentDialog::describe(ComponentDescription<AdConsentDialog>& d) {
    d.field("checkboxButtonYes", &AdConsentDialog::checkboxButtonYes, "the accept box")
        .field("checkboxButtonNo", &AdConsentDialog::checkboxButtonNo, "the refuse box")
        .method("showPrivacyDialog", &AdConsentDialog::showPrivacyDialog)
        .method("checkboxYesTapped", &AdConsentDialog::checkboxYesTapped)
        .method("checkboxNoTapped", &AdConsentDialog::checkboxNoTapped)
        .method("doneButtonClicked", &AdConsentDialog::doneButtonClicked);
}

} // namespace tov
