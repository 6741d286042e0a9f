/*
 * Announces a hosted game on the local network and gathers the games that others announce.
 * Initialize() builds the discovery service from the component's fields, and the start methods
 * then set it broadcasting or scanning. update() polls the service, whose callback passes reports
 * to OnReceivedBroadcast(), which drops known addresses and hands new ones to _delegate.
 */
#include "net/MyNetworkDiscovery.h"

#include "platform/Log.h"
#include "platform/Registry.h"
#include "state/ApplicationState.h"

#include <chrono>

namespace tov {

bool MyNetworkDiscovery::Initialize() {
    if (service_) service_->stop();
    net::DiscoveryConfig config;
    config.port = static_cast<std::uint16_t>(ApplicationState::discoveryPort);
    // The interval is set in seconds and used in milliseconds: 1.5 becomes 1500, and fractions of
    // a millisecond are cut off.
    config.interval = std::chrono::milliseconds(static_cast<long>(broadcastInterval * 1000.f));
    config.key = broadcastKey;
    config.version = broadcastVersion;
    config.subVersion = broadcastSubVersion;
    config.data = broadcastData;
    config.gamePort = static_cast<std::uint16_t>(gamePort);
    config.interfaceName = ApplicationState::lanInterface();
    // An empty answer means the settings were accepted. On refusal the old service is dropped too,
    // so a later StartAsServer() fails instead of announcing outdated settings.
    if (std::string why = net::DiscoveryService::validate(config); !why.empty()) {
        Log::error("NetworkDiscovery Initialize - refused: " + why);
        service_.reset();
        return false;
    }
    service_ = std::make_unique<net::DiscoveryService>(config);
    service_->setCallback([this](const net::DiscoveredHost& host) {
        std::string from = host.address;
        // Port 0 adds nothing; port 5000 on address "a" gives "a:5000".
        if (host.gamePort != 0) from += ":" + std::to_string(host.gamePort);
        OnReceivedBroadcast(from, host.text);
    });
    return true;
}

bool MyNetworkDiscovery::StartAsServer() {
    // Hosting needs an earlier Initialize(), while the scanning methods call it themselves.
    if (!service_) {
        Log::error("NetworkDiscovery StartAsServer: not initialized");
        return false;
    }
    return service_->startBroadcasting();
}

bool MyNetworkDiscovery::StartAsClient() {
    if (!service_ && !Initialize()) return false;
    // the service forgets its own reports only when a new scan starts; the list here decides
    return service_->isListening() || service_->startScanning();
}

void MyNetworkDiscovery::StartScanning() {
    // Forgetting the known addresses lets games already seen be reported again; StartAsClient()
    // keeps them.
    gameDataList.clear();
    if (!service_ && !Initialize()) return;
    service_->stopScanning();
    service_->startScanning();
}

void MyNetworkDiscovery::StopBroadcast() {
    if (service_) service_->stop();
}

void MyNetworkDiscovery::OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) {
    // The port is part of the compared text, so two games on one machine are both reported, but a
    // changed announcement from a known address is not.
    for (const std::string& known : gameDataList)
        if (known == fromAddress) return;
    Log::info("Received broadcast from: " + fromAddress + " with the data: " + data);
    gameDataList.push_back(fromAddress);
    if (_delegate) _delegate(fromAddress, data);
}

void MyNetworkDiscovery::update() {
    if (service_) service_->poll();
}

void MyNetworkDiscovery::onDestroy() {
    Log::info("NetworkDiscovery DESTROYED!");
    StopBroadcast();
    _delegate = nullptr;
}

TOV_COMPONENT(MyNetworkDiscovery, "announces a hosted LAN game and lists the games it hears");
void MyNetworkDiscovery::describe(ComponentDescription<MyNetworkDiscovery>& d) {
    d.field("broadcastKey", &MyNetworkDiscovery::broadcastKey, "marks the game's broadcasts (set from BROADCAST_KEY)")
        .field("broadcastVersion", &MyNetworkDiscovery::broadcastVersion, "protocol version (set from VERSION_CODE)")
        .field("broadcastSubVersion", &MyNetworkDiscovery::broadcastSubVersion, "carried along, not compared")
        .field("broadcastInterval", &MyNetworkDiscovery::broadcastInterval, "seconds between two announcements")
        .field("broadcastData", &MyNetworkDiscovery::broadcastData, "the announced text")
        .field("gamePort", &MyNetworkDiscovery::gamePort, "the hosted game's port, announced with the text");
}

} // namespace tov
