// The session layer on loopback. (a) A claim (CmdSendTargetFound) answered by RpcTargetFound,
// both sides serviced in a tight loop, beside a raw ENet ping-pong of the same sizes; (b) a 1 MiB
// array sent to three clients: frames taken, fragments and a byte-for-byte comparison; (c) the
// host's time per frame with eight clients connected and idle.

#include "net/NetTestPeer.h"

#include "app/Systems.h"
#include "net/GameClientController.h"
#include "net/NetworkTransmitter.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/net/NetworkSession.h"
#include "state/ApplicationState.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tov {
namespace {

using test::NetTestPeer;

// Host and clients share one process and one thread, so nothing moves unless step() runs or a
// benchmark services both sides itself. The constructor returns once each client has a net id and
// its TargetSetIdentity, with their message logs emptied.
struct Match {
    explicit Match(int clients) {
        Log::setStderrEnabled(false);
        Prefs::store().openInMemory();
        ApplicationState::mode = ApplicationMode::NETWORK_HOST;
        ApplicationState::playerName = "Host";
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        // Port 0 lets the system pick a free port; the peers below read the real one from
        // session().port().
        session().startHost("127.0.0.1", 0);
        engine->run(2, kDt);
        for (int i = 0; i < clients; ++i) {
            peers.push_back(std::make_unique<NetTestPeer>(session().port()));
            // The peer has to be in `peers` before this wait, since step() services only what is
            // in that vector. The command that follows needs the net id too.
            NetTestPeer& p = *peers.back();
            while (!p.myNetId) step();
            p.command("CmdAddPlayerOnServerNew", {"string", "string"},
                      {Value::string("P" + std::to_string(i + 1)), Value::string("1.0")});
            while (p.calls("GameClientController", "TargetRpc", "TargetSetIdentity").empty()) step();
        }
        // Ten more frames let late joining traffic arrive before the logs are cleared, so a
        // benchmark starts without it.
        for (int i = 0; i < 10; ++i) step();
        for (auto& p : peers) p->received.clear();
    }
    // Clients go first, while the host they are connected to still exists. The mode is static and
    // outlives the match, so it is put back after the engine is gone.
    ~Match() {
        peers.clear();
        engine.reset();
        ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
    }
    // The host's frame comes first, then each client takes in what has reached it; what a client
    // sends here is seen by the host in the next step at the earliest.
    void step() {
        engine->step(kDt);
        for (auto& p : peers) p->service(0);
    }
    NetworkSession& session() { return engine->get<NetworkSession>(); }

