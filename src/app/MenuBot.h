#pragma once
// The built-in player in the menus (--autoplay --via-menu): it hosts or joins a LAN game through
// the lobby screens, tapping every button through the real input path, lets the round's player
// bot hunt, and after the ranking taps the game-over panel's quit so that it is back in a working
// menu before the run ends.
//
//   host:         play → host → waits until `players` are listed → the target amount → level →
//                 the level's page and card → start
//   join first:   play → join → the first game cell that appears
//   join address: play → join → types `address` into the join-by-address field → join
//
// The run ends with exit code 0 after a completed match ("Back in the menu after the match"), and
// with 1 after a network error in the level or a connection error in the lobby (each with its
// own line), once the menu is back.

#include "platform/Component.h"

#include <functional>
#include <string>

namespace tov {

class MenuBot : public Component {
public:
    enum class Role { Host, JoinFirst, JoinAddress };
    Role role = Role::Host;
    std::string level;     // host: the level's scene name
    int players = 1;       // host: start once this many are listed (itself included)
    int targets = 5;       // host: the target amount
    std::string address;   // join by address: what to type
    float tapPause = 0.4f; // seconds between two taps
    std::function<bool()> matchOver;  // the round's result is out
    std::function<bool()> matchLost;  // the match was lost (a connection)

    void update() override;

    static void describe(ComponentDescription<MenuBot>& d);

private:
    enum class Step {
        StartMenu, GameType, HostWaitPlayers, HostAmount, HostLevelButton, HostPages, HostCard, HostStart,
        JoinWaitGame, JoinTypeAddress, JoinTyped, WaitForLevel, InLevel, GameOver, BackInMenu, Done
    };
    /// Taps the object at `path` if it is on screen; true when the tap went out.
    bool tap(const std::string& path);
    bool visible(const std::string& path) const;
    void leaveTo(Step next, float pause);
    void finish(int code, const std::string& line);

    Step step_ = Step::StartMenu;
    float nextAt_ = 0.f;
    int pressStage_ = 0;
    int pagesLeft_ = 0;
    int card_ = 0;
    int exitCode_ = 0;
    std::string exitLine_;
    int framesInMenu_ = 0;
    float gameOverAt_ = -1.f;
};

} // namespace tov
