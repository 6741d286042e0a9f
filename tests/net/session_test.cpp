// The session layer and the host's match rules, in one process: the game as host (with its own
// client) on a real ENet socket on loopback, and scripted remote players (NetTestPeer) that speak
// the wire format themselves.

#include "FreshStart.h"
#include "NetTestPeer.h"
#include "PeerPump.h"

#include "app/Systems.h"
#include "hunt/LevelManager.h"
#include "hunt/UIHandler.h"
#include "net/GameClientController.h"
#include "net/NetworkTransmitter.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Screen.h"
#include "platform/net/NetworkSession.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace tov {
namespace {

using test::NetTestPeer;

// Runs the real host inside the test process and plays the remote side by hand, so that both ends
// of each message can be checked. A test steps the engine and the scripted peers together through
// pump or pumpUntil; commands sent by a peer reach the host's controllers, and the remote calls
// that come back pile up in the peer's received messages, where rpcs and calls find them. SetUp
// has the host listening before a test body runs, players join next, and startLevel comes last
// because it reports ready only for the peers that exist by then. The log capture is the second
// witness, for effects that show only as text.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::freshStart(ApplicationMode::NETWORK_HOST);
        ApplicationState::NO_AR = true;
        ApplicationState::CONNECTED = false;
        ApplicationState::localPlayerIdentity.clear();
        ApplicationState::playerName = "Host";
        ApplicationState::multiplayerTargetsToSearch = 5;
        // A fixed seed gives the game the same random draws in every run.
        Random::initState(777);
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        // Port 0 lets the system choose a free port; join asks the session for the number it got.
        ASSERT_TRUE(session().startHost("127.0.0.1", 0));
        // By the end of these frames the host's own player is registered, which the tests take for
        // granted.
        pump(2);
    }
    void TearDown() override {
        peers.clear();
        engine.reset();
        // These are statics that outlive the engine, so they are put back for whichever test runs
        // next in this process.
        ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
        ApplicationState::CONNECTED = false;
        ApplicationState::localPlayerIdentity.clear();
        Input::reset();
        Log::setStderrEnabled(true);
    }

    NetworkSession& session() { return engine->get<NetworkSession>(); }
    GameClientController& host() { return *GameClientController::serverGameController; }
    // Valid only after a level has created the singleton; startLevel tests the pointer before it
    // calls this.
    LevelManager& lm() { return *LevelManager::singleton; }
    UIHandler& ui() { return *UIHandler::singleton; }

    void pump(int frames) { test::pumpWithPeers(*engine, peers, frames, kDt); }
    /// Steps until `done` holds (at most `frames` frames); answers whether it did.
    bool pumpUntil(const std::function<bool()>& done, int frames = 600) {
        // The default of 600 frames is 10 s of game time at 1/60 s a frame, however long the steps
        // really take.
        return test::pumpWithPeersUntil(*engine, peers, done, frames, kDt);
    }
    /// A scripted player that joins and registers under `name`.
    NetTestPeer& join(const std::string& name) {
        return test::joinScripted(*engine, peers, session().port(), name, 600, kDt);
    }
    /// Loads the level on the host, reports every scripted player ready and runs to the first target.
    void startLevel() {
        ASSERT_TRUE(engine->loadSceneNow("House"));
        // Only the scripted players need this command; the host's own player reports ready by
        // itself once the level is loaded.
        for (auto& p : peers) p->command("CmdPlayerReady");
        ASSERT_TRUE(pumpUntil([&] { return LevelManager::singleton && lm().currentTarget; }));
        // The host has its target before the message reaches the peers. Waiting for each of them
        // lets the tests count later RpcSetNewTarget calls from a settled start.
        for (auto& p : peers) ASSERT_TRUE(pumpUntil([&] { return !p->rpcs("RpcSetNewTarget").empty(); }));
    }
    GameClientController* controllerOf(int connection) {
        for (GameClientController* c : GameClientController::all())
            if (c->connectionToClient() == connection) return c;
        // Null means that no player object belongs to the connection, which is how a test sees
        // that a player is gone.
        return nullptr;
    }
    static std::vector<Value> args(const test::Received& r, const std::vector<std::string>& types) {
        std::vector<Value> out;
        // decodeArguments answers with an error text, empty on success. EXPECT is used because
        // gtest's ASSERT macros can't return from a function that has a result.
        EXPECT_EQ(net::decodeArguments(r.payload, types, out), "");
        return out;
    }

    static constexpr float kDt = 1.f / 60.f;
    // Declared before the engine, so it exists before SetUp starts the host and would also be
    // destroyed after it.
    LogCapture log;
    std::unique_ptr<Engine> engine;
    std::vector<std::unique_ptr<NetTestPeer>> peers;
};

