// The ARKit-like bridge on the simulated room: planes found over time, hit tests, tracking and
// mapping states, the frame conversion, reset runs and the plane-anchor tracker.

#include "ArTestSupport.h"

#include "platform/GameObject.h"

#include <optional>
#include <vector>

namespace tov::ar::test {
namespace {

// Runs the ARKit-like session against the simulated room and compares what it reports with what
// the room contains. Phone poses go in through sim() in room coordinates, while anchors, hits and
// camera poses come out of kit() in the game's frame, with z negated. A test places the phone if
// it needs to, calls run() with a detection config, and advances the engine so that tracking,
// planes and mapping can build up. Callbacks are subscribed at the point from which their events
// should count. ArPlaneAnchorTracker is checked against the session's own anchor list.
TEST(ArKitPlanes, TablePlaneIsFoundGrowsAndStays) {
    ArScene s;
    s.sim().lookAt(kAtTable, kTableCentre);
    s.kit().run(ArKitConfig::detectionOn(), kArRunResetTracking | kArRunRemoveExistingAnchors);
    s.run(0.9f);  // initialising, then not yet long enough in view
    EXPECT_FALSE(s.tableAnchor());
    // At 1.4 s the plane exists but is still partial: its width is below 1 m of the full 1.2 m.
    s.run(0.5f);
    auto first = s.tableAnchor();
    ASSERT_TRUE(first);
    EXPECT_LT(first->extent.x, 1.f);
    float lastX = first->extent.x;
    for (int i = 0; i < 6; ++i) {
        s.run(0.4f);
        auto now = s.tableAnchor();
        ASSERT_TRUE(now);
        EXPECT_EQ(now->identifier, first->identifier);
        // Compared exactly, without a tolerance, because content placed on the anchor would shift
        // if the position were worked out again as the plane grows.
        EXPECT_EQ(now->position, first->position);  // the anchor stays, its extent grows
        // Equality is allowed, since growth stops once the whole table top is covered.
        EXPECT_GE(now->extent.x, lastX);
        lastX = now->extent.x;
    }
    auto last = s.tableAnchor();
    EXPECT_NEAR(last->extent.x, 1.2f, 1e-3f);
    EXPECT_NEAR(last->extent.z, 0.8f, 1e-3f);
}

TEST(ArKitPlanes, NoPlanesWithDetectionOff) {
    ArScene s;
    s.kit().run(ArKitConfig::detectionOff(), kArRunResetTracking | kArRunRemoveExistingAnchors);
    s.run(3.f);
    EXPECT_TRUE(s.kit().planeAnchors().empty());
    // Shows that the session was tracking, so the empty anchor list is due to detection being off
    // and not to a session that failed to start.
    EXPECT_EQ(s.kit().cameraState().trackingState, TrackingState::Normal);
}

// Both points are in room coordinates, and hitsTable speaks of the table's anchor alone: a row
// that expects false may still hit another plane.
struct HitCase {
    const char* name;
    Vec3 from, towards;
    int types;
    bool hitsTable;
};

TEST(ArKitHitTest, ExistingPlaneUsingExtent) {
    ArScene s;
    s.kit().run(ArKitConfig::detectionOn(), kArRunResetTracking | kArRunRemoveExistingAnchors);
    // Enough time for the table to reach its full size, as the rows near its edges depend on the
    // final extent.
    s.run(4.f);
    const auto table = s.tableAnchor();
    ASSERT_TRUE(table);
    // The table is 1.2 m wide around x = 0, so its edge lies at 0.6. An offset of 0.3 is inside; x
    // = 0.9 is outside but at the same height of 0.75, so only the unbounded plane is hit there.
    // From y = 0.4 the ray meets the top from underneath, which must not count.
    const HitCase cases[] = {
        {"inside the extent", kAtTable, kTableCentre + Vec3(0.3f, 0.f, 0.2f), kArHitExistingPlaneUsingExtent, true},
        {"beside the table", kAtTable, {0.9f, 0.75f, -1.2f}, kArHitExistingPlaneUsingExtent, false},
        {"beside, unbounded plane", kAtTable, {0.9f, 0.75f, -1.2f}, kArHitExistingPlane, true},
        {"from below", {0.f, 0.4f, -1.2f}, {0.05f, 0.75f, -1.25f}, kArHitExistingPlaneUsingExtent, false},
        {"feature points only", kAtTable, kTableCentre, kArHitFeaturePoint, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        s.sim().lookAt(c.from, c.towards);
        // No frame passes after lookAt, so the hit test has to use the phone's new pose at once.
        // The point (0.5, 0.5) is the middle of the view, which makes the ray run from c.from to
        // c.towards.
        const auto hits = s.kit().hitTest({0.5f, 0.5f}, c.types);
        std::optional<ArHitResult> onTable;
        for (const ArHitResult& h : hits)
            if (h.anchorIdentifier == table->identifier) onTable = h;
        EXPECT_EQ(onTable.has_value(), c.hitsTable);
        if (onTable) {
            // Holds because each row asks for a single type; with several types combined the
            // result could not equal the mask.
            EXPECT_EQ(onTable->type, c.types);
            expectNear(onTable->position, s.inGame(c.towards), 1e-3f);  // game frame: z negated
        }
    }
}

TEST(ArKitTracking, LimitedOnFastMotionNormalAfter) {
    struct Case {
        const char* name;
        Vec3 step;        // per frame
        float turnDegrees;  // per frame
    };
    // At 60 frames a second these are 0.05 * 60 = 3 m/s and 5 * 60 = 300 degrees a second.
    const Case cases[] = {{"walking fast", {0.f, 0.f, -0.05f}, 0.f}, {"turning fast", {0.f, 0.f, 0.f}, 5.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArScene s;
        s.kit().run(ArKitConfig::detectionOn(), kArRunResetTracking | kArRunRemoveExistingAnchors);
        s.run(1.f);
        ASSERT_EQ(s.kit().cameraState().trackingState, TrackingState::Normal);
        std::vector<ArCameraState> changes;
        // Subscribed once tracking is normal, so the changes seen while starting up are not in the
        // list and exactly two remain: into Limited and back.
        s.kit().subscribeTrackingChanged([&](const ArCameraState& st) { changes.push_back(st); });
        for (int i = 0; i < 6; ++i) {
            Pose p = s.sim().phonePose();
            p.position += c.step;
            // Multiplying from the left turns the phone about the room's vertical axis, whichever
            // way the phone is tilted.
            p.rotation = angleAxis(c.turnDegrees, vecUp()) * p.rotation;
            s.sim().setPhonePose(p);
            s.engine.step(kDt);
        }
        EXPECT_EQ(s.kit().cameraState().trackingState, TrackingState::Limited);
        EXPECT_EQ(s.kit().cameraState().trackingReason, TrackingReason::ExcessiveMotion);
        s.run(0.5f);
        EXPECT_EQ(s.kit().cameraState().trackingState, TrackingState::Normal);
        // Six fast frames give one change, not six: the callback reports transitions, not frames.
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].trackingReason, TrackingReason::ExcessiveMotion);
        EXPECT_EQ(changes[1].trackingState, TrackingState::Normal);
    }
}

TEST(ArKitMapping, StatusGoesNotAvailableLimitedExtendingMapped) {
    ArScene s;
    std::vector<MappingStatus> seen;
    s.kit().subscribeFrameUpdated([&](const ArCameraState& st) {
        // The callback comes with each frame, so only a status that differs from the last one is
        // kept. The list then shows the order of the stages without their lengths, and a step
        // backwards would appear as an extra entry.
        if (seen.empty() || seen.back() != st.worldMappingStatus) seen.push_back(st.worldMappingStatus);
    });
    s.kit().run(ArKitConfig::detectionOff(), kArRunResetTracking | kArRunRemoveExistingAnchors);
    s.run(4.f);
    const std::vector<MappingStatus> expected = {MappingStatus::NotAvailable, MappingStatus::Limited,
                                                 MappingStatus::Extending, MappingStatus::Mapped};
    EXPECT_EQ(seen, expected);
    // a part of the room never seen: extending again
    s.sim().lookAt({0.f, 1.4f, 0.f}, {0.f, 1.2f, 3.f});
    s.run(0.1f);
    EXPECT_EQ(s.kit().cameraState().worldMappingStatus, MappingStatus::Extending);
}

TEST(ArKitMapping, WithoutWorldMapsStatusStaysNotAvailableAndNoMapComes) {
    SimulatedDeviceConfig config;
    config.worldMapsSupported = false;
    ArScene s(config);
    s.kit().run(ArKitConfig::detectionOn(), kArRunResetTracking | kArRunRemoveExistingAnchors);
    s.run(4.f);
    EXPECT_EQ(s.kit().cameraState().worldMappingStatus, MappingStatus::NotAvailable);
    EXPECT_FALSE(s.kit().worldMapsSupported());
    // The checks inside the callback would pass unnoticed if it were not called, hence the flag
    // tested afterwards.
    bool answered = false;
    s.kit().getCurrentWorldMap([&](std::shared_ptr<const WorldMap> map, const std::string& error) {
        answered = true;
        EXPECT_FALSE(map);
        EXPECT_FALSE(error.empty());
    });
    s.run(0.1f);
    EXPECT_TRUE(answered);
}

TEST(ArKitFrame, PosesAreConvertedToTheGamesFrame) {
    ArScene s;
    s.sim().setPhonePose({});  // the session's origin: at the room's origin, looking along -z
    s.kit().run(ArKitConfig::detectionOn(), kArRunResetTracking | kArRunRemoveExistingAnchors);
    // One frame with the phone still at the origin, so the pose set next is measured from there
    // and its numbers can be compared directly.
    s.engine.step(kDt);
    // device frame: at (1, 1.5, -2), turned 90 degrees left, so looking along -x
    s.sim().setPhonePose({{1.f, 1.5f, -2.f}, angleAxis(90.f, vecUp())});
    s.engine.step(kDt);
    const Pose p = s.kit().cameraPose();
    // Only z changes sign: (1, 1.5, -2) on the device is (1, 1.5, 2) in the game.
    expectNear(p.position, {1.f, 1.5f, 2.f});
    expectNear(p.rotation * vecForward(), {-1.f, 0.f, 0.f});  // the game's camera looks along +z
    expectNear(p.rotation * vecUp(), vecUp());
    // cameraTransform() is still in the device's frame; converting its matrix has to agree with
    // the pose that was already converted.
    expectNear(gamePositionFromMatrix(s.kit().cameraTransform()), p.position);
    expectNear(gameRotationFromMatrix(s.kit().cameraTransform()) * vecForward(), {-1.f, 0.f, 0.f});
    // a tilted rotation: the converted one maps mirrored vectors to mirrored vectors
    const Quat q = glm::normalize(angleAxis(30.f, {1.f, 2.f, 0.5f}));
    // For example, a quarter turn left takes -z to -x on the device, so its converted form must
    // take +z to -x.
    for (Vec3 v : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0.3f, -0.2f, 0.9f)}) expectNear(mirrorZ(q) * mirrorZ(v), mirrorZ(q * v));
}

