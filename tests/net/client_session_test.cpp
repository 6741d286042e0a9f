// The session layer as a client: the game joins a scripted host (a raw ENet host in the test that
// speaks the wire format), so every message a client can receive, well-formed or not, is sent on
// purpose.

#include "app/Systems.h"
#include "net/GameClientController.h"
#include "net/NetworkTransmitter.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/net/NetworkSession.h"
#include "state/ApplicationState.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tov {
namespace {

// Connects a headless Engine's NetworkSession over loopback to a plain ENet host that the fixture
// owns, then feeds the client hand-built messages. SetUp resets the global state and waits until
// the connect event has filled peer_, which send() needs. Tests call join() to get two spawned
// controllers, send further messages, and then look at the controllers, the refusal counter and
// the captured log. Both ends run on the test's thread, so a sent message has no effect until
// pump() steps the engine, and client traffic reaches fromClient only through serviceHost().
class ClientSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Prefs::store().openInMemory();
        ApplicationState::mode = ApplicationMode::NETWORK_CLIENT;
        ApplicationState::CONNECTED = false;
        ApplicationState::localPlayerIdentity.clear();
        ApplicationState::playerName = "Cleo";
        enet_initialize();
        ENetAddress a;
        enet_address_set_host_ip(&a, "127.0.0.1");
        // Port 0 makes the system pick a free port; ENet stores the real one in host_->address,
        // where startClient reads it below.
        a.port = 0;
        host_ = enet_host_create(&a, 4, 1, 0, 0);
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        session().onClientDisconnect = [this] { lost = true; };
        ASSERT_TRUE(session().startClient("127.0.0.1", host_->address.port));
        ASSERT_TRUE(pumpUntil([&] { return peer_ != nullptr; }));
    }
    // The engine goes first, while host_ and the `lost` flag captured by the disconnect callback
    // still exist. ApplicationState is global, so it is put back by hand or the next test would
    // start in client mode.
    void TearDown() override {
        engine.reset();
        enet_host_destroy(host_);
        ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
        ApplicationState::CONNECTED = false;
        ApplicationState::localPlayerIdentity.clear();
        Log::setStderrEnabled(true);
    }
    NetworkSession& session() { return engine->get<NetworkSession>(); }

    // Takes events until a wait of 1 ms brings none. A received packet belongs to the receiver, so
    // its bytes are copied out before it is destroyed.
    void serviceHost() {
        ENetEvent e;
        while (enet_host_service(host_, &e, 1) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) peer_ = e.peer;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                fromClient.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
            }
        }
    }
    // Steps the client before servicing the host, so what the client sends in a frame can be
    // collected in the same pass. The 1/60 s is simulated time; nothing sleeps for it.
    void pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine->step(1.f / 60.f);
            serviceHost();
        }
    }
    // Tests the condition before each frame and once more after the last, so a condition that
    // already holds costs no frame. The default 300 frames are 5 simulated seconds.
    bool pumpUntil(const std::function<bool()>& done, int frames = 300) {
        for (int i = 0; i < frames && !done(); ++i) pump(1);
        return done();
    }
    // Reliable packets on the one channel arrive in the order sent, which lets join() send its
    // three messages back to back. The flush puts the packet out without waiting for the next
    // serviceHost().
    void send(const std::vector<std::uint8_t>& bytes) {
        enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    void send(const net::Writer& w) { send(w.bytes()); }
    /// Welcome as connection 1, then the host's object (netId 1) and this client's own (netId 2).
    void join() {
        net::Writer welcome = net::beginMessage(net::MessageType::Welcome);
        welcome.packedUInt(1);
        send(welcome);
        send(spawn(1, 0, false, "Hana", "1.0.0"));
        send(spawn(2, 1, true, "", "low"));
        // A failed ASSERT here returns from join() only; the calling test goes on.
        ASSERT_TRUE(pumpUntil([&] { return GameClientController::all().size() == 2 && ApplicationState::localGameControllerClient; }));
    }
    // Fields are read by position, so this order is the format: object id, owner, local flag, a
    // zero, then the two strings that end up in myName and myAppVersion.
    static net::Writer spawn(std::uint32_t netId, std::uint32_t owner, bool local, const std::string& name,
                             const std::string& version) {
        net::Writer w = net::beginMessage(net::MessageType::Spawn);
        w.packedUInt(netId);
        w.packedUInt(owner);
        w.byte(local ? 1 : 0);
        w.packedUInt(0);
        w.string(name);
        w.string(version);
        return w;
    }
    // `kind` picks the message type and is also part of the message identifier. It is wrapped in
    // std::string because comparing two char pointers would compare addresses, not text.
    static net::Writer rpc(std::uint32_t netId, const char* cls, const char* kind, const char* method,
                           const std::vector<std::string>& types, const std::vector<Value>& args) {
        net::Writer w = net::beginCall(std::string(kind) == "TargetRpc" ? net::MessageType::TargetRpc : net::MessageType::Rpc,
                                       netId, net::messageId(cls, kind, method));
        net::encodeArguments(w, types, args);
        return w;
    }
    GameClientController* controller(std::uint32_t netId) {
        for (GameClientController* c : GameClientController::all())
            if (c->netId() == netId) return c;
        return nullptr;
    }

    LogCapture log;
    std::unique_ptr<Engine> engine;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    std::vector<std::vector<std::uint8_t>> fromClient;
    bool lost = false;
};