TEST_F(SessionTest, AHostAloneRunsEveryCommandAtOnceAndEveryRemoteCallOnItsOwnClient) {
    ASSERT_TRUE(GameClientController::serverGameController);
    EXPECT_TRUE(log.has(LogLevel::Info, "SERVER >> Players are now: [Host(CXN_0)]"));
    EXPECT_TRUE(ApplicationState::CONNECTED);
    EXPECT_EQ(ApplicationState::localPlayerIdentity, "CXN_0");
    EXPECT_EQ(host().networkIdentity, "CXN_0");
    EXPECT_EQ(host().myName, "Host");
    startLevel();  // its own ready flag completes the set at once
    EXPECT_TRUE(log.has(LogLevel::Info, "SERVER >> ALL PLAYERS READY => START GAME!"));
    EXPECT_TRUE(log.contains("END OF TRANSFER: 0"));  // the ready marker reached its own client
    const int before = static_cast<int>(lm().remainingTargets.size());
    lm().removeCurrentTarget();
    host().CmdSendTargetFound();
    EXPECT_EQ(host().myScore, 1);
    // About 126 frames, just past the 2-second pause between a find and the next target.
    pump(static_cast<int>(2.1f / kDt));
    EXPECT_TRUE(lm().currentTarget);
    EXPECT_EQ(static_cast<int>(lm().remainingTargets.size()), before - 1);
    // A skip it asks for is never carried: nobody else can accept.
    host().askForSkip();
    // Half a second, well over the 0.2 s in which a carried skip brings the next target.
    pump(30);
    EXPECT_FALSE(log.contains("ALL PLAYERS ACCEPTED VOTE FOR SKIP"));
}

TEST_F(SessionTest, PlayersAreListedInJoinOrderAndNewcomersGetEveryPlayersInitialState) {
    NetTestPeer& a = join("Ann");
    NetTestPeer& b = join("Bob");
    EXPECT_TRUE(log.has(LogLevel::Info, "SERVER >> Players are now: [Host(CXN_0), Ann(CXN_1), Bob(CXN_2)]"));
    auto identity = a.calls("GameClientController", "TargetRpc", "TargetSetIdentity");
    ASSERT_EQ(identity.size(), 1u);
    EXPECT_EQ(identity[0]->netId, a.myNetId);
    EXPECT_EQ(args(*identity[0], {"string", "string"})[1], Value::string("CXN_1"));
    EXPECT_TRUE(b.calls("GameClientController", "TargetRpc", "TargetSetIdentity").size() == 1);
    // Bob joined last: the spawns of the host's and Ann's objects carry all three variables.
    const test::Received* annSpawn = nullptr;
    // Keeps the last spawn seen for Ann's connection. The pointer leads into Bob's list of
    // messages and is read before the next pump adds to it.
    for (auto& r : b.received)
        if (r.type == net::MessageType::Spawn && r.connection == 1) annSpawn = &r;
    ASSERT_TRUE(annSpawn);
    net::Reader reader(annSpawn->payload);
    net::SyncUpdate state;
    // The host's own controller supplies the list of variables to decode by, since all player
    // objects are of the same class.
    ASSERT_EQ(net::readSyncState(reader, host().syncVars(), true, state), "");
    ASSERT_EQ(state.values.size(), 3u);
    EXPECT_EQ(state.values[0].second, Value::number(0));
    EXPECT_EQ(state.values[1].second, Value::string("Ann"));
    EXPECT_EQ(state.values[2].second, Value::string("1.0"));

    startLevel();
    // every readiness check runs over the records in join order
    std::string checked;
    for (const std::string& t : log.texts())
        if (t.rfind("SERVER >> Checking player with id >", 0) == 0) checked += t.substr(35, 5) + " ";
    // Three ready flags cause three passes over three records, nine entries in all. Even the first
    // pass names everyone, so a pass doesn't stop at a player who isn't ready.
    EXPECT_EQ(checked, "CXN_0 CXN_1 CXN_2 CXN_0 CXN_1 CXN_2 CXN_0 CXN_1 CXN_2 ");
    EXPECT_TRUE(log.has(LogLevel::Info, "SERVER >> Players ready: 3"));
}

