#pragma once
// A scripted remote player for the session tests: a raw ENet client on loopback that speaks the
// wire format itself, so a test can send well-formed and malformed messages and see exactly what
// the host sends back.

#include "platform/net/Wire.h"

#include <enet/enet.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tov::test {

struct Received {
    net::MessageType type{};
    std::uint32_t netId = 0;
    std::uint32_t messageId = 0;
    std::uint32_t connection = 0;
    bool isLocalPlayer = false;
    std::vector<std::uint8_t> payload;
};

class NetTestPeer {
public:
    explicit NetTestPeer(std::uint16_t port, bool autoJoin = true) : autoJoin_(autoJoin) {
        enet_initialize();
        host_ = enet_host_create(nullptr, 1, 1, 0, 0);
        ENetAddress a;
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer_ = enet_host_connect(host_, &a, 1, 0);
    }
    ~NetTestPeer() {
        if (peer_ && connected_) enet_peer_disconnect_now(peer_, 0);
        enet_host_destroy(host_);
    }
    NetTestPeer(const NetTestPeer&) = delete;
    NetTestPeer& operator=(const NetTestPeer&) = delete;

    /// Takes in what arrived (waiting up to `ms` for the first event) and flushes what was sent.
    void service(std::uint32_t ms = 1) {
        ENetEvent e;
        bool first = true;
        while ((first ? enet_host_service(host_, &e, ms) : enet_host_check_events(host_, &e)) > 0) {
            first = false;
            if (e.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) connected_ = false, disconnected_ = true;
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            std::string error;
            auto m = net::decodeMessage({e.packet->data, e.packet->dataLength}, error);
            if (m) {
                Received r{m->type, m->netId, m->messageId, m->connection, m->isLocalPlayer,
                           {m->payload.begin(), m->payload.end()}};
                if (r.type == net::MessageType::Welcome) {
                    connection = static_cast<int>(r.connection);
                    if (autoJoin_) {
                        sendRaw({static_cast<std::uint8_t>(net::MessageType::Ready)});
                        sendRaw({static_cast<std::uint8_t>(net::MessageType::AddPlayer)});
                    }
                }
                if (r.type == net::MessageType::Spawn) {
                    owners[r.netId] = static_cast<int>(r.connection);
                    if (r.isLocalPlayer) myNetId = r.netId;
                }
                received.push_back(std::move(r));
            }
            enet_packet_destroy(e.packet);
        }
        enet_host_flush(host_);
    }

    void sendRaw(const std::vector<std::uint8_t>& bytes) {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer_, 0, p) != 0) enet_packet_destroy(p);  // refused once the host let go of us
        enet_host_flush(host_);
    }
    /// A command of the player controller on object `netId` (default: this peer's own player).
    void command(const std::string& name, const std::vector<std::string>& types = {}, const std::vector<Value>& args = {},
                 std::uint32_t netId = 0) {
        net::Writer w = net::beginCall(net::MessageType::Command, netId ? netId : myNetId,
                                       net::messageId("GameClientController", "Cmd", name));
        net::encodeArguments(w, types, args);
        sendRaw(w.bytes());
    }

    /// Remote calls received so far with this class and method name.
    std::vector<const Received*> calls(const std::string& cls, const std::string& kind, const std::string& method) const {
        std::vector<const Received*> out;
        const std::uint32_t id = net::messageId(cls, kind, method);
        for (const Received& r : received)
            if ((r.type == net::MessageType::Rpc || r.type == net::MessageType::TargetRpc) && r.messageId == id)
                out.push_back(&r);
        return out;
    }
    std::vector<const Received*> rpcs(const std::string& method) const { return calls("GameClientController", "Rpc", method); }
    /// The netId of the player object owned by `owner`, or 0.
    std::uint32_t objectOf(int owner) const {
        for (auto& [id, o] : owners)
            if (o == owner) return id;
        return 0;
    }

    /// While `down`, everything that reaches this player is lost on the way (its link is down).
    void loseIncoming(bool down) {
        host_->intercept = down ? +[](ENetHost*, ENetEvent*) { return 1; } : nullptr;
    }

    bool connected() const { return connected_; }
    bool disconnected() const { return disconnected_; }
    int connection = -1;
    std::uint32_t myNetId = 0;
    std::map<std::uint32_t, int> owners;
    std::vector<Received> received;

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool autoJoin_ = true;
    bool connected_ = false;
    bool disconnected_ = false;
};

} // namespace tov::test