    static constexpr float kDt = 1.f / 60.f;
    std::unique_ptr<Engine> engine;
    std::vector<std::unique_ptr<NetTestPeer>> peers;
};

void BM_ClaimRoundTrip(benchmark::State& state) {
    Match m(1);
    NetTestPeer& p = *m.peers[0];
    auto& server = *GameClientController::serverGameController;
    const std::uint32_t found = net::messageId("GameClientController", "Rpc", "RpcTargetFound");
    // the client's message as its session layer builds it (identifiers come from a table)
    const auto claim = net::beginCall(net::MessageType::Command, p.myNetId,
                                      net::messageId("GameClientController", "Cmd", "CmdSendTargetFound")).bytes();
    for (auto _ : state) {
        server.targetFound = false;
        // The log still holds earlier answers, so only entries from this index on may end the
        // wait.
        const std::size_t before = p.received.size();
        p.sendRaw(claim);
        bool answered = false;
        // Order matters within a pass: poll() takes in the claim, flush() sends the answer out,
        // service() lets the client receive it. No engine frame runs here, so frame time stays out
        // of the figure.
        while (!answered) {
            m.session().poll();
            m.session().flush();
            p.service(0);
            for (std::size_t i = before; i < p.received.size(); ++i) answered |= p.received[i].messageId == found;
        }
        // Keeps the log from growing over many iterations. It is done after the answer is found,
        // so the next `before` is simply 0.
        if (p.received.size() > 1000) p.received.clear();
    }
}
BENCHMARK(BM_ClaimRoundTrip)->Unit(benchmark::kMicrosecond);

/// The same exchange without the session layer: a 6-byte packet out, a 16-byte packet back.
void BM_RawEnetPingPong(benchmark::State& state) {
    enet_initialize();
    ENetAddress a;
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = 0;
    ENetHost* server = enet_host_create(&a, 4, 1, 0, 0);
    a.port = server->address.port;
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetPeer* toServer = enet_host_connect(client, &a, 1, 0);
    ENetEvent e;
    bool connected = false;
    // Both ends must be serviced for ENet's handshake. The client's event ends the loop; the
    // server's own connect event may surface in the timed loop, which acts on receive events
    // alone.
    while (!connected) {
        enet_host_service(server, &e, 1);
        if (enet_host_service(client, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
    }
    const std::uint8_t ping[6] = {3, 1, 0x50, 0xF4, 0x2F, 0x87};
    std::uint8_t pong[16] = {14, 1};
    for (auto _ : state) {
        // ENet copies the bytes and owns a packet once it is sent, so the sender does not destroy
        // it; the receiver destroys what it gets. The flush sends at once instead of at the next
        // service call.
        enet_peer_send(toServer, 0, enet_packet_create(ping, sizeof ping, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        bool answered = false;
        while (!answered) {
            while (enet_host_service(server, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_peer_send(e.peer, 0, enet_packet_create(pong, sizeof pong, ENET_PACKET_FLAG_RELIABLE));
                    enet_packet_destroy(e.packet);
                }
            enet_host_flush(server);
            while (enet_host_service(client, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    answered = true;
                    enet_packet_destroy(e.packet);
                }
        }
    }
    enet_peer_disconnect_now(toServer, 0);
    enet_host_destroy(client);
    enet_host_destroy(server);
}
BENCHMARK(BM_RawEnetPingPong)->Unit(benchmark::kMicrosecond);

void BM_MegabyteToThreeClients(benchmark::State& state) {
    Match m(3);
    auto* tx = GameClientController::serverGameController->gameObject().getComponent<NetworkTransmitter>();
    ByteArray data;
    // 13 is odd, so the pattern runs through all 256 byte values before it repeats: 0, 13, 26, and
    // at i = 20, 260 wraps to 4. A fragment shifted by anything but a multiple of 256 bytes shows
    // up in the comparison.
    for (int i = 0; i < (1 << 20); ++i) data.data.push_back(static_cast<std::uint8_t>(i * 13));
    std::int32_t id = 100;
    double frames = 0, fragments = 0, equal = 1;
    for (auto _ : state) {
        bool sent = false;
        // The handler holds a reference to this iteration's `sent`, so it has to be removed before
        // the iteration ends.
        int token = tx->OnDataComepletelySent.add([&](std::int32_t, const std::vector<std::uint8_t>&) { sent = true; });
        for (auto& p : m.peers) p->received.clear();
        tx->SendBytesToClients(++id, data);
        int f = 0;
        while (!sent) {
            m.step();
            ++f;
        }
        tx->OnDataComepletelySent.remove(token);
        // The host is no longer stepped here: the clients only collect what is still on its way.
        // These rounds are not counted in `frames`.
        for (int i = 0; i < 50; ++i)
            for (auto& p : m.peers) p->service(1);
        frames = f;
        for (auto& p : m.peers) {
            // The recorded fragments are put together after the transfer, in order of arrival.
            // `whole` starts empty, so a transfer that never completes counts as unequal.
            TransferReassembly r;
            r.prepare(id, 1 << 20);
            std::vector<std::uint8_t> whole;
            auto got = p->calls("NetworkTransmitter", "Rpc", "RpcReceiveBytes");
            fragments = static_cast<double>(got.size());
            for (auto* g : got) {
                std::vector<Value> v;
                net::decodeArguments(g->payload, {"int", "bytes"}, v);
                r.receive(id, {v[1].asString().begin(), v[1].asString().end()}, &whole);
            }
            // Never set back to 1: one mismatch in one client or iteration marks the whole run.
            if (whole != data.data) equal = 0;
        }
    }
    state.counters["frames"] = frames;
    state.counters["fragments"] = fragments;
    state.counters["bytes_equal"] = equal;
}
BENCHMARK(BM_MegabyteToThreeClients)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HostFrameWithEightIdleClients(benchmark::State& state) {
    Match m(8);
    for (auto _ : state) {
        // The engine is stepped directly, not through m.step(), so that the clients' share can be
        // serviced with the clock paused.
        m.engine->step(Match::kDt);
        state.PauseTiming();
        for (auto& p : m.peers) p->service(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HostFrameWithEightIdleClients)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tov

BENCHMARK_MAIN();