TEST_F(SessionTest, OfTwoClaimsInOneFrameTheFirstProcessedWinsAndBothSeeTheWinner) {
    NetTestPeer& a = join("Ann");
    NetTestPeer& b = join("Bob");
    startLevel();
    // Both claims go out with no pump between them, so the host has not handled the first when the
    // second is sent.
    a.command("CmdSendTargetFound");
    b.command("CmdSendTargetFound");
    ASSERT_TRUE(pumpUntil([&] { return a.rpcs("RpcTargetFound").size() == 1 && b.rpcs("RpcTargetFound").size() == 1; }));
    // Extra frames in which a second RpcTargetFound would arrive if the losing claim were also
    // accepted; the counts are then checked again.
    pump(10);
    for (NetTestPeer* p : {&a, &b}) {
        ASSERT_EQ(p->rpcs("RpcTargetFound").size(), 1u);
        EXPECT_EQ(args(*p->rpcs("RpcTargetFound")[0], {"string", "string"}),
                  (std::vector<Value>{Value::string("Ann"), Value::string("CXN_1")}));
    }
    EXPECT_EQ(controllerOf(1)->myScore, 1);
    EXPECT_EQ(controllerOf(2)->myScore, 0);
    // Ann's score reached Bob as an update with mask 1.
    bool sawScore = false;
    // The payload is the mask 1, which marks the first variable, followed by the new score 1.
    for (auto& r : b.received)
        if (r.type == net::MessageType::State && r.netId == a.myNetId)
            sawScore |= r.payload == std::vector<std::uint8_t>{1, 1};
    EXPECT_TRUE(sawScore);
}

TEST_F(SessionTest, AThreePlayerSkipIsCarriedOnlyWhenEveryoneAccepted) {
    NetTestPeer& a = join("Ann");
    NetTestPeer& b = join("Bob");
    startLevel();
    const std::size_t targetsBefore = a.rpcs("RpcSetNewTarget").size();
    // Asking for the skip counts as Ann's own acceptance: she sends no CmdAcceptSkipVote, and the
    // vote is still carried once the host and Bob agree.
    a.command("CmdVoteForSkip");
    ASSERT_TRUE(pumpUntil([&] { return b.rpcs("RpcVotedForSkip").size() == 1; }));
    EXPECT_TRUE(ui().acceptSkipVotePanel->activeSelf());  // the host's player is asked
    host().CmdAcceptSkipVote();                           // B accepts: C is still open
    pump(5);
    EXPECT_FALSE(log.contains("ALL PLAYERS ACCEPTED VOTE FOR SKIP"));
    // The list is in join order: index 0 is the host, 1 is Ann and 2 is Bob.
    EXPECT_TRUE(host().connectedPlayersList[1].acceptSkipVote);
    EXPECT_FALSE(host().connectedPlayersList[2].acceptSkipVote);
    b.command("CmdAcceptSkipVote");
    ASSERT_TRUE(pumpUntil([&] { return !a.rpcs("RpcSkipTarget").empty(); }));
    const float skippedAt = engine->time();
    // Carrying the skip clears every acceptance, so that the next vote doesn't start with old
    // consents.
    for (const MyNetworkPlayer& p : host().connectedPlayersList) EXPECT_FALSE(p.acceptSkipVote);
    ASSERT_TRUE(pumpUntil([&] { return a.rpcs("RpcSetNewTarget").size() == targetsBefore + 1; }));
    // The next target is due 0.2 s, or 12 frames, after the skip. Both moments are seen only at
    // whole frames and through messages, hence the margin of two and a half frames, about 0.04 s.
    EXPECT_NEAR(engine->time() - skippedAt, 0.2f, 2.5f * kDt);
}

