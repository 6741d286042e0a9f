// World maps: capture, bytes and back, damaged bytes refused, relocalisation into a map.

#include "ArTestSupport.h"

#include <vector>

namespace tov::ar::test {
namespace {

// Maps the table for 3 s, then turns once round the room slowly; answers the captured map.
std::shared_ptr<const WorldMap> mapTheRoom(ArScene& s, bool turnAround) {
    // Starts the session itself and clears earlier anchors, so callers pass a scene whose state
    // they do not need to keep.
    s.kit().run(ArKitConfig::detectionOn(), kArRunResetTracking | kArRunRemoveExistingAnchors);
    s.run(3.f);
    if (turnAround)
        for (int i = 0; i < 360; ++i) {
            // 360 steps of one degree make a full turn in 6 s, a fifth of the 300 degrees a second
            // that the tracking test uses as excessive motion.
            Pose p = s.sim().phonePose();
            p.rotation = angleAxis(1.f, vecUp()) * p.rotation;  // 60 deg/s
            s.sim().setPhonePose(p);
            s.engine.step(kDt);
        }
    // Back to the table before capturing, because looking at a part that has not been mapped puts
    // the status back to Extending, and the map is asked for only in the Mapped state.
    s.sim().lookAt(kAtTable, kTableCentre);
    s.run(2.5f);
    EXPECT_EQ(s.kit().cameraState().worldMappingStatus, MappingStatus::Mapped);
    std::shared_ptr<const WorldMap> got;
    int frames = 0;
    s.kit().getCurrentWorldMap([&](std::shared_ptr<const WorldMap> map, const std::string&) { got = map; });
    // The callback writes to a local through a reference, so the function waits here for the
    // answer. The limit of 10 frames ends the wait if no map comes; null is then returned, which
    // callers have to check.
    while (!got && frames < 10) {
        s.engine.step(kDt);
        ++frames;
    }
    EXPECT_EQ(frames, SimulatedArKitSession::kWorldMapFrames);  // answered some frames later
    return got;
}

TEST(ArWorldMap, RoundTripKeepsPlanesAnchorsAndPoints) {
    ArScene s;
    auto map = mapTheRoom(s, true);
    ASSERT_TRUE(map);
    const std::vector<std::uint8_t> bytes = map->serialize();
    EXPECT_GT(bytes.size(), 200'000u);  // a few hundred KB of feature points
    EXPECT_LE(map->points.size(), static_cast<size_t>(ArSimulation::kMaxMapPoints));
    std::string error;
    auto back = ArKitSession::deserializeWorldMap(bytes, error);
    ASSERT_TRUE(back) << error;
    // Writing the map again must give identical bytes, which also covers fields that are not
    // compared one by one below.
    EXPECT_EQ(back->serialize(), bytes);
    ASSERT_EQ(back->anchors.size(), s.kit().planeAnchors().size());
    ASSERT_GE(back->anchors.size(), 2u);  // the table and the floor at least
    // Pairs by index, so the map has to keep the anchors in the session's order as well as their
    // values.
    for (size_t i = 0; i < back->anchors.size(); ++i) {
        const ArPlaneAnchor live = s.kit().planeAnchors()[i];
        EXPECT_EQ(back->anchors[i].identifier, live.identifier);
        // The map stores poses in the device's frame while live anchors are in the game's, so the
        // position is mirrored before comparing. The extent is a size and needs no mirroring.
        expectNear(mirrorZ(back->anchors[i].transform.position), live.position);
        expectNear(back->anchors[i].extent, live.extent);
    }
    EXPECT_EQ(back->points, map->points);
}

TEST(ArWorldMap, DamagedBytesGiveNoMap) {
    WorldMap small;
    small.anchors.push_back({"A1", {{0.f, -0.65f, -1.8f}, quatIdentity()}, {0.1f, 0.f, 0.f}, {1.2f, 0.f, 0.8f}});
    small.points = {{1.f, 2.f, 3.f}, {-1.f, 0.f, 0.5f}};
    const std::vector<std::uint8_t> good = small.serialize();
    std::string error;
    ASSERT_TRUE(WorldMap::deserialize(good, error)) << error;

    // Works on a copy and changes only the lowest bit of one byte, the smallest damage there can
    // be, so the cases do not affect each other.
    auto flipped = [&](size_t at) {
        auto b = good;
        b[at] ^= 0x01;
        return b;
    };
    auto otherVersion = [&] {
        auto b = good;
        b[4] = 2;  // version 2, with a checksum that matches
        // The last four bytes hold the checksum of all the bytes before them, lowest byte first:
        // 0x11223344 is stored as 44 33 22 11. It is computed again here because a stale one would
        // have the bytes refused for their checksum, and the version check would not be reached.
        const std::uint32_t crc = crc32(std::span(b).first(b.size() - 4));
        for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    // The expected words also fix the order of the checks. A flipped magic or size byte breaks the
    // checksum too, yet the more precise reason must be given, so the header is examined first.
    // Offset size - 5 is the last byte before the four checksum bytes, and size - 1 is the last
    // byte of the checksum itself.
    const Case cases[] = {
        {"flipped magic", flipped(0), "magic"},
        {"flipped size", flipped(9), "size"},
        {"flipped anchor byte", flipped(60), "checksum"},
        {"flipped last point byte", flipped(good.size() - 5), "checksum"},
        {"flipped checksum", flipped(good.size() - 1), "checksum"},
        {"truncated by one", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "size"},
        {"half", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2), "size"},
        {"wrong version", otherVersion(), "version"},
        {"empty", {}, "short"},
        {"the ready marker", {'r', 'e', 'a', 'd', 'y'}, "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a message left from the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(WorldMap::deserialize(c.bytes, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // every single flipped byte is caught
    for (size_t at = 0; at < good.size(); ++at) EXPECT_FALSE(WorldMap::deserialize(flipped(at), error)) << at;
}

TEST(ArRelocalisation, AnchorsReappearAtTheSamePosesOnceTheMappedAreaIsSeen) {
    ArScene host;
    // No turn round the room here: the front wall has to stay out of the map for the client to
    // begin in an unmapped place.
    auto map = mapTheRoom(host, false);
    ASSERT_TRUE(map);
    const std::vector<ArPlaneAnchor> hostAnchors = host.kit().planeAnchors();
    std::string error;
    // The map travels as bytes, as it would between two devices, so the client shares no object
    // with the host.
    auto received = ArKitSession::deserializeWorldMap(map->serialize(), error);
    ASSERT_TRUE(received) << error;

    for (bool switchOn : {true, false}) {
        SCOPED_TRACE(switchOn);
        SimulatedDeviceConfig config;
        config.seed = 2;
        ArScene client(config);
        // starts elsewhere, facing the front wall, which the host never saw
        client.sim().lookAt({1.f, 1.3f, 1.5f}, {0.5f, 1.2f, 3.f});
        // Set before run(), so that the session already knows when it starts whether to use the
        // map in its config.
        client.kit().setRelocalizationEnabled(switchOn);
        client.kit().run(ArKitConfig::relocalisation(ArKitConfig::detectionOn(), received),
                         kArRunResetTracking | kArRunRemoveExistingAnchors);
        client.run(3.f);
        if (!switchOn) {
            EXPECT_EQ(client.kit().cameraState().trackingState, TrackingState::Normal);  // map ignored
            client.sim().lookAt({0.3f, 1.3f, 0.5f}, kTableCentre);
            client.run(2.f);
            // With the map ignored, the client finds the table by itself, and the planes it finds
            // must not carry the host's identifiers.
            for (const ArPlaneAnchor& a : client.kit().planeAnchors())
                for (const ArPlaneAnchor& h : hostAnchors) EXPECT_NE(a.identifier, h.identifier);
            continue;
        }
        EXPECT_EQ(client.kit().cameraState().trackingState, TrackingState::Limited);
        EXPECT_EQ(client.kit().cameraState().trackingReason, TrackingReason::Relocalizing);
        // The map's anchors are held back while relocalising: until the client knows where it is
        // in the map, it could not place them correctly.
        EXPECT_TRUE(client.kit().planeAnchors().empty());
        // turns to the table: the mapped part of the room
        client.sim().lookAt({0.3f, 1.3f, 0.5f}, kTableCentre);
        // Recognition needs the mapped area in view for a while: more than 0.3 s, and at most the
        // 0.8 s that have passed after the next run.
        client.run(0.3f);
        EXPECT_EQ(client.kit().cameraState().trackingReason, TrackingReason::Relocalizing);
        client.run(0.5f);
        EXPECT_EQ(client.kit().cameraState().trackingState, TrackingState::Normal);
        const std::vector<ArPlaneAnchor> restored = client.kit().planeAnchors();
        ASSERT_EQ(restored.size(), hostAnchors.size());
        for (size_t i = 0; i < restored.size(); ++i) {
            EXPECT_EQ(restored[i].identifier, hostAnchors[i].identifier);
            // The client started at another place and in another direction, so equal coordinates
            // mean that its session has taken over the host's frame.
            expectNear(restored[i].position, hostAnchors[i].position);
            // Compares the directions and not the quaternions, since q and -q are the same
            // rotation but differ in each component.
            expectNear(restored[i].rotation * vecForward(), hostAnchors[i].rotation * vecForward());
            expectNear(restored[i].extent, hostAnchors[i].extent);
        }
        // the same spot of the room is the same point for both devices
        expectNear(client.inGame(kTableCentre), host.inGame(kTableCentre));
    }
}

} // namespace
} // namespace tov::ar::test
