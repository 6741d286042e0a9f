#pragma once
// The game's LAN discovery: a hosting device announces its game (the host's name + "'s Game");
// a looking device reports each game it hears once per scan to its delegate, with the address
// to join ("IP:PORT", the port the host announced).
//
// Built on the engine's discovery service (platform/net/Discovery.h). Key, version and port
// come from ApplicationState (BROADCAST_KEY, VERSION_CODE, discoveryPort), the interface from
// ApplicationState::lanInterface(); interval and sub-version are settings of the template.

#include "platform/Component.h"
#include "platform/net/Discovery.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov {

/// Receives each newly heard game: the sender's address and the announced text.
using GameDiscoveryDelegate = std::function<void(const std::string& fromAdress, const std::string& name)>;

class MyNetworkDiscovery : public Component {
public:
    GameDiscoveryDelegate _delegate;
    std::vector<std::string> gameDataList;

    // settings (the template's)
    int broadcastKey = 0;
    int broadcastVersion = 0;
    int broadcastSubVersion = 0;
    float broadcastInterval = 1.f;   // seconds between two announcements
    std::string broadcastData;
    int gamePort = 0;                // announced with the text: where joiners connect

    /// Takes the settings into the service. False (logged) when the service refuses them, for
    /// example a text of 1024 characters or more: then nothing is announced.
    bool Initialize();
    /// Announces broadcastData at the interval. False when refused.
    bool StartAsServer();
    /// Listens (without clearing what was reported).
    bool StartAsClient();
    /// Clears gameDataList, then listens as a discovery client.
    void StartScanning();
    /// Stops announcing and listening.
    void StopBroadcast();
    void setDelegate(GameDiscoveryDelegate d) { _delegate = std::move(d); }
    /// A heard broadcast: reported once per address and scan.
    void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data);

    bool isServer() const { return service_ && service_->isBroadcasting(); }
    bool isClient() const { return service_ && service_->isListening(); }
    /// The engine's service (for tests); null before Initialize.
    net::DiscoveryService* service() const { return service_.get(); }

    void update() override;
    void onDestroy() override;

    static void describe(ComponentDescription<MyNetworkDiscovery>& d);

private:
    std::unique_ptr<net::DiscoveryService> service_;
};

} // namespace tov