TEST_F(SessionTest, TheLastTargetEndsTheLevelAtOnceAndARestartResetsTheScores) {
    NetTestPeer& a = join("Ann");
    startLevel();
    for (int found = 0; found < 5; ++found) {
        // Counted before the claim, so that the next announcement can be told from the earlier
        // ones.
        const std::size_t announced = a.rpcs("RpcSetNewTarget").size();
        a.command("CmdSendTargetFound");
        ASSERT_TRUE(pumpUntil([&] { return a.rpcs("RpcTargetFound").size() == static_cast<std::size_t>(found + 1); }));
        // After each of the first four finds the next claim must wait for a new target; after the
        // fifth none follows.
        if (found < 4) ASSERT_TRUE(pumpUntil([&] { return a.rpcs("RpcSetNewTarget").size() == announced + 1; }));
    }
    // the level-over call follows the last claim with no 2-second pause
    ASSERT_TRUE(pumpUntil([&] { return !a.rpcs("RpcLevelOver").empty(); }, 3));
    EXPECT_EQ(controllerOf(1)->myScore, 5);
    pump(static_cast<int>(2.2f / kDt));
    EXPECT_TRUE(log.has(LogLevel::Info, "SCORE IS NOW: Ann has 5"));
    EXPECT_TRUE(log.has(LogLevel::Info, ">>>MY<<<< SCORE IS NOW: Host has 0"));

    lm().restartLevel();
    // The first RpcStartLevel came from startLevel, so the restart makes it two.
    ASSERT_TRUE(pumpUntil([&] { return a.rpcs("RpcStartLevel").size() == 2; }));
    // Five targets were announced in the first run, so the sixth call, at index 5, is the first of
    // the restarted level.
    ASSERT_TRUE(pumpUntil([&] { return a.rpcs("RpcSetNewTarget").size() == 6; }));
    EXPECT_EQ(args(*a.rpcs("RpcSetNewTarget")[5], {"bool", "int", "int"})[0], Value::boolean(true));
    EXPECT_EQ(controllerOf(1)->myScore, 0);
}

TEST_F(SessionTest, ACommandOnAnotherPlayersObjectAndMalformedMessagesAreRefused) {
    NetTestPeer& a = join("Ann");
    NetTestPeer& b = join("Bob");
    startLevel();
    const std::uint32_t claim = net::messageId("GameClientController", "Cmd", "CmdSendTargetFound");
    const std::uint32_t startLevelRpc = net::messageId("GameClientController", "Rpc", "RpcStartLevel");
    // Builds a call whose header is well formed but whose argument bytes are free, so that a case
    // can break them without the encoder objecting.
    auto call = [](net::MessageType t, std::uint32_t netId, std::uint32_t id, std::vector<std::uint8_t> tail = {}) {
        net::Writer w = net::beginCall(t, netId, id);
        w.raw(tail);
        return w.bytes();
    };
    const std::uint32_t next = net::messageId("GameClientController", "Cmd", "CmdSendNextTargetIndex");
    // Each entry pairs a text the host must log with a message that has one thing wrong. For
    // example, the claim command takes no arguments, so a tail of one byte leaves that byte over.
    const std::pair<const char*, std::vector<std::uint8_t>> bad[] = {
        {"addressed to object", call(net::MessageType::Command, b.myNetId, claim)},
        {"unknown object", call(net::MessageType::Command, 999, claim)},
        {"unknown message identifier", call(net::MessageType::Command, a.myNetId, 0x12345678)},
        {"is not a command", call(net::MessageType::Command, a.myNetId, startLevelRpc)},
        {"truncated", call(net::MessageType::Command, a.myNetId, next, {1, 0x80})},
        {"bytes left", call(net::MessageType::Command, a.myNetId, claim, {0})},
        {"remote call sent to the host", call(net::MessageType::Rpc, a.myNetId, startLevelRpc)},
        {"unknown message type", {200, 1, 2}},
    };
    for (auto& [why, bytes] : bad) {
        SCOPED_TRACE(why);
        const auto refused = session().refusedMessages();
        a.sendRaw(bytes);
        // The counter must rise by exactly one for each message, which ties the refusal to this
        // case and not to an earlier one.
        ASSERT_TRUE(pumpUntil([&] { return session().refusedMessages() == refused + 1; }, 60));
        EXPECT_TRUE(log.contains(why));
    }
    EXPECT_TRUE(log.has(LogLevel::Error, "RPC RpcStartLevel called on server."));
    EXPECT_TRUE(a.rpcs("RpcTargetFound").empty());  // Bob's object was not claimed for Ann
    EXPECT_EQ(controllerOf(2)->myScore, 0);
    // the host keeps serving the others
    b.command("CmdSendTargetFound");
    ASSERT_TRUE(pumpUntil([&] { return b.rpcs("RpcTargetFound").size() == 1; }));
    EXPECT_EQ(controllerOf(2)->myScore, 1);
    // ... and a peer that keeps sending garbage is disconnected
    for (int i = 0; i < 8; ++i) a.sendRaw({200});
    ASSERT_TRUE(pumpUntil([&] { return a.disconnected(); }));
    EXPECT_TRUE(pumpUntil([&] { return controllerOf(1) == nullptr; }));
    EXPECT_TRUE(b.connected());
}

