// Handing the placement over in a match on the simulated phones. The host: its own ready flag,
// the waiting panel, the asynchronous world-map request and what goes to a client (the map with
// the placement, or the ready marker), seen by a scripted player on loopback. The client: the
// ready-marker rule, relocalising into the host's map while taps are ignored, tapping when no
// map came, a map it cannot read. And the reset-AR button and the world-share switch.

#include "ArLevelFixture.h"
#include "net/NetTestPeer.h"
#include "net/PeerPump.h"

#include "net/GameClientController.h"
#include "placement/LevelInitializerAndroid.h"
#include "placement/LevelInitializerIOS.h"
#include "placement/Utility.h"
#include "platform/net/NetworkSession.h"
#include "platform/net/Wire.h"
#include "platform/ui/Button.h"

#include <functional>

namespace tov {
namespace {

using namespace test;

const std::vector<std::string> kMetaDataTypes{"float", "string", "string", "float", "float", "float",
                                              "float", "float", "float", "float"};

class WorldMapHandover : public ArLevelFixture {
protected:
    void TearDown() override {
        peers.clear();
        ArLevelFixture::TearDown();
    }
    NetworkSession& session() { return engine->get<NetworkSession>(); }
    /// An engine on `platform` hosting a match on loopback, its own player registered.
    void host(PlatformKind platform, bool noAr, ar::SimulatedDeviceConfig device = {}) {
        ApplicationState::mode = ApplicationMode::NETWORK_HOST;
        ApplicationState::playerName = "Hana";
        ApplicationState::selectedLevelIdentifier = "House";
        startEngine(platform, noAr, device);
        ASSERT_TRUE(session().startHost("127.0.0.1", 0));
        ASSERT_TRUE(pumpUntil([] { return GameClientController::serverGameController.get() != nullptr; }));
    }
    NetTestPeer& join(const std::string& name) {
        return joinScripted(*engine, peers, session().port(), name, 900, kDt);
    }
    void pump(int frames) { pumpWithPeers(*engine, peers, frames, kDt); }
    bool pumpUntil(const std::function<bool()>& done, int frames = 900) {
        return pumpWithPeersUntil(*engine, peers, done, frames, kDt);
    }
    void pumpFor(float seconds) { pump(static_cast<int>(seconds / kDt + 0.5f)); }
    /// A tap at the table, the peers serviced meanwhile.
    void tapTable() {
        tap(tableOnScreen());
        for (auto& p : peers) p->service();
    }

    /// What the peer got: the scene metadata's values, and the bytes of transfer 0 put together.
    struct Handover {
        std::vector<Value> metaData;
        std::vector<std::uint8_t> bytes;
        std::vector<std::size_t> fragments;
        double announced = -1;  // the size RpcPrepareToReceiveBytes gave
        bool metaDataFirst = false;
    };
    static Handover handoverOf(const NetTestPeer& p) {
        Handover h;
        auto meta = p.rpcs("RpcSetSceneMetaData");
        auto prepare = p.calls("NetworkTransmitter", "Rpc", "RpcPrepareToReceiveBytes");
        if (meta.empty() || prepare.empty()) return h;
        EXPECT_EQ(net::decodeArguments(meta[0]->payload, kMetaDataTypes, h.metaData), "");
        h.metaDataFirst = meta[0] < prepare[0];  // both point into the list of what arrived, in order
        std::vector<Value> announced;
        EXPECT_EQ(net::decodeArguments(prepare[0]->payload, {"int", "int"}, announced), "");
        for (const test::Received* r : p.calls("NetworkTransmitter", "Rpc", "RpcReceiveBytes")) {
            std::vector<Value> v;
            EXPECT_EQ(net::decodeArguments(r->payload, {"int", "bytes"}, v), "");
            const std::string& s = v[1].asString();
            h.fragments.push_back(s.size());
            h.bytes.insert(h.bytes.end(), s.begin(), s.end());
        }
        h.announced = announced[1].asNumber();
        return h;
    }
    static float num(const Value& v) { return static_cast<float>(v.asNumber()); }

