/*
 * Keeps consent entries in the preferences, one string for each category and entry, and reads them
 * back under the same composed key.
 */
#include "platform/Advertising.h"

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace tov {

namespace {
std::string key(const std::string& category, const std::string& entry) {
    return "ADVERTISING_METADATA_" + category + "_" + entry;
}
} // namespace

void Advertising::setMetaData(const std::string& category, const std::string& entry, const std::string& value) {
    Prefs::setString(key(category, entry), value);
    Log::info("Advertising metadata " + category + "." + entry + " = " + value);
}

std::optional<std::string> Advertising::metaData(const std::string& category, const std::string& entry) {
    // Asking for the key first keeps a stored empty string distinct from an entry that was never
    // recorded.
    if (!Prefs::hasKey(key(category, entry))) return std::nullopt;
    return Prefs::getString(key(category, entry), "");
}

} // namespace tov
