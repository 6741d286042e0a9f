/*
 * Maps the system's language to an interface language by two tests, with English as the remainder.
 */
#include "state/GameLanguage.h"

namespace tov {

SelectedLanguage gameLanguageFor(SystemLanguage system) {
    if (system == SystemLanguage::Portuguese) return SelectedLanguage::PORTUGUESE;
    if (system == SystemLanguage::German) return SelectedLanguage::GERMAN;
    return SelectedLanguage::ENGLISH;
}

} // namespace tov
