/*
 * Looks up the text of stringKey once, in start(), and writes it to a label on the same object; a
 * later language change does not reach that label by itself.
 */
#include "state/LocalizedText.h"

#include "platform/Device.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"

namespace tov {

void LocalizedText::start() {
    TextLabel* label = gameObject().getComponent<Text>();
    // RichText is tried only when there is no Text, so an object with both gets its text in the
    // Text.
    if (!label) label = gameObject().getComponent<RichText>();
    if (!label) {
        Log::info("There isn't a Text component on this object!! " + gameObject().name);
        return;
    }
    label->text = ApplicationState::getLocalizedString(stringKey);
    // Android's system font has no bold or italic faces that read well at small sizes.
    if (Device::isAndroid()) label->fontStyle = FontStyle::Normal;
}

TOV_COMPONENT(LocalizedText, "shows the interface text of a key in the current language on its label");
void LocalizedText::describe(ComponentDescription<LocalizedText>& d) {
    d.field("stringKey", &LocalizedText::stringKey, "key of the text, e.g. \"play_button\"");
}

} // namespace tov
