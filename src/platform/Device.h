#pragma once
// What the game runs on: the platform it behaves as, the editor flag, the version and the
// player's language as the system locale gives it.

#include <optional>
#include <string>
#include <string_view>

namespace tov {

/// The platform the game behaves as; the phone platforms are simulated on the desktop.
enum class PlatformKind { Desktop, IosSim, AndroidSim };

/// Parses "desktop", "ios-sim" or "android-sim" into `out`; false (and `out` untouched) otherwise.
bool parsePlatformKind(std::string_view name, PlatformKind& out);
/// The name parsePlatformKind accepts for `kind`, e.g. "ios-sim".
const char* platformKindName(PlatformKind kind);

/// The languages the game knows; Other is a real but unsupported language, Unknown a locale
/// value that names no language at all.
enum class SystemLanguage { Unknown, English, German, Portuguese, French, Spanish, Italian, Other };

class Device {
public:
    /// The platform the game behaves as; Desktop unless setPlatform() said otherwise.
    static PlatformKind platform();
    /// Chooses the platform (from the command line); takes effect for every later query.
    static void setPlatform(PlatformKind kind);
    /// True when behaving as the simulated Android phone.
    static bool isAndroid();
    /// True when behaving as the simulated iOS phone.
    static bool isIos();
    /// True on either simulated phone platform, false on the desktop.
    static bool isMobile();

    /// True in the development-editor run; false by default.
    static bool isEditor();
    /// Marks this run as the development-editor run (or not).
    static void setEditor(bool on);

    /// The game's version string, e.g. "1.0.0".
    static const char* appVersion();

    /// The player's language from the first non-empty of LC_ALL, LC_MESSAGES, LANG (read on every
    /// call); an unset or "C"/"POSIX" locale means English. The override wins when one is set.
    static SystemLanguage systemLanguage();
    /// Two-letter lower-case code of systemLanguage(), e.g. "pt"; for Other the locale's own
    /// two-letter code when it has one; "" for Unknown or when no two-letter code exists.
    static std::string systemLanguageCode();
    /// Fixes the language answered by systemLanguage() (nullopt: back to the environment).
    static void setLanguageOverride(std::optional<SystemLanguage> language);
};

} // namespace tov
