#pragma once
// LAN discovery: a hosting device broadcasts a small datagram (DiscoveryDatagram.h) at an
// interval; a looking device listens on the discovery port and reports every host it hears,
// once per scan, with the host's text.
//
//   DiscoveryConfig config;                       // defaults below; override a few fields
//   config.key = ApplicationState::BROADCAST_KEY;
//   config.version = ApplicationState::VERSION_CODE;
//   config.data = playerName + "'s Game";
//   config.interfaceName = "all";                 // real play; "lo" keeps everything on loopback
//   DiscoveryService discovery(config);
//   discovery.startBroadcasting();                // host: false (and logged) when refused
//
//   discovery.setCallback([](const DiscoveredHost& host) { list.add(host.address, host.text); });
//   discovery.startScanning();                    // client: clears the set of reported hosts
//   ...each frame: discovery.poll();              // sends when due, reads what arrived
//
// Plain POSIX UDP, never blocking; everything happens inside poll() on the caller's thread, and
// the callback runs from there. Broadcasting sends from its own socket (an ephemeral port, or
// sourceAddress when given); listening binds 0.0.0.0:port with SO_REUSEADDR, so several
// listeners on one machine each hear every broadcast.
//
// Where broadcasts go (interfaceName):
//   "lo"    127.255.255.255 only: nothing leaves the machine (tests, demos, the default)
//   "all"   the broadcast address of every IPv4 interface that is up and has one
//   a name  the broadcast address of that interface (refused when it has none)
// The interfaces are looked at again for every broadcast, so a network that comes up later is
// served.
//
// Datagrams that do not decode, or carry another key or version, are dropped without a log line;
// stats() counts them.

#include "platform/net/DiscoveryDatagram.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tov::net {

struct DiscoveryConfig {
    /// UDP port the broadcasts go to and listeners bind.
    std::uint16_t port = 47777;
    /// Time between two broadcasts; the first goes out at once.
    std::chrono::milliseconds interval{1000};
    /// Marks the game's broadcasts; a listener reports only its own key...
    std::int32_t key = 0;
    /// ...and its own version.
    std::int32_t version = 0;
    /// Carried along and reported; not compared.
    std::int32_t subVersion = 0;
    /// The text a host announces: valid UTF-8, shorter than 1024 characters.
    std::string data;
    /// The port of the hosted game, carried so that a joiner knows where to connect (0 = none).
    std::uint16_t gamePort = 0;
    /// "lo", "all" or an interface name (see the top of this file).
    std::string interfaceName = "lo";
    /// When set (dotted IPv4), the broadcasting socket is bound to it: the source address
    /// listeners see. Tests give loopback hosts their own addresses (127.0.0.2, 127.0.0.3).
    std::string sourceAddress;
};

/// One host heard during a scan.
struct DiscoveredHost {
    std::string address; // the sender's IPv4 address, dotted ("10.0.0.7")
    std::string text;
    std::uint16_t gamePort = 0;
    std::int32_t subVersion = 0;
};

struct DiscoveryStats {
    std::uint64_t sent = 0;        // datagrams sent (one per broadcast address per interval)
    std::uint64_t sendFailed = 0;  // sendto() refused
    std::uint64_t received = 0;    // datagrams read by the listener
    std::uint64_t malformed = 0;   // dropped by decode()
    std::uint64_t otherGame = 0;   // another key or version
    std::uint64_t repeated = 0;    // from a host already reported in this scan
    std::uint64_t reported = 0;    // callback calls
};

/// One IPv4 address of this machine.
struct InterfaceAddress {
    std::string interfaceName;  // "eth0"
    std::string address;        // dotted, "10.0.0.7"
    bool loopback = false;
};
/// The IPv4 addresses of the interfaces that are up: those of `interfaceName` ("all": every
/// interface; "lo": 127.0.0.1), in the system's order.
std::vector<InterfaceAddress> interfaceAddresses(const std::string& interfaceName = "all");

class DiscoveryService {
public:
    using Callback = std::function<void(const DiscoveredHost&)>;

    explicit DiscoveryService(DiscoveryConfig config = {});
    ~DiscoveryService(); // stops
    DiscoveryService(const DiscoveryService&) = delete;
    DiscoveryService& operator=(const DiscoveryService&) = delete;

    /// The reason a config cannot be used, or empty: a text of 1024 characters or more, a text
    /// that is not UTF-8, port 0, an interval under 1 ms, an empty interface name, a source
    /// address that is not dotted IPv4.
    static std::string validate(const DiscoveryConfig& config);

    const DiscoveryConfig& config() const { return config_; }
    /// Takes a new config; refused (false) while broadcasting or listening.
    bool setConfig(DiscoveryConfig config);

    /// Host: opens the sending socket and sends the first datagram at the next poll(). False
    /// (with the reason in lastError() and the log) when the config is refused or the socket
    /// cannot be made; already broadcasting answers true.
    bool startBroadcasting();
    void stopBroadcasting();
    bool isBroadcasting() const { return sendSocket_ >= 0; }

    /// Client: forgets the hosts reported so far and listens (opening the socket if needed).
    /// False as for startBroadcasting.
    bool startScanning();
    void stopScanning();
    bool isListening() const { return listenSocket_ >= 0; }

    /// Stops both.
    void stop();

    /// Called each frame: broadcasts when the interval has passed, then reads every datagram
    /// waiting (at most MAX_READS_PER_POLL) and reports new hosts through the callback.
    void poll();
    void poll(std::chrono::steady_clock::time_point now);
    static constexpr int MAX_READS_PER_POLL = 256;

    /// Receives each newly heard host; may be empty. Safe to replace from inside the callback.
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    /// The addresses reported since the last startScanning(), in the order first heard.
    const std::vector<std::string>& reportedAddresses() const { return reported_; }
    const DiscoveryStats& stats() const { return stats_; }
    const std::string& lastError() const { return lastError_; }

    /// Where a broadcast would go now (dotted IPv4), for the config's interface setting.
    std::vector<std::string> broadcastTargets() const;

private:
    bool fail(std::string reason);
    void broadcast();
    void receive();

    DiscoveryConfig config_;
    Callback callback_;
    int sendSocket_ = -1;
    int listenSocket_ = -1;
    std::vector<std::uint8_t> datagram_;  // what broadcasting sends
    std::vector<std::uint8_t> readBuffer_;
    std::chrono::steady_clock::time_point nextSend_{};
    std::vector<std::string> reported_;
    DiscoveryStats stats_;
    std::string lastError_;
};

} // namespace tov::net
