/*
 * Holds the process-wide platform, editor flag and language override, and works out the player's
 * language from the environment. Language queries ask the override first; without one, localeValue
 * picks the variable and languageOf turns it into a language and its code together. The platform
 * and editor flag are atomics and the override sits behind a mutex, so one thread may set them
 * while another reads.
 */
#include "platform/Device.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace tov {
namespace {

std::atomic<PlatformKind> gPlatform{PlatformKind::Desktop};
std::atomic<bool> gEditor{false};

std::mutex gLanguageMutex;
std::optional<SystemLanguage> gLanguageOverride;

struct LocaleLanguage {
    SystemLanguage language;
    std::string code; // lower-case language part of the locale name, "" when there is none
};

// The locale the process would use for messages: the first non-empty of the usual variables.
std::string_view localeValue() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

// Locale names look like language[_territory][.codeset][@modifier], e.g. "pt_BR.UTF-8".
LocaleLanguage languageOf(std::string_view locale) {
    if (locale.empty()) return {SystemLanguage::English, "en"};
    std::string code;
    // Cuts at the first separator and lowers ASCII letters only, whatever the process locale:
    // "pt_BR.UTF-8" gives "pt". Without a separator find_first_of returns npos and the whole value
    // is kept.
    for (char c : locale.substr(0, locale.find_first_of("_.@-"))) {
        code += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // Tested before the length check, which would turn "c" and "posix" into Unknown.
    if (code == "c" || code == "posix") return {SystemLanguage::English, "en"};
    if (code.size() < 2 || code.size() > 3) return {SystemLanguage::Unknown, ""};
    for (char c : code) {
        if (c < 'a' || c > 'z') return {SystemLanguage::Unknown, ""};
    }
    struct Known {
        const char* code;
        SystemLanguage language;
    };
    static constexpr Known known[] = {
        {"en", SystemLanguage::English}, {"de", SystemLanguage::German},  {"pt", SystemLanguage::Portuguese},
        {"fr", SystemLanguage::French},  {"es", SystemLanguage::Spanish}, {"it", SystemLanguage::Italian},
    };
    for (const Known& k : known) {
        if (code == k.code) return {k.language, code};
    }
    // A three-letter code such as "gsw" still names a language, but there is no two-letter code to
    // hand out for it.
    return {SystemLanguage::Other, code.size() == 2 ? code : std::string()};
}

const char* codeOf(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::English: return "en";
    case SystemLanguage::German: return "de";
    case SystemLanguage::Portuguese: return "pt";
    case SystemLanguage::French: return "fr";
    case SystemLanguage::Spanish: return "es";
    case SystemLanguage::Italian: return "it";
    case SystemLanguage::Unknown:
    case SystemLanguage::Other: return "";
    }
    return "";
}

// Returns a copy made under the lock, so callers use the value after the lock is released.
std::optional<SystemLanguage> languageOverride() {
    std::lock_guard lock(gLanguageMutex);
    return gLanguageOverride;
}

} // namespace

bool parsePlatformKind(std::string_view name, PlatformKind& out) {
    if (name == "desktop") out = PlatformKind::Desktop;
    else if (name == "ios-sim") out = PlatformKind::IosSim;
    else if (name == "android-sim") out = PlatformKind::AndroidSim;
    else return false;
    return true;
}

const char* platformKindName(PlatformKind kind) {
    switch (kind) {
    case PlatformKind::Desktop: return "desktop";
    case PlatformKind::IosSim: return "ios-sim";
    case PlatformKind::AndroidSim: return "android-sim";
    }
    // With no default in the switch a compiler can point out a missing enumerator; this line
    // serves values outside the enum.
    return "desktop";
}

PlatformKind Device::platform() { return gPlatform.load(); }
void Device::setPlatform(PlatformKind kind) { gPlatform.store(kind); }
bool Device::isAndroid() { return platform() == PlatformKind::AndroidSim; }
bool Device::isIos() { return platform() == PlatformKind::IosSim; }
bool Device::isMobile() { return isAndroid() || isIos(); }

bool Device::isEditor() { return gEditor.load(); }
void Device::setEditor(bool on) { gEditor.store(on); }

const char* Device::appVersion() { return TOVALINN_VERSION; }

SystemLanguage Device::systemLanguage() {
    if (auto fixed = languageOverride()) return *fixed;
    return languageOf(localeValue()).language;
}

std::string Device::systemLanguageCode() {
    // Same order as systemLanguage(), so the two answers agree. An override of Other gives ""
    // here, while a locale of "nl_NL" gives Other with the code "nl".
    if (auto fixed = languageOverride()) return codeOf(*fixed);
    return languageOf(localeValue()).code;
}

void Device::setLanguageOverride(std::optional<SystemLanguage> language) {
    std::lock_guard lock(gLanguageMutex);
    gLanguageOverride = language;
}

} // namespace tov
