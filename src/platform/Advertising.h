#pragma once
// The advertising service's consent record. The game shows no advertising: this keeps the
// consent metadata the settings dialog hands over (category "gdpr", entry "consent") so that a
// service added later finds the player's choice. It is stored in the settings store under
// "ADVERTISING_METADATA_<category>_<entry>".

#include <optional>
#include <string>

namespace tov {

struct Advertising {
    /// Records one metadata entry, e.g. ("gdpr", "consent", "true").
    static void setMetaData(const std::string& category, const std::string& entry, const std::string& value);
    /// The recorded value, if any.
    static std::optional<std::string> metaData(const std::string& category, const std::string& entry);
};

} // namespace tov