    std::vector<std::unique_ptr<NetTestPeer>> peers;
};

TEST_F(WorldMapHandover, TheIPhoneHostSendsItsWorldMapWithThePlacementWhenTheAnswerComes) {
    host(PlatformKind::IosSim, false);
    NetTestPeer& ann = join("Ann");
    makeLevel({1.2f, 0.2f, 0.8f});
    pumpFor(8.f);  // mapped, the table's plane found
    auto* p = placement<LevelInitializerIOS>();
    ASSERT_TRUE(p && p->worldReady);
    LogCapture log;
    tapTable();
    ASSERT_TRUE(p->levelPlaced);
    UIHandler& ui = *UIHandler::singleton;
    EXPECT_TRUE(ui.waitForClientsPanel->activeSelf());
    EXPECT_TRUE(log.has(LogLevel::Info, "SERVER >> Players ready: 1"));
    EXPECT_TRUE(log.has(LogLevel::Info, "TRYING TO FETCH WORLD MAP DATA"));
    EXPECT_FALSE(log.contains("SERVER >> SEND WORLD MAP!")) << "the map is asked for, not there at once";

    // the whole map at Ann's (sendWorldMap keeps the host's copy)
    ASSERT_TRUE(pumpUntil([&] {
        const auto& sent = ApplicationState::receivedWorldMapData;
        return sent && sent->size() > 5 && handoverOf(ann).bytes == *sent;
    }));
    const Handover h = handoverOf(ann);
    EXPECT_TRUE(log.contains("WORLD MAP DATA RECEIVED - length: " + std::to_string(h.bytes.size())));
    EXPECT_TRUE(h.metaDataFirst);
    EXPECT_EQ(h.announced, static_cast<double>(h.bytes.size()));
    // the placement as the host has it
    ASSERT_EQ(h.metaData.size(), 10u);
    EXPECT_FLOAT_EQ(num(h.metaData[0]), p->scale);
    EXPECT_EQ(h.metaData[1].asString(), "House");
    ASSERT_TRUE(p->anchorId);
    EXPECT_EQ(h.metaData[2].asString(), *p->anchorId);
    expectNear({num(h.metaData[3]), num(h.metaData[4]), num(h.metaData[5])}, p->levelCenter, 1e-6f);
    EXPECT_FLOAT_EQ(num(h.metaData[6]), p->levelRotation.x);
    EXPECT_FLOAT_EQ(num(h.metaData[7]), p->levelRotation.y);
    EXPECT_FLOAT_EQ(num(h.metaData[8]), p->levelRotation.z);
    EXPECT_FLOAT_EQ(num(h.metaData[9]), p->levelRotation.w);
    // the map in fragments of 32000 bytes, the last one the rest; it holds the anchor used
    ASSERT_GT(h.bytes.size(), 64000u);
    for (std::size_t k = 0; k + 1 < h.fragments.size(); ++k) EXPECT_EQ(h.fragments[k], 32000u);
    EXPECT_EQ(h.fragments.back(), h.bytes.size() - 32000 * (h.fragments.size() - 1));
    std::string error;
    auto map = ar::ArKitSession::deserializeWorldMap(h.bytes, error);
    ASSERT_TRUE(map) << error;
    EXPECT_TRUE(std::any_of(map->anchors.begin(), map->anchors.end(), [&](const ar::WorldMapAnchor& a) { return a.identifier == *p->anchorId; }));
    // Ann has not said she is ready: the host waits
    pumpFor(0.5f);
    EXPECT_TRUE(ui.waitForClientsPanel->activeSelf());
    EXPECT_FALSE(log.contains("ALL PLAYERS READY"));
}

TEST_F(WorldMapHandover, WithoutAMapToShareTheHostSendsTheReadyMarker) {
    struct Case {
        const char* what;
        PlatformKind platform;
        bool noAr;
        bool worldMaps;
        bool shareSwitchOn;
        bool mapAskedFor;
    } cases[] = {
        {"the world-share switch off", PlatformKind::IosSim, false, true, false, false},
        {"an iPhone without world maps", PlatformKind::IosSim, false, false, true, false},
        {"an Android host", PlatformKind::AndroidSim, false, true, true, false},
        {"an iPhone placing without AR: its session mapped nothing", PlatformKind::IosSim, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peers.clear();
        Prefs::store().openInMemory();
        ar::SimulatedDeviceConfig device;
        device.worldMapsSupported = c.worldMaps;
        host(c.platform, c.noAr, device);
        NetTestPeer& ann = join("Ann");
        makeLevel({1.2f, 0.2f, 0.8f});
        pump(2);
        if (!c.shareSwitchOn) UIHandler::singleton->ARWorldShareNewStatus(false);
        LogCapture log;
        if (!c.noAr) {
            pumpFor(8.f);
            tapTable();
        }
        ASSERT_TRUE(pumpUntil([&] { return handoverOf(ann).bytes.size() == 5; }));
        ASSERT_TRUE(LevelInitializer::singleton->levelPlaced);
        EXPECT_EQ(log.has(LogLevel::Info, "no or corrupt world map found! (the world has not been mapped yet)"), c.mapAskedFor);
        EXPECT_TRUE(log.has(LogLevel::Info, "SERVER >> SEND WORLD MAP! 5"));
        const Handover h = handoverOf(ann);
        EXPECT_EQ(std::string(h.bytes.begin(), h.bytes.end()), "ready");
        EXPECT_EQ(h.fragments, std::vector<std::size_t>{5});
        EXPECT_EQ(h.announced, 5.0);
        ASSERT_EQ(h.metaData.size(), 10u);
        EXPECT_EQ(num(h.metaData[0]), 1.f);
        EXPECT_EQ(h.metaData[1].asString(), "House");
        EXPECT_EQ(h.metaData[2].asString(), "");
        for (int i = 3; i < 10; ++i) EXPECT_EQ(num(h.metaData[static_cast<size_t>(i)]), 0.f) << i;
    }
}

TEST_F(WorldMapHandover, AHostThatIsTheLastToBeReadyKeepsNoWaitingPanelOverTheRound) {
    host(PlatformKind::IosSim, true);
    NetTestPeer& ann = join("Ann");
    ann.command("CmdPlayerReady");  // Ann is ready before the host has placed its level
    pump(3);
    LogCapture log;
    makeLevel();
    ASSERT_TRUE(pumpUntil([&] { return log.has(LogLevel::Info, "SERVER >> ALL PLAYERS READY => START GAME!"); }, 60));
    UIHandler& ui = *UIHandler::singleton;
    EXPECT_TRUE(log.has(LogLevel::Info, "runCountdownAnimation"));
    pumpFor(0.5f);
    EXPECT_FALSE(ui.waitForClientsPanel->activeSelf()) << "the countdown hid it; nothing may show it again";
    EXPECT_FALSE(ui.setupARHintPanel->activeSelf());
    EXPECT_TRUE(root->activeSelf());
}

// ----------------------------------------------------------------------------------- the client

class ClientPlacement : public ArLevelFixture {
protected:
    /// A client's level on an iPhone that received `bytes` and the host's placement.
    void clientLevel(std::vector<std::uint8_t> bytes, Vec3 center = {0.3f, -0.5f, 1.2f},
                     Quat rotation = angleAxis(35.f, vecUp()), float scale = 0.25f, bool worldMaps = true) {
        ApplicationState::mode = ApplicationMode::NETWORK_CLIENT;
        ApplicationState::receivedWorldMapData = std::move(bytes);
        ApplicationState::receivedLevelCenter = center;
        ApplicationState::receivedLevelRotation = rotation;
        ApplicationState::receivedScale = scale;
        ApplicationState::receivedAnchorId = "HOST-ANCHOR";
        ar::SimulatedDeviceConfig device;
        device.seed = 2;
        device.worldMapsSupported = worldMaps;
        boot(PlatformKind::IosSim, false, device, {1.2f, 0.2f, 0.8f});
    }
    LevelInitializerIOS& ios() { return *placement<LevelInitializerIOS>(); }
};

TEST_F(ClientPlacement, TheReadyMarkerIsFiveBytesStartingWithRAndAnythingElseIsTakenForAMap) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool marker;
    } cases[] = {
        {{'r', 'e', 'a', 'd', 'y'}, true},
        {{'r', 0, 0xFF, 'x', '!'}, true},          // only the length and the first byte count
        {{'x', 'e', 'a', 'd', 'y'}, false},        // five bytes, but not an r first
        {{'r', 'e', 'a', 'd', 'y', '!'}, false},   // an r first, but six bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes.begin(), c.bytes.end()));
        LogCapture log;
        clientLevel(c.bytes);
        run(0.1f);  // the first frames take the decision
        ASSERT_TRUE(LevelInitializer::singleton);
        EXPECT_TRUE(log.has(LogLevel::Info, "CLIENT >> Try to start loading world map! map data has length: " +
                                                std::to_string(c.bytes.size())));
        EXPECT_TRUE(ios().relocating);
        EXPECT_EQ(ios().dontUseRelocation, c.marker);
        EXPECT_EQ(log.has(LogLevel::Info, "Loading ARWorldMap from byte stream + " + std::to_string(c.bytes.size())), !c.marker);
        // bytes that are no map: nothing restarted
        EXPECT_FALSE(log.has(LogLevel::Info, "Restarting session with worldMap"));

        run(8.f);  // its own world mapped
        if (c.marker) {
            // it places by tapping, like the host
            EXPECT_FALSE(ios().levelPlaced);
            tap(tableOnScreen());
            EXPECT_TRUE(ios().levelPlaced);
            EXPECT_TRUE(log.contains("USING ANCHOR WITH ID"));
        } else {
            // a map that cannot be read: the host's placement once the client's own world is
            // mapped, in its own unrelocalised frame
            EXPECT_TRUE(ios().levelPlaced);
            EXPECT_TRUE(log.has(LogLevel::Info, "RECEIVED ANCHOR ID HOST-ANCHOR"));
            expectNear(root->transform().position(), ApplicationState::receivedLevelCenter);
            EXPECT_FLOAT_EQ(ios().scale, 0.25f);
        }
    }
}

TEST_F(ClientPlacement, ARelocalisingClientIgnoresTapsAndStandsTheLevelWhereTheHostPutIt) {
    // The host's phone, standing at the table's right-hand end, maps the room.
    ar::ArSimulation hostPhone;
    const Vec3 hostAt = kTableCentre + angleAxis(70.f, vecUp()) * Vec3(0.f, 0.65f, 1.8f);
    hostPhone.lookAt(hostAt, kTableCentre);
    hostPhone.run({true, true, true, nullptr, true});
    for (int i = 0; i < 360; ++i) hostPhone.advance(kDt);
    ASSERT_EQ(hostPhone.mappingStatus(), ar::MappingStatus::Mapped);
    const auto map = hostPhone.captureWorldMap();
    ASSERT_TRUE(map);
    // where the host put the level, in its frame, and where that is in the room
    const Vec3 center{0.4f, -0.6f, 1.1f};
    const Quat rotation = angleAxis(-50.f, vecUp());
    const ar::Pose inRoom = hostPhone.sessionInRoom() * ar::mirrorZ(ar::Pose{center, rotation});

    LogCapture log;
    clientLevel(map->serialize(), center, rotation, 0.3f);
    // the client starts facing the front wall, which the host never saw
    bridge().simulation().lookAt({1.f, 1.3f, 1.5f}, {0.5f, 1.2f, 3.f});
    run(1.5f);
    EXPECT_TRUE(log.has(LogLevel::Info, "Restarting session with worldMap"));
    EXPECT_TRUE(bridge().simulation().relocalizing());
    EXPECT_FALSE(ios().dontUseRelocation);
    // taps, on the spot where the table will be, go nowhere
    for (int i = 0; i < 5; ++i) tap({640.f, 300.f});
    EXPECT_FALSE(ios().levelPlaced);
    // not even were its world counted ready: a relocalising client never places by tapping
    ios().worldReady = true;
    tap({640.f, 300.f});
    ios().worldReady = false;
    EXPECT_FALSE(ios().levelPlaced);
    EXPECT_FALSE(log.has(LogLevel::Info, "Check for plane hit!"));

    // it turns to the table, recognises the host's part of the room and takes the host's placement
    bridge().simulation().lookAt(kAtTable, kTableCentre);
    for (int i = 0; i < 600 && !ios().levelPlaced; ++i) engine->step(kDt);
    ASSERT_TRUE(ios().levelPlaced);
    EXPECT_TRUE(log.has(LogLevel::Info, "world is mapped!"));
    EXPECT_FALSE(log.has(LogLevel::Info, "Check for plane hit!"));
    expectNear(root->transform().position(), center, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(root->transform().rotation(), rotation)), 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(ios().scale, 0.3f);
    EXPECT_EQ(ARCamTransform::scaledObjectOrigin, ios().levelCenter);
    // the client's frame is the host's now: the level stands at the host's spot of the room
    const ar::Pose clientInRoom = bridge().simulation().sessionInRoom() * ar::mirrorZ(ar::Pose{ios().levelCenter, ios().levelRotation});
    expectNear(clientInRoom.position, inRoom.position, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(clientInRoom.rotation, inRoom.rotation)), 1.f, 1e-5f);
    // and later taps change nothing
    const Vec3 placed = root->transform().position();
    tap(tableOnScreen());
    expectNear(root->transform().position(), placed, 0.f);
}

