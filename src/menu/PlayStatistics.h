#pragma once
// The play statistics request: each level started from the menu, in single player or by a
// host, is reported once to the web host as "playstats.php?levelid=<scene name>". The answer
// is not read; a failure is only logged and never repeated.
//
// The main menu starts it just before loading the level's scene:
//     startRoutine(PlayStatistics::tellServerSelectedLevel(id));
// The request is sent before the routine first waits, so it goes out even when the menu scene
// (and with it the routine) ends in the same frame; the transfer then finishes on its own.

#include "platform/Routine.h"

#include <string>
#include <string_view>

namespace tov {

class PlayStatistics {
public:
    static inline const std::string ENDPOINT = "playstats.php";
    static inline const std::string LEVEL_KEY = "levelid";

    /// The statistics URL for the level `id`: the web host + "playstats.php?levelid=" + escaped id.
    static std::string statisticsUrl(std::string_view id);
    /// True when this device reports the levels it starts (single player and host, not a client).
    static bool reportsLevels();
    /// The statistics routine for the level `id` (taken by value: the routine outlives the call).
    static Routine tellServerSelectedLevel(std::string id);
};

} // namespace tov