TEST_F(SessionTest, TransfersArriveByteExactInOneFragmentPerFrame) {
    NetTestPeer& a = join("Ann");
    NetworkTransmitter* tx = host().gameObject().getComponent<NetworkTransmitter>();
    ASSERT_TRUE(tx);
    struct Case {
        int size;
        int fragments;
    };
    // A fragment holds at most 32000 bytes, so one byte more needs a second one, and 1 << 20 =
    // 1048576 bytes need 32 full fragments and a partial one, 33 in all.
    const Case cases[] = {{5, 1}, {32000, 1}, {32001, 2}, {64000, 2}, {1 << 20, 33}};
    std::int32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ByteArray data;
        // The bytes follow from position and size: the 5-byte case sends 5, 12, 19, 26, 33.
        for (int i = 0; i < c.size; ++i) data.data.push_back(static_cast<std::uint8_t>((i * 7 + c.size) & 0xFF));
        bool sent = false;
        std::uint64_t startFrame = engine->frameCount(), doneFrame = 0;
        int token = tx->OnDataComepletelySent.add([&](std::int32_t, const std::vector<std::uint8_t>&) {
            sent = true;
            doneFrame = engine->frameCount();
        });
        // Ann's list keeps the fragments of the earlier cases, so this count marks where the
        // current transfer begins.
        const std::size_t before = a.calls("NetworkTransmitter", "Rpc", "RpcReceiveBytes").size();
        tx->SendBytesToClients(++id, data);
        ASSERT_TRUE(pumpUntil([&] { return sent; }, 100));
        // The handler holds references to locals of this loop pass, so it has to be removed before
        // they go out of scope.
        tx->OnDataComepletelySent.remove(token);
        ASSERT_TRUE(pumpUntil([&] {
            return a.calls("NetworkTransmitter", "Rpc", "RpcReceiveBytes").size() == before + c.fragments;
        }, 60));
        // announcement in frame 0, fragment k in frame k, completion one frame after the last
        EXPECT_EQ(static_cast<int>(doneFrame - startFrame), c.fragments + 1);
        // The fragments Ann got are put together again with the game's own reassembly class, and
        // whole is filled when the last one completes the transfer.
        TransferReassembly receiver;
        auto prepare = a.calls("NetworkTransmitter", "Rpc", "RpcPrepareToReceiveBytes").back();
        auto announced = args(*prepare, {"int", "int"});
        EXPECT_EQ(announced[1], Value::number(c.size));
        receiver.prepare(id, c.size);
        std::vector<std::uint8_t> whole;
        auto fragments = a.calls("NetworkTransmitter", "Rpc", "RpcReceiveBytes");
        for (std::size_t k = before; k < fragments.size(); ++k) {
            auto v = args(*fragments[k], {"int", "bytes"});
            // A bytes argument is decoded into a string value, so it is copied into a byte vector
            // for the receiver.
            const std::string& s = v[1].asString();
            EXPECT_LE(s.size(), 32000u);
            receiver.receive(id, {s.begin(), s.end()}, &whole);
        }
        EXPECT_EQ(whole, data.data);
    }
}