TEST_F(ClientPlacement, AnIPhoneWithoutWorldMapsTapsWhateverTheHostSent) {
    ar::WorldMap map;
    map.anchors.push_back({"HOST-ANCHOR", {{0.f, -0.65f, -1.8f}, quatIdentity()}, {0.f, 0.f, 0.f}, {1.2f, 0.f, 0.8f}});
    map.points = {{1.f, 2.f, 3.f}, {-1.f, 0.f, 0.5f}};
    LogCapture log;
    clientLevel(map.serialize(), {0.3f, -0.5f, 1.2f}, angleAxis(35.f, vecUp()), 0.25f, false);
    run(1.05f);  // the reset 1 s in
    EXPECT_TRUE(ios().dontUseRelocation);
    EXPECT_TRUE(ios().worldReady) << "no mapping to wait for";
    EXPECT_FALSE(log.contains("Loading ARWorldMap"));
    run(3.f);  // the table's plane found
    tap(tableOnScreen());
    ASSERT_TRUE(ios().levelPlaced);
    EXPECT_TRUE(log.contains("USING ANCHOR WITH ID"));
    EXPECT_FALSE(log.has(LogLevel::Info, "RECEIVED ANCHOR ID HOST-ANCHOR"));
}

// ----------------------------------------------------------------------------------- the buttons

