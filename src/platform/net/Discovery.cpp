/*
 * Announces a host over IPv4 UDP broadcast and collects the announcements of others, with one
 * socket for each role. A start call validates the config, prepares its socket and stores the
 * descriptor last, so a descriptor of 0 or more marks a role that is ready to run. After that,
 * poll() drives everything: it sends the datagram encoded at start when the interval is due, then
 * drains the listening socket, filtering by decoding, key, version and sender address before the
 * callback runs. Both roles share the config, which is frozen while either is active.
 */
#include "platform/net/Discovery.h"

#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tov::net {

namespace {

constexpr const char* LOOPBACK_BROADCAST = "127.255.255.255";

std::string dotted(const in_addr& a) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// Reads errno, so it must run before any other call that may change it; the failure paths below
// build their text first and close the socket afterwards.
std::string errnoText(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// Adds O_NONBLOCK to the flags already set instead of replacing them. Both sockets need it:
// without it, receive() would hang in recvfrom once the queue is empty.
bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Resetting the descriptor to -1 is what turns isBroadcasting() or isListening() false, and it
// makes a second call harmless.
void closeSocket(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

DiscoveryService::DiscoveryService(DiscoveryConfig config) : config_(std::move(config)) {}

DiscoveryService::~DiscoveryService() { stop(); }

// The constructor and setConfig() store a config unchecked; both start calls run this before they
// open a socket. The text limit counts characters, not bytes, and is exclusive: with a limit of
// 1024, 1023 characters pass and 1024 are refused.
std::string DiscoveryService::validate(const DiscoveryConfig& c) {
    const auto characters = discovery::utf8Characters(c.data);
    if (!characters) return "the broadcast text is not valid UTF-8";
    if (*characters >= discovery::MAX_TEXT_CHARACTERS)
        return "the broadcast text has " + std::to_string(*characters) + " characters; it must be shorter than " +
               std::to_string(discovery::MAX_TEXT_CHARACTERS);
    if (c.port == 0) return "the discovery port is 0; give a fixed port that every device uses";
    if (c.interval.count() < 1) return "the broadcast interval must be at least 1 ms";
    if (c.interfaceName.empty()) return "no interface given; use \"lo\", \"all\" or an interface name";
    if (!c.sourceAddress.empty()) {
        in_addr a{};
        if (::inet_pton(AF_INET, c.sourceAddress.c_str(), &a) != 1)
            return "the source address \"" + c.sourceAddress + "\" is not a dotted IPv4 address";
    }
    return {};
}

bool DiscoveryService::setConfig(DiscoveryConfig config) {
    if (isBroadcasting() || isListening()) {
        Log::warning("Discovery: the config cannot change while broadcasting or listening; stop() first");
        return false;
    }
    config_ = std::move(config);
    return true;
}

// The result is false in every case, so a start method can record, log and return a failure in one
// statement. The text stays in lastError_ until a later start succeeds.
bool DiscoveryService::fail(std::string reason) {
    lastError_ = std::move(reason);
    Log::error("Discovery: " + lastError_);
    return false;
}

// "lo" is answered without asking the system. An interface with two IPv4 addresses gives two
// entries; an unknown name, or a failed getifaddrs, gives an empty list.
std::vector<InterfaceAddress> interfaceAddresses(const std::string& interfaceName) {
    if (interfaceName == "lo") return {{"lo", "127.0.0.1", true}};
    const bool all = interfaceName == "all";
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // The system may list an interface without an address, so the null test has to come before
        // the family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        if (!all && interfaceName != i->ifa_name) continue;
        const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        out.push_back({i->ifa_name, dotted(a->sin_addr), (i->ifa_flags & IFF_LOOPBACK) != 0});
    }
    ::freeifaddrs(list);
    return out;
}

std::vector<std::string> DiscoveryService::broadcastTargets() const {
    if (config_.interfaceName == "lo") return {LOOPBACK_BROADCAST};
    const bool all = config_.interfaceName == "all";
    std::vector<std::string> targets;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return targets;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr) continue;
        if (!all && config_.interfaceName != i->ifa_name) continue;
        const auto* b = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr);
        std::string target = dotted(b->sin_addr);
        // Interfaces on the same network can share a broadcast address; listing it once keeps
        // listeners from getting the same datagram twice per interval.
        if (std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
    }
    ::freeifaddrs(list);
    return targets;
}