TEST_F(SessionTest, APlayerOfAnEarlierVersionIsRegisteredWithoutAVersion) {
    peers.push_back(std::make_unique<NetTestPeer>(session().port()));
    NetTestPeer& old = *peers.back();
    // A command is addressed to the sender's own player object, so it must wait until the peer
    // knows that object's id.
    ASSERT_TRUE(pumpUntil([&] { return old.myNetId != 0; }));
    // This registration carries only a name, which is how the host tells an earlier version.
    old.command("CmdAddPlayerOnServer", {"string"}, {Value::string("Oldie")});
    ASSERT_TRUE(pumpUntil([&] { return !old.calls("GameClientController", "TargetRpc", "TargetSetIdentity").empty(); }));
    EXPECT_TRUE(log.has(LogLevel::Info, "CLIENT IS A LOWER VERSION!!!!!!"));
    EXPECT_TRUE(log.has(LogLevel::Info, "SERVER >> Players are now: [Host(CXN_0), Oldie(CXN_1)]"));
    EXPECT_EQ(controllerOf(1)->myName, "Oldie");
    EXPECT_EQ(controllerOf(1)->myAppVersion, "low");
    // The controller shows the version as low, while the record in the players list keeps it
    // empty.
    EXPECT_EQ(host().connectedPlayersList[1].playerVersion, "");
}

TEST_F(SessionTest, APlayerWhoLeavesSendsEverybodyBackToTheMenu) {
    NetTestPeer& a = join("Ann");
    NetTestPeer& b = join("Bob");
    startLevel();
    a.command("CmdPlayerLeftTheGame");
    // The streamed lambda runs only if the wait fails. It prints the last 3000 characters of the
    // log, and the size test keeps the unsigned subtraction from wrapping on a shorter one.
    ASSERT_TRUE(pumpUntil([&] { return !b.rpcs("RpcForceEndgame").empty(); })) << [&] {
        std::string all;
        for (auto& t : log.texts()) all += t + "\n";
        return all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    }();
    EXPECT_EQ(a.rpcs("RpcForceEndgame").size(), 1u);
    // Gives the host frames to act on the forced end itself: stop the session and load the menu.
    pump(2);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
    EXPECT_FALSE(session().active());  // the host stopped with its client
    EXPECT_TRUE(GameClientController::all().empty());
}

// A link that is down for a moment is not a player gone: what the host sent meanwhile goes again
// at least every half second, so a send soon after the link is back gets through. Only a player
// that answers nothing for the whole timeout (3 s) is struck off. (With resend waits that doubled
// without a cap, a cut of 2 s lost the player: the host's last sends went before the link was
// back, and its next one only after the deadline.) In real time: ENet keeps time by the clock.
TEST_F(SessionTest, APlayerCutOffForAMomentStaysAndOneCutOffForGoodIsStruckOff) {
    NetTestPeer& ivo = join("Ivo");
    const int ivoConnection = ivo.connection;
    // Asks the session and not the peer, because the host's view of who is connected is what is
    // under test.
    auto listed = [&] {
        const std::vector<int> c = session().remoteConnections();
        return std::find(c.begin(), c.end(), ivoConnection) != c.end();
    };
    // frames in real time; with the link down Ivo sends nothing and what reaches it is lost
    auto runFor = [&](double seconds, bool linkDown) {
        ivo.loseIncoming(linkDown);
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            engine->step(kDt);
            if (linkDown) {
                // Ivo isn't serviced here, so he acknowledges nothing; the sleep keeps the loop
                // from spinning while real time passes.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            ivo.service(5);
        }
        if (linkDown) ivo.service(0);  // what arrived while the link was down is lost with it
        // Reset only after the last service call has thrown away what was waiting, or those
        // messages would still be delivered.
        ivo.loseIncoming(false);
    };
    runFor(1.0, false);  // round trips measured, pings answered
    ASSERT_TRUE(listed());

    // 2 s stays below the 3 s timeout, and the 1.5 s that follow leave room for several resends at
    // half-second spacing.
    runFor(2.0, true);
    runFor(1.5, false);
    EXPECT_TRUE(listed()) << "a cut of 2 s struck the player off";
    EXPECT_FALSE(log.contains("SERVER >> connection " + std::to_string(ivoConnection) + " lost"));
    EXPECT_TRUE(ivo.connected());

    // 5 s without an answer is well past the timeout of 3 s.
    runFor(5.0, true);
    EXPECT_FALSE(listed()) << "a player that answered nothing for 5 s is still listed";
    EXPECT_TRUE(log.has(LogLevel::Info, "SERVER >> connection " + std::to_string(ivoConnection) + " lost"));
}

