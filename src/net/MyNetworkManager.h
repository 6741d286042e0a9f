#pragma once
// The match's connection handling: starts the session as host or client, reacts to the
// connection events (connected, lost) and, for a match started from the command line, loads the
// host's level once enough players have registered.
//
// The menu's lobby makes it from the "NetworkManager" template (with MyNetworkDiscovery beside
// it) and drives it with StartHost / StartClient / StopHost / StopClient; a match started from
// the command line adds it by hand with startFromCommandLine set.

#include "platform/Component.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace tov {

class MyNetworkManager : public Component {
public:
    static constexpr std::int32_t CHANNEL_RELIABLE_SEQUENCED = 0;
    std::int32_t currentPlayers = 0;

    // settings
    std::string networkAddress = "127.0.0.1";  // host: where it listens; client: the host to join
    int networkPort = 7777;
    int maxConnections = 16;

    // a match started from the command line (no lobby)
    bool startFromCommandLine = false;
    bool hostMatch = false;       // host (true) or join (false)
    std::string levelToStart;     // host: the level loaded once playersToStart have registered
    int playersToStart = 1;

    /// The live network manager of this device, if any.
    static inline Ref<MyNetworkManager> current;

    /// Told when this device loses its match (a connection lost), with the reason.
    static inline std::function<void(const std::string& reason)> onMatchLost;

    /// Starts the host on networkAddress:networkPort (its own client joins at once). False when
    /// the port cannot be had (logged).
    bool StartHost();
    /// Connects to the host at networkAddress:networkPort. False when the client cannot start.
    bool StartClient();
    void StopHost();
    void StopClient();
    /// The session runs (host or client).
    bool isNetworkActive() const;

    /// Host: ends a joiner's connection without the lost-connection handling (the game refused
    /// it, for example because its level already runs).
    void refuseConnection(int connection);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    static void describe(ComponentDescription<MyNetworkManager>& d);

private:
    void installHandlers();
    void onServerDisconnect(int connection);
    void onClientDisconnect();
    bool levelRequested_ = false;
    std::set<int> refused_;
};

} // namespace tov