bool DiscoveryService::startBroadcasting() {
    if (isBroadcasting()) return true;
    if (auto reason = validate(config_); !reason.empty()) return fail("not broadcasting: " + reason);
    const auto targets = broadcastTargets();
    const bool named = config_.interfaceName != "all" && config_.interfaceName != "lo";
    // Only a named interface is refused for having no target. "all" may start with none, because
    // broadcast() asks for the targets again each time.
    if (named && targets.empty())
        return fail("not broadcasting: interface \"" + config_.interfaceName +
                    "\" has no IPv4 broadcast address; use \"all\" or another interface");

    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return fail("not broadcasting: " + errnoText("socket"));
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 || !setNonBlocking(fd)) {
        std::string reason = errnoText("setsockopt");
        ::close(fd);
        return fail("not broadcasting: " + reason);
    }
    if (!config_.sourceAddress.empty()) {
        sockaddr_in local{};
        // The port stays 0 from the initialisation, so the system picks a free one.
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, config_.sourceAddress.c_str(), &local.sin_addr);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            std::string reason = errnoText("bind");
            ::close(fd);
            return fail("not broadcasting from " + config_.sourceAddress + ": " + reason);
        }
    }
    sendSocket_ = fd;
    // Encoded once and reused for each send. It cannot drift from the config, since setConfig()
    // refuses changes until broadcasting stops.
    datagram_ = discovery::encode({.key = config_.key,
                                   .version = config_.version,
                                   .subVersion = config_.subVersion,
                                   .gamePort = config_.gamePort,
                                   .text = config_.data});
    nextSend_ = {}; // the first poll sends
    lastError_.clear();
    std::string list;
    for (const auto& t : targets) list += (list.empty() ? "" : ", ") + t;
    Log::info("Discovery: broadcasting on port " + std::to_string(config_.port) + " (" + config_.interfaceName +
              ": " + (list.empty() ? "no broadcast address yet" : list) + ")");
    return true;
}

void DiscoveryService::stopBroadcasting() { closeSocket(sendSocket_); }

bool DiscoveryService::startScanning() {
    // Cleared ahead of the early return, so calling this while already listening begins a new scan
    // on the same socket and known hosts are reported again.
    reported_.clear();
    if (isListening()) return true;
    if (auto reason = validate(config_); !reason.empty()) return fail("not listening: " + reason);

    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return fail("not listening: " + errnoText("socket"));
    const int on = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(config_.port);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 || !setNonBlocking(fd) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        std::string reason = errnoText("listening socket");
        ::close(fd);
        return fail("not listening on port " + std::to_string(config_.port) + ": " + reason);
    }
    listenSocket_ = fd;
    // One byte more than the largest valid datagram; receive() rejects anything longer than the
    // limit before decoding.
    readBuffer_.assign(discovery::MAX_DATAGRAM_BYTES + 1, 0);
    lastError_.clear();
    Log::info("Discovery: listening on port " + std::to_string(config_.port));
    return true;
}

void DiscoveryService::stopScanning() { closeSocket(listenSocket_); }

void DiscoveryService::stop() {
    stopBroadcasting();
    stopScanning();
}

void DiscoveryService::poll() { poll(std::chrono::steady_clock::now()); }

void DiscoveryService::poll(std::chrono::steady_clock::time_point now) {
    if (isBroadcasting() && now >= nextSend_) {
        broadcast();
        // Counted from the current poll, not from the previous due time, so a long pause causes
        // one send and no burst. With a 1000 ms interval, a send at 1016 ms makes the next one due
        // at 2016 ms.
        nextSend_ = now + config_.interval;
    }
    if (isListening()) receive();
}

void DiscoveryService::broadcast() {
    // A failed send is counted and the loop goes on to the next target; there is no retry before
    // the next interval.
    for (const auto& target : broadcastTargets()) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(config_.port);
        ::inet_pton(AF_INET, target.c_str(), &to.sin_addr);
        const ssize_t n = ::sendto(sendSocket_, datagram_.data(), datagram_.size(), 0,
                                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n == static_cast<ssize_t>(datagram_.size())) ++stats_.sent;
        else ++stats_.sendFailed;
    }
}

void DiscoveryService::receive() {
    // The cap bounds the work of one frame, and what is left waits in the socket's queue for the
    // next poll. isListening() is tested again on each pass because the callback may have stopped
    // the scan.
    for (int reads = 0; reads < MAX_READS_PER_POLL && isListening(); ++reads) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(listenSocket_, readBuffer_.data(), readBuffer_.size(), MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) return; // EAGAIN: nothing more this frame (errors from earlier sends end up here too)
        ++stats_.received;
        // MSG_TRUNC makes recvfrom return the datagram's real length even when it exceeds the
        // buffer. This test must therefore precede decode(), which would otherwise be handed a
        // length beyond the end of readBuffer_.
        if (static_cast<std::size_t>(n) > discovery::MAX_DATAGRAM_BYTES || from.sin_family != AF_INET) {
            ++stats_.malformed;
            continue;
        }
        auto datagram = discovery::decode({readBuffer_.data(), static_cast<std::size_t>(n)});
        if (!datagram) {
            ++stats_.malformed;
            continue;
        }
        if (datagram->key != config_.key || datagram->version != config_.version) {
            ++stats_.otherGame;
            continue;
        }
        std::string address = dotted(from.sin_addr);
        // The address alone identifies a host: a changed text or game port from a known address
        // counts as repeated until the next startScanning().
        if (std::find(reported_.begin(), reported_.end(), address) != reported_.end()) {
            ++stats_.repeated;
            continue;
        }
        // Stored before the callback, while address still holds its value (it is moved below). A
        // callback that calls startScanning() clears this entry too, so the same host can be
        // reported again.
        reported_.push_back(address);
        ++stats_.reported;
        if (callback_) {
            Callback callback = callback_; // the callback may replace itself or stop the service
            callback({.address = std::move(address),
                      .text = std::move(datagram->text),
                      .gamePort = datagram->gamePort,
                      .subVersion = datagram->subVersion});
        }
    }
}

} // namespace tov::net
