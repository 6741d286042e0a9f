// A small program around the discovery service for tests that need real broadcasts between
// network namespaces (tests/lan/discovery_netns.sh).
//
//   tovalinn_discovery_probe --broadcast --interface all --text "Host's Game" --duration-ms 1500
//   tovalinn_discovery_probe --listen --duration-ms 2500
//
// Prints, one per line: "TARGETS <address>..." when broadcasting, "HEARD <address> <game port>
// <text>" for every report, and at the end "SENT <n>" or "RECEIVED <n> REPORTED <n> OTHER <n>
// MALFORMED <n>". Exits 0 when it ran, 1 when the service refused to start, 2 on bad arguments.
//
// Off loopback ("all" or an interface name) it broadcasts only when told the namespace it runs in
// (--netns NAME, one made by `ip netns add`) and that is where it is, and never in the namespace
// of process 1: a manual run cannot broadcast on the machine's real network.

#include "platform/Log.h"
#include "platform/net/Discovery.h"
#include "state/ApplicationState.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

/// True when this process runs in the named namespace `name` and that is not the first one.
bool inNamedNetworkNamespace(const std::string& name) {
    struct stat self {}, named {}, init {};
    if (name.empty() || name.find('/') != std::string::npos) return false;
    if (::stat("/proc/self/ns/net", &self) != 0 || ::stat(("/run/netns/" + name).c_str(), &named) != 0) return false;
    if (!sameFile(self, named)) return false;
    return ::stat("/proc/1/ns/net", &init) != 0 || !sameFile(self, init);
}

int usage(const char* why) {
    std::cerr << "discovery probe: " << why << "\n"
              << "usage: tovalinn_discovery_probe --broadcast|--listen [--port N] [--interval-ms N]\n"
                 "         [--duration-ms N] [--interface lo|all|NAME --netns NAMESPACE] [--text TEXT]\n"
                 "         [--game-port N]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace std::chrono;
    tov::net::DiscoveryConfig config;
    config.key = tov::ApplicationState::BROADCAST_KEY;
    config.version = tov::ApplicationState::VERSION_CODE;
    config.interval = milliseconds(100);
    config.data = "Probe's Game";
    config.gamePort = 7777;
    int mode = 0; // 1 broadcast, 2 listen
    long durationMs = 2000;
    std::string netns;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--broadcast") mode = 1;
        else if (arg == "--listen") mode = 2;
        else if (arg == "--port" || arg == "--interval-ms" || arg == "--duration-ms" || arg == "--game-port" ||
                 arg == "--interface" || arg == "--text" || arg == "--netns") {
            const char* v = value();
            if (!v) return usage(("no value after " + arg).c_str());
            if (arg == "--interface") config.interfaceName = v;
            else if (arg == "--text") config.data = v;
            else if (arg == "--netns") netns = v;
            else {
                const long n = std::strtol(v, nullptr, 10);
                if (n <= 0 || n > 600000) return usage(("bad number after " + arg).c_str());
                if (arg == "--port") config.port = static_cast<std::uint16_t>(n);
                if (arg == "--interval-ms") config.interval = milliseconds(n);
                if (arg == "--duration-ms") durationMs = n;
                if (arg == "--game-port") config.gamePort = static_cast<std::uint16_t>(n);
            }
        } else return usage(("unknown argument " + arg).c_str());
    }
    if (mode == 0) return usage("give --broadcast or --listen");
    if (mode == 1 && config.interfaceName != "lo" && !inNamedNetworkNamespace(netns))
        return usage("broadcasting off loopback is only done inside a network namespace made for the test; "
                     "run it with `ip netns exec NAME` and give --netns NAME");

    tov::net::DiscoveryService discovery(config);
    discovery.setCallback([](const tov::net::DiscoveredHost& host) {
        std::cout << "HEARD " << host.address << " " << host.gamePort << " " << host.text << std::endl;
    });
    if (mode == 1) {
        if (!discovery.startBroadcasting()) return 1;
        std::cout << "TARGETS";
        for (const auto& t : discovery.broadcastTargets()) std::cout << " " << t;
        std::cout << std::endl;
    } else if (!discovery.startScanning()) {
        return 1;
    }
    const auto end = steady_clock::now() + milliseconds(durationMs);
    while (steady_clock::now() < end) {
        discovery.poll();
        std::this_thread::sleep_for(milliseconds(5));
    }
    const auto& s = discovery.stats();
    if (mode == 1) std::cout << "SENT " << s.sent << std::endl;
    else
        std::cout << "RECEIVED " << s.received << " REPORTED " << s.reported << " OTHER " << s.otherGame
                  << " MALFORMED " << s.malformed << std::endl;
    return 0;
}
