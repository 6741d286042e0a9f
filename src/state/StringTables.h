#pragma once
// The interface texts of the game in English, German and Portuguese, as plain data.
// ApplicationState builds its lookup maps from these tables; nothing here looks anything up.

#include <string>
#include <vector>

namespace tov {

/// One line of a string table. Both pointers refer to string literals (UTF-8) and stay valid
/// for the whole run. A "$" in `text` is a placeholder the caller replaces by a name or number.
struct StringEntry {
    const char* key;
    const char* text;
};

/// The 59 keys of the interface texts, in table order ("label_not_found" first).
const std::vector<std::string>& localizedStringKeys();

/// Each table's entries in the order of localizedStringKeys().
const std::vector<StringEntry>& englishStringEntries();
const std::vector<StringEntry>& germanStringEntries();
const std::vector<StringEntry>& portugueseStringEntries();

/// Keys the game added to the interface texts above (settings labels, the legal page, the egg
/// notice, the countdown's last word, the button that forgets found eggs, the notice that
/// progress is not being saved and its reasons, the menu's pages and settings, the hint button and the
/// in-level help), in table order. They never repeat one of the
/// 59 keys; the lookup tables hold both lists.
const std::vector<std::string>& addedStringKeys();

/// Each table's added entries in the order of addedStringKeys().
const std::vector<StringEntry>& englishAddedEntries();
const std::vector<StringEntry>& germanAddedEntries();
const std::vector<StringEntry>& portugueseAddedEntries();

} // namespace tov
