#pragma once
// The outcome of a finished round (single player, or this device's line of a multiplayer ranking), handed to whoever listens (the executable prints
// it as a RESULT line; the player bot ends its run on it).

#include <functional>
#include <string>

namespace tov {

struct RoundResult {
    std::string level;
    std::string mode;
    int score = 0;
    int found = 0;
    int skipped = 0;
    int hints = -1;  // single player: hints used (-1: not counted)
    // a multiplayer round: this device's player, its rank and the number of players ranked
    bool multiplayer = false;
    std::string player;
    int rank = 0;
    int players = 0;
};

struct RoundReport {
    static inline std::function<void(const RoundResult&)> listener;
    static void publish(const RoundResult& r) {
        if (listener) listener(r);
    }
};

} // namespace tov
