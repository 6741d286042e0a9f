#include "platform/Paths.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace tov {
namespace {

constexpr const char* kGameFolder = "tovalinn";

std::mutex gProfileMutex;
std::string gProfileDir;

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string profileDir() {
    std::lock_guard lock(gProfileMutex);
    return gProfileDir;
}

// $HOME, or the home folder of the account when HOME is unset; "." as the last resort.
std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return withoutTrailingSlashes(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
        return withoutTrailingSlashes(entry->pw_dir);
    }
    return ".";
}

// The XDG base folder named by `variable` when it is an absolute path (relative values do not
// count), else $HOME/`fallback`; with the game's folder appended.
std::string baseDir(const char* variable, const char* fallback) {
    if (std::string profile = profileDir(); !profile.empty()) return profile;
    std::string base;
    if (const char* value = std::getenv(variable); value && value[0] == '/') {
        base = withoutTrailingSlashes(value);
    } else {
        std::string home = homeDir();
        if (home == "/") home.clear();
        base = home + "/" + fallback;
    }
    if (base == "/") base.clear();
    return base + "/" + kGameFolder;
}

} // namespace

std::string Paths::dataDir() { return baseDir("XDG_DATA_HOME", ".local/share"); }
std::string Paths::stateDir() { return baseDir("XDG_STATE_HOME", ".local/state"); }

std::string Paths::cacheDir() {
    if (std::string profile = profileDir(); !profile.empty()) return profile + "/cache";
    return baseDir("XDG_CACHE_HOME", ".cache");
}

void Paths::setProfileDir(const std::string& folder) {
    std::lock_guard lock(gProfileMutex);
    gProfileDir = withoutTrailingSlashes(folder);
}

void Paths::clearProfileDir() {
    std::lock_guard lock(gProfileMutex);
    gProfileDir.clear();
}

std::string Paths::logFile() { return stateDir() + "/tovalinn.log"; }

} // namespace tov
