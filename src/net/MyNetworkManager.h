#pragma once
// The match's connection handling: starts the session as host or client, reacts to the
// connection events (connected, lost) and, for a match started from the command line, loads the
// host's level once enough players have registered.

#include "platform/Component.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tov {

class MyNetworkManager : public Component {
public:
    bool hostMatch = false;       // host (true) or join (false)
    std::string address = "127.0.0.1";
    int port = 7777;
    std::string levelToStart;     // host: the level loaded once playersToStart have registered
    int playersToStart = 1;

    /// Told when this device loses its match (a connection lost), with the reason.
    static inline std::function<void(const std::string& reason)> onMatchLost;

    void start() override;
    void update() override;
    void onDestroy() override;

    static void describe(ComponentDescription<MyNetworkManager>& d);

private:
    bool levelRequested_ = false;
};

} // namespace tov
