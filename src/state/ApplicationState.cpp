/*
 * Builds one lookup table per language and answers text requests from the current one. The tables
 * are filled during static initialisation, and setGameLanguage then only moves a pointer between
 * them. Texts follow that pointer while the language code follows selectedLanguage, so both must
 * change together through setGameLanguage.
 */
#include "state/ApplicationState.h"

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "state/StringTables.h"

namespace tov {

namespace {
ApplicationState::StringTable tableFrom(const std::vector<StringEntry>& entries,
                                       const std::vector<StringEntry>& added) {
    ApplicationState::StringTable t;
    for (const StringEntry& e : entries) t.emplace(e.key, e.text);
    // emplace keeps an existing entry, so a key in both lists would keep its text from `entries`.
    for (const StringEntry& e : added) t.emplace(e.key, e.text);
    return t;
}
} // namespace

const char* applicationModeName(ApplicationMode m) {
    switch (m) {
    case ApplicationMode::SINGLE_PLAYER: return "SINGLE_PLAYER";
    case ApplicationMode::NETWORK_HOST: return "NETWORK_HOST";
    case ApplicationMode::NETWORK_CLIENT: return "NETWORK_CLIENT";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "?";
}

const char* selectedLanguageName(SelectedLanguage l) {
    switch (l) {
    case SelectedLanguage::ENGLISH: return "ENGLISH";
    case SelectedLanguage::GERMAN: return "GERMAN";
    case SelectedLanguage::PORTUGUESE: return "PORTUGUESE";
    }
    return "?";
}

std::map<std::string, std::string> detail::buildStringTable(SelectedLanguage language) {
    switch (language) {
    case SelectedLanguage::GERMAN: return tableFrom(germanStringEntries(), germanAddedEntries());
    case SelectedLanguage::PORTUGUESE: return tableFrom(portugueseStringEntries(), portugueseAddedEntries());
    default: return tableFrom(englishStringEntries(), englishAddedEntries());
    }
}

std::string ApplicationState::lanInterface() {
    // The override wins before Prefs is read, and it is not stored.
    if (!lanInterfaceOverride.empty()) return lanInterfaceOverride;
    std::string stored = Prefs::getString(PLAYER_PREFS_LAN_INTERFACE, "");
    return stored.empty() ? std::string("all") : stored;
}

void ApplicationState::setGameLanguage(SelectedLanguage value) {
    selectedLanguage = value;
    Log::info(selectedLanguageName(value));
    // Texts handed out earlier are copies and stay in the old language until they are fetched
    // again.
    if (selectedLanguage == SelectedLanguage::PORTUGUESE) selectedLanguageDictionary = &portugueseStrings;
    else if (selectedLanguage == SelectedLanguage::GERMAN) selectedLanguageDictionary = &germanStrings;
    else selectedLanguageDictionary = &englishStrings;
}

std::string ApplicationState::getLocalizedString(const std::string& key) {
    const StringTable& table = *selectedLanguageDictionary;
    if (auto it = table.find(key); it != table.end()) return it->second;
    // Every table must hold this key, since at() throws std::out_of_range without it.
    return table.at("label_not_found");
}

std::string ApplicationState::getGameLanguageStringIdentificator() {
    if (selectedLanguage == SelectedLanguage::PORTUGUESE) return "pt";
    if (selectedLanguage == SelectedLanguage::GERMAN) return "de";
    return "en";
}

std::string replacePlaceholder(std::string text, const std::string& value) {
    std::string out;
    out.reserve(text.size() + value.size());
    // One pass over `text`, so a "$" inside `value` is not replaced again. "$ of $" with "3" gives
    // "3 of 3".
    for (char c : text) {
        if (c == '$') out += value;
        else out += c;
    }
    return out;
}

} // namespace tov
