#pragma once
// Where the game keeps its files: saved data and settings in the data folder, logs and other
// run-to-run leftovers in the state folder. A --profile folder replaces both.

#include <string>

namespace tov {

class Paths {
public:
    /// Folder for saved data and settings: $XDG_DATA_HOME/tovalinn when that is an absolute path,
    /// else $HOME/.local/share/tovalinn; the profile folder instead when one is set. No trailing '/'.
    static std::string dataDir();
    /// Folder for logs and similar state: $XDG_STATE_HOME/tovalinn when that is an absolute path,
    /// else $HOME/.local/state/tovalinn; the profile folder instead when one is set. No trailing '/'.
    static std::string stateDir();
    /// Folder for things the game can make again (the shader programs the driver built):
    /// $XDG_CACHE_HOME/tovalinn when that is an absolute path, else $HOME/.cache/tovalinn; the
    /// profile folder's "cache" folder when one is set. No trailing '/'.
    static std::string cacheDir();
    /// Makes `folder` (the --profile flag, used as given) answer both dataDir() and stateDir();
    /// an empty string is the same as clearProfileDir().
    static void setProfileDir(const std::string& folder);
    /// Back to the folders from the environment.
    static void clearProfileDir();
    /// The debug log file: stateDir() + "/tovalinn.log".
    static std::string logFile();
};

} // namespace tov