TEST_F(ClientSessionTest, AJoiningClientDeclaresItselfReadyAsksForItsPlayerAndRegisters) {
    join();
    // join() returns once both controllers exist, which may be before the registering command has
    // reached the host.
    ASSERT_TRUE(pumpUntil([&] { return fromClient.size() >= 3; }));
    EXPECT_EQ(fromClient[0], std::vector<std::uint8_t>{1});  // ready
    EXPECT_EQ(fromClient[1], std::vector<std::uint8_t>{2});  // add player
    std::string error;
    auto m = net::decodeMessage(fromClient[2], error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->type, net::MessageType::Command);
    EXPECT_EQ(m->netId, 2u);
    // Written as a literal, so a change to how identifiers are computed fails here instead of
    // shifting both ends together.
    EXPECT_EQ(m->messageId, 0x35D69BD5u);  // CmdAddPlayerOnServerNew
    std::vector<Value> args;
    ASSERT_EQ(net::decodeArguments(m->payload, {"string", "string"}, args), "");
    EXPECT_EQ(args[0], Value::string("Cleo"));
    EXPECT_TRUE(session().clientConnected());
    EXPECT_EQ(session().localConnection(), 1);
    EXPECT_EQ(controller(1)->myName, "Hana");  // the initial state of the host's object
    EXPECT_EQ(controller(1)->myAppVersion, "1.0.0");
}

TEST_F(ClientSessionTest, OnlyTheOwnersCopyGetsItsIdentityAndStateUpdatesFollowTheMask) {
    join();
    send(rpc(2, "GameClientController", "TargetRpc", "TargetSetIdentity", {"string", "string"},
             {Value::string("Cleo"), Value::string("CXN_1")}));
    ASSERT_TRUE(pumpUntil([&] { return ApplicationState::CONNECTED; }));
    EXPECT_EQ(ApplicationState::localPlayerIdentity, "CXN_1");
    EXPECT_EQ(controller(2)->networkIdentity, "CXN_1");
    EXPECT_EQ(controller(1)->networkIdentity, "");

    // Sends a State message for object 1. The block is a mask followed by just the fields whose
    // bits are set, lowest bit first.
    auto state = [&](std::vector<std::uint8_t> block) {
        net::Writer w = net::beginMessage(net::MessageType::State);
        w.packedUInt(1);
        w.raw(block);
        send(w);
        pump(3);
    };
    state({4, 3, '2', '.', '0'});  // mask 4: the version only
    EXPECT_EQ(controller(1)->myAppVersion, "2.0");
    EXPECT_EQ(controller(1)->myName, "Hana");
    // 5 is 1 + 4: the score 7 comes first, then the string length 3 and its characters.
    state({5, 7, 3, '3', '.', '0'});  // mask 5: score, then version
    EXPECT_EQ(controller(1)->myScore, 7);
    EXPECT_EQ(controller(1)->myAppVersion, "3.0");
    const auto refused = session().refusedMessages();
    state({0});  // mask 0: nothing changes
    EXPECT_EQ(controller(1)->myScore, 7);
    EXPECT_EQ(session().refusedMessages(), refused);
}