/// Reaches the layer's protected calls, to misuse them on purpose.
struct GuardProbe : NetworkBehaviour {
    using NetworkBehaviour::rpc;
    using NetworkBehaviour::targetRpc;
};

TEST_F(SessionTest, ATargetedCallToTheConnectionToTheHostIsRefused) {
    // The host is still running here, so the only thing wrong with the first call is its target.
    auto* probe = host().gameObject().addComponent<GuardProbe>();
    probe->targetRpc(kConnectionToServer, "TargetSetIdentity");
    EXPECT_TRUE(log.has(LogLevel::Error, "TargetRPC Function TargetSetIdentity called on connection to server"));
    session().stop();
    // With the session stopped, the probe is made again on a plain object of its own, and now both
    // kinds of call must fail for want of a running host.
    probe = engine->createObject("Probe")->addComponent<GuardProbe>();
    probe->rpc("RpcStartLevel");
    probe->targetRpc(1, "TargetSetIdentity");
    EXPECT_TRUE(log.has(LogLevel::Error, "RPC Function RpcStartLevel called on client."));
    EXPECT_TRUE(log.has(LogLevel::Error, "TargetRPC Function TargetSetIdentity called on client."));
}

TEST_F(SessionTest, MisusedOperationsLogTheirGuardTexts) {
    session().stop();
    pump(1);
    // Made straight from the template with no session running, so this player object is neither on
    // a server nor on a client and each guard has reason to object.
    GameObject* go = engine->instantiateTemplate("NetworkPlayer", nullptr);
    auto* c = go->getComponent<GameClientController>();
    pump(1);
    // Drops what starting and stopping logged, so that the texts found below come from the misused
    // calls.
    log.clear();
    c->sendReadyFlag();
    c->next();
    c->CmdSendTargetFound();
    c->tellPlayersGameHasStarted();
    EXPECT_TRUE(log.has(LogLevel::Warning, "[Client] function 'System.Void GameClientController::sendReadyFlag()' called on server"));
    EXPECT_TRUE(log.has(LogLevel::Warning, "[Server] function 'System.Void GameClientController::next()' called on client"));
    EXPECT_TRUE(log.has(LogLevel::Error, "Command function CmdSendTargetFound called on server."));
}

// Needs no engine or session: the class is driven directly through its outcomes. Transfer 1 is
// overrun, 2 and 3 ask for impossible sizes, and 4 completes.
TEST(TransferReassemblyTest, NeverWritesPastTheAnnouncedArray) {
    TransferReassembly r;
    EXPECT_EQ(r.receive(1, {1, 2}), TransferReassembly::Outcome::Ignored);  // never announced
    EXPECT_EQ(r.prepare(1, 3), TransferReassembly::Outcome::Stored);
    EXPECT_EQ(r.prepare(1, 9), TransferReassembly::Outcome::Ignored);       // in progress keeps its buffer
    EXPECT_EQ(r.entries().at(1).data.size(), 3u);
    EXPECT_EQ(r.receive(1, {1, 2}), TransferReassembly::Outcome::Stored);
    // Two of the three announced bytes are stored, and two more would make four. The whole
    // transfer is dropped, not just the surplus byte.
    EXPECT_EQ(r.receive(1, {3, 4}), TransferReassembly::Outcome::Refused);  // would overrun: the transfer ends
    EXPECT_TRUE(r.entries().empty());
    EXPECT_EQ(r.prepare(2, TransferReassembly::kMaxTransferBytes + 1), TransferReassembly::Outcome::Refused);
    EXPECT_EQ(r.prepare(3, -1), TransferReassembly::Outcome::Refused);
    std::vector<std::uint8_t> done;
    EXPECT_EQ(r.prepare(4, 2), TransferReassembly::Outcome::Stored);
    EXPECT_EQ(r.receive(4, {9, 8}, &done), TransferReassembly::Outcome::Complete);
    EXPECT_EQ(done, (std::vector<std::uint8_t>{9, 8}));
    // A finished transfer is still remembered, so a late fragment is ignored and not counted as an
    // overrun.
    EXPECT_EQ(r.receive(4, {1}), TransferReassembly::Outcome::Ignored);     // already complete
}

} // namespace
} // namespace tov