TEST(ArKitAnchors, ResetRunRemovesAnchorsAndTheirObjectsPlainRunKeepsThem) {
    struct Case {
        int options;
        bool kept;
    };
    for (Case c : {Case{kArRunPlain, true}, Case{kArRunRemoveExistingAnchors | kArRunResetTracking, false}}) {
        SCOPED_TRACE(c.options);
        ArScene s;
        // Created before the session runs, so it hears of the anchors from the first one on. It
        // must also be declared after the scene: locals are destroyed in reverse order, so the
        // tracker goes before the session and engine it was given.
        ArPlaneAnchorTracker tracker(s.kit(), s.engine);
        s.kit().run(ArKitConfig::detectionOn(), kArRunResetTracking | kArRunRemoveExistingAnchors);
        s.run(3.f);
        const auto table = s.tableAnchor();
        ASSERT_TRUE(table);
        GameObject* object = tracker.objectFor(table->identifier);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->name, table->identifier);
        expectNear(object->transform().position(), table->position);
        // Detection is off in this second run, so an anchor present afterwards has survived the
        // run and was not found anew.
        s.kit().run(ArKitConfig::detectionOff(), c.options);
        s.engine.step(kDt);
        EXPECT_EQ(!s.kit().planeAnchors().empty(), c.kept);
        EXPECT_EQ(tracker.objectFor(table->identifier) != nullptr, c.kept);
        // Covers the other planes as well, such as the floor, for which no object is looked up
        // here.
        EXPECT_EQ(tracker.anchors().size(), s.kit().planeAnchors().size());
    }
}

TEST(ArKitSession, RefusedCameraDoesNotRun) {
    SimulatedDeviceConfig config;
    config.cameraPermissionDenied = true;
    ArScene s(config);
    s.kit().run(ArKitConfig::detectionOn(), kArRunResetTracking | kArRunRemoveExistingAnchors);
    s.run(1.f);
    // run() itself gives no error to the caller; a refusal shows in isRunning(), in the error text
    // and in a tracking state that stays NotAvailable.
    EXPECT_FALSE(s.kit().isRunning());
    EXPECT_EQ(s.kit().sessionError(), "camera permission denied");
    EXPECT_EQ(s.kit().cameraState().trackingState, TrackingState::NotAvailable);
}

} // namespace
} // namespace tov::ar::test