TEST_F(ClientSessionTest, MalformedAndMisdirectedMessagesAreDroppedAndLogged) {
    join();
    auto command = net::beginCall(net::MessageType::Command, 1, net::messageId("GameClientController", "Cmd", "CmdPlayerReady"));
    send(command);
    pump(3);
    EXPECT_TRUE(log.has(LogLevel::Error, "Command CmdPlayerReady called on client."));

    net::Writer truncated = net::beginCall(net::MessageType::Rpc, 1, net::messageId("GameClientController", "Rpc", "RpcTargetFound"));
    // The string claims 9 characters but one follows.
    truncated.raw(std::vector<std::uint8_t>{9, 'A'});
    // Well-formed as a message, so it is kept out of the table: its 6 bytes are wrong only against
    // the 4 announced for transfer 3 further down.
    net::Writer overrun = rpc(2, "NetworkTransmitter", "Rpc", "RpcReceiveBytes", {"int", "bytes"},
                              {Value::number(3), Value::string("abcdef")});
    // Each entry pairs a message with the text its refusal must leave in the log.
    const std::pair<const char*, std::vector<std::uint8_t>> bad[] = {
        {"unknown object", rpc(99, "GameClientController", "Rpc", "RpcStartLevel", {}, {}).bytes()},
        {"runs past the message end", truncated.bytes()},
        {"is not a remote call", net::beginCall(net::MessageType::Rpc, 1, net::messageId("GameClientController", "Cmd", "CmdPlayerReady")).bytes()},
        {"unknown message identifier", net::beginCall(net::MessageType::Rpc, 1, 0xDEADBEEF).bytes()},
        {"exists", spawn(2, 1, true, "x", "y").bytes()},
        {"has flags this object does not have", [] {
             net::Writer w = net::beginMessage(net::MessageType::State);
             w.packedUInt(1);
             w.packedUInt(8);
             return w.bytes();
         }()},
    };
    // The counter is read afresh for each entry, so every message must add exactly one refusal.
    for (auto& [why, bytes] : bad) {
        SCOPED_TRACE(why);
        const auto refused = session().refusedMessages();
        send(bytes);
        ASSERT_TRUE(pumpUntil([&] { return session().refusedMessages() == refused + 1; }, 30));
        EXPECT_TRUE(log.contains(why));
    }
    // a fragment past its announced array ends that transfer without writing past it
    send(rpc(2, "NetworkTransmitter", "Rpc", "RpcPrepareToReceiveBytes", {"int", "int"}, {Value::number(3), Value::number(4)}));
    send(overrun);
    pump(3);
    EXPECT_TRUE(log.contains("transfer 3 ended: fragment of 6 bytes at 0 runs past the announced 4 bytes"));
    EXPECT_TRUE(controller(2)->gameObject().getComponent<NetworkTransmitter>()->reassembly.entries().empty());
    send(rpc(2, "NetworkTransmitter", "Rpc", "RpcPrepareToReceiveBytes", {"int", "int"},
             {Value::number(4), Value::number(64 * 1024 * 1024 + 1)}));
    // 64 * 1024 * 1024 + 1 is 67108865, one byte over 64 MiB, and the announcement itself is
    // refused before any fragment is sent.
    pump(3);
    EXPECT_TRUE(log.contains("transfer 4 refused: announced size 67108865"));
    // None of the bad messages may cost the client its connection.
    EXPECT_TRUE(session().active());
}

TEST_F(ClientSessionTest, LosingTheHostStopsTheClientAndItsObjects) {
    join();
    enet_peer_disconnect_now(peer_, 0);
    enet_host_flush(host_);
    ASSERT_TRUE(pumpUntil([&] { return lost; }));
    EXPECT_FALSE(session().active());
    // The controllers are checked a frame after the session, which leaves room for removal that
    // completes in the next step.
    pump(1);
    EXPECT_TRUE(GameClientController::all().empty());
}

} // namespace
} // namespace tov