TEST_F(ClientPlacement, TheResetArButtonStartsTheIPhonesDetectionAgainAndDoesNothingOnAndroid) {
    boot(PlatformKind::IosSim, false, {}, {1.2f, 0.2f, 0.8f});
    run(8.f);
    LevelInitializerIOS& p = ios();
    ASSERT_TRUE(p.worldReady);
    ASSERT_FALSE(bridge().arKit().planeAnchors().empty());
    UIHandler& ui = *UIHandler::singleton;
    ASSERT_TRUE(ui.resetARSetupButton && ui.resetARSetupButton->activeInHierarchy());
    {
        LogCapture log;
        ui.resetARSetupButton->getComponent<Button>()->click();
        EXPECT_TRUE(log.has(LogLevel::Info, "LevelInitializerIOS: resetWorldMapping"));
        EXPECT_TRUE(log.has(LogLevel::Info, "TURNING PLANE DETECTION OFF"));
    }
    engine->step(kDt);
    EXPECT_FALSE(p.worldReady);
    EXPECT_TRUE(bridge().arKit().planeAnchors().empty()) << "a reset run drops the anchors";
    tap(tableOnScreen());
    EXPECT_FALSE(p.levelPlaced) << "no tap until the world is mapped again";
    run(8.f);
    EXPECT_TRUE(p.worldReady);
    tap(tableOnScreen());
    EXPECT_TRUE(p.levelPlaced);

    // Android: the button is not there, and the operation does nothing
    boot(PlatformKind::AndroidSim, false, {}, {1.2f, 0.2f, 0.8f});
    run(6.f);
    UIHandler& android = *UIHandler::singleton;
    EXPECT_FALSE(android.resetARSetupButton->activeSelf());
    EXPECT_FALSE(android.ARWorldShareButton->activeSelf());
    const auto planes = bridge().arCore().planes().size();
    ASSERT_GT(planes, 0u);
    LogCapture log;
    android.resetWorldMapping();
    engine->step(kDt);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(bridge().arCore().planes().size(), planes);
    tap(tableOnScreen());
    EXPECT_TRUE(LevelInitializer::singleton->levelPlaced);
}

