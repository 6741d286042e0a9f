#pragma once
// The process-wide state one scene hands to the next, the names of the stored-settings keys and
// the interface string tables. Static only; nothing here is reset by a scene change.

#include "platform/Math.h"
#include "platform/Object.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class GameClientController;

enum class ApplicationMode : std::int32_t { SINGLE_PLAYER = 0, NETWORK_HOST = 1, NETWORK_CLIENT = 2 };
enum class ControlType : std::int32_t { TAP = 0, AIM = 1 };
enum class SelectedLanguage : std::int32_t { ENGLISH = 0, GERMAN = 1, PORTUGUESE = 2 };

const char* applicationModeName(ApplicationMode m);
const char* selectedLanguageName(SelectedLanguage l);

namespace detail {
std::map<std::string, std::string> buildStringTable(SelectedLanguage language);
}

class ApplicationState {
public:
    ApplicationState() = delete;

    using StringTable = std::map<std::string, std::string>;

    // --- the state of the run ---
    static inline ApplicationMode mode = ApplicationMode::SINGLE_PLAYER;
    static inline ControlType controlType = ControlType::AIM;
    static inline SelectedLanguage selectedLanguage = SelectedLanguage::ENGLISH;
    static inline const std::int32_t VERSION_CODE = 1;    // carried by our LAN broadcasts
    static inline const std::int32_t BROADCAST_KEY = 1111; // marks our LAN broadcasts
    static inline std::string playerName = "Unknown";
    static inline std::string localPlayerIdentity;
    static inline std::int32_t multiplayerTargetsToSearch = 5;
    static inline std::optional<std::vector<std::uint8_t>> receivedWorldMapData;  // none until received
    static inline Ref<GameClientController> localGameControllerClient;
    static inline bool NO_AR = false;
    static inline bool SUPPORTS_AR = true;
    static inline bool CONNECTED = false;
    static inline float receivedScale = 0.f;
    static inline Vec3 receivedLevelCenter{0.f, 0.f, 0.f};
    static inline Quat receivedLevelRotation{0.f, 0.f, 0.f, 0.f};  // (x, y, z, w) all zero
    static inline std::optional<std::string> receivedAnchorId;
    static inline std::optional<std::string> selectedLevelIdentifier;

    // --- stored-settings keys ---
    static inline const std::string PLAYER_PREFS_NAME_KEY = "PLAYER_NAME";
    static inline const std::string PLAYER_PREFS_SOUND_TOGGLE_KEY = "SOUND_ON";
    static inline const std::string PLAYER_PREFS_MUSIC_TOGGLE_KEY = "MUSIC_ON";
    static inline const std::string PLAYER_PREFS_CONTROL_TYPE_KEY = "CONTROL_TYPE";
    static inline const std::string PLAYER_PREFS_NO_AR = "NO_AR";
    static inline const std::string PLAYER_PREFS_HIGHSCORE_PREFIX = "LEVEL_HIGHSCORE_";
    static inline const std::string PLAYER_PREFS_LAST_SHOWN_ANNOUNCEMENT = "LAST_SHOWN_ANNOUNEMENT_";
    static inline const std::string PLAYER_PREFS_PRIVACY_CONSENT = "PLAYER_PREFS_PRIVACY_CONSENT";
    // accessibility (settings panel): interface text size in percent (100, 125 or 150; absent =
    // 100), and switches stored as 1 / 0 (absent = off). The level keys are "KEY_BINDING_"
    // followed by the action's name (state/KeyBindings.h).
    static inline const std::string PLAYER_PREFS_UI_TEXT_SCALE = "UI_TEXT_SCALE";
    static inline const std::string PLAYER_PREFS_REDUCED_MOTION = "REDUCED_MOTION";
    static inline const std::string PLAYER_PREFS_HIGH_CONTRAST = "HIGH_CONTRAST";
    static inline const std::string PLAYER_PREFS_KEY_BINDING_PREFIX = "KEY_BINDING_";
    // where LAN games are announced: "all" (every IPv4 interface, absent = all) or one interface's
    // name ("lo" keeps the broadcasts on this machine)
    static inline const std::string PLAYER_PREFS_LAN_INTERFACE = "LAN_INTERFACE";

    // --- this run's LAN settings (command-line flags) ---
    static inline std::string lanInterfaceOverride;       // --lan-interface; empty: the stored setting
    static inline std::int32_t discoveryPort = 47777;     // --discovery-port: where announcements go
    static inline std::int32_t gamePort = 7777;           // --port: where a hosted game listens
    static inline std::string hostBindAddress;            // --bind; empty: the announcing interface's address
    /// The interface LAN games are announced on: the flag, else the stored setting, else "all".
    static std::string lanInterface();

    // --- interface texts ---
    static inline const StringTable englishStrings = detail::buildStringTable(SelectedLanguage::ENGLISH);
    static inline const StringTable portugueseStrings = detail::buildStringTable(SelectedLanguage::PORTUGUESE);
    static inline const StringTable germanStrings = detail::buildStringTable(SelectedLanguage::GERMAN);
    static inline const StringTable* selectedLanguageDictionary = &englishStrings;

    /// Makes `value` the interface language (logs its name).
    static void setGameLanguage(SelectedLanguage value);
    /// The text of `key` in the current language; "LABEL NOT FOUND!" when the table lacks it.
    static std::string getLocalizedString(const std::string& key);
    /// "pt", "de" or "en" for the current language.
    static std::string getGameLanguageStringIdentificator();
};

/// Replaces every "$" in `text` by `value` (the placeholder of the interface texts).
std::string replacePlaceholder(std::string text, const std::string& value);

} // namespace tov