TEST_F(ClientPlacement, TheWorldShareSwitchIsStoredAndShownAndOnlyWhereMapsCanBeShared) {
    struct Case {
        PlatformKind platform;
        bool worldMaps;
        bool shown;
    } cases[] = {{PlatformKind::IosSim, true, true}, {PlatformKind::IosSim, false, false}, {PlatformKind::AndroidSim, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platformKindName(c.platform)) + (c.worldMaps ? "" : " without world maps"));
        Prefs::store().openInMemory();
        ar::SimulatedDeviceConfig device;
        device.worldMapsSupported = c.worldMaps;
        boot(c.platform, false, device);
        run(0.1f);
        UIHandler& ui = *UIHandler::singleton;
        EXPECT_EQ(ui.ARWorldShareButton->activeSelf(), c.shown);
        // nothing stored yet: sharing is on where it can be
        EXPECT_EQ(Utility::useArKit2Multiplayer(), c.shown);
        EXPECT_EQ(ui.ARWorldShareToggleYes->sprite.name, c.shown ? "button_checkmark_checked" : "button_checkmark_unchecked");
        EXPECT_EQ(ui.ARWorldShareToggleNo->sprite.name, c.shown ? "button_checkmark_unchecked" : "button_checkmark_checked");
        for (bool on : {false, true}) {
            ui.ARWorldShareNewStatus(on);
            EXPECT_EQ(Prefs::getString("useArKit2", ""), on ? "true" : "false");
            EXPECT_EQ(Utility::useArKit2Multiplayer(), on && c.shown);
            EXPECT_EQ(ui.ARWorldShareToggleYes->sprite.name, on ? "button_checkmark_checked" : "button_checkmark_unchecked");
            EXPECT_EQ(ui.ARWorldShareToggleNo->sprite.name, on ? "button_checkmark_unchecked" : "button_checkmark_checked");
        }
    }
}

} // namespace
} // namespace tov
