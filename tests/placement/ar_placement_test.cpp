// Placing a level with AR on the simulated phones: fitting the level to a plane, the taps that
// place nothing, the no-AR delays of the AR set-ups, the scaled camera, the ARCore toasts and the
// quits, and a damaged world map refused. A small level (one box under the level root) stands in
// for a real one, with the game's own interface and placement templates.

#include "ArLevelFixture.h"

#include "placement/ArPlacementSupport.h"
#include "placement/LevelInitializerAndroid.h"
#include "placement/LevelInitializerIOS.h"
#include "placement/Utility.h"
#include "platform/Layers.h"

#include <algorithm>

namespace tov {
namespace {

using namespace test;

// The tests find this text by whole-string comparison, so the wording has to match the shown toast
// to the letter, the two spaces after "connecting." included.
const char* const kConnectionToast = "ARCore encountered a problem connecting.  Please start the app again.";

using ArPlacement = ArLevelFixture;

// Needs no engine: the fit is worked out from the level's size and the plane's two extents alone.
// Aligned is the smaller of ex / level.x and ez / level.z, turned the smaller of ex / level.z and
// ez / level.x. The 40 x 20 level on 1.2 x 0.8 gives min(0.03, 0.04) = 0.03 aligned and min(0.06,
// 0.02) = 0.02 turned. The level's height plays no part.
TEST(PlaneFit, TheLevelTurnsOnlyWhenTurnedItFitsBetter) {
    struct Case {
        Vec3 level;
        float ex, ez;
        // In each row the expected scale is the larger of the two fits, and turn is true only
        // where turned is strictly larger.
        float aligned, turned, scale;
        bool turn;
    } cases[] = {
        {{2.f, 1.f, 1.f}, 1.f, 2.f, 0.5f, 1.f, 1.f, true},    // 2 x 1 on 1 x 2: turned, scale 1
        {{1.f, 1.f, 1.f}, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, false},  // square on square: a tie keeps the plane's turn
        {{2.f, 1.f, 1.f}, 2.f, 1.f, 1.f, 0.5f, 1.f, false},   // already along the plane
        {{40.f, 3.f, 20.f}, 1.2f, 0.8f, 0.03f, 0.02f, 0.03f, false},
    };
    for (const Case& c : cases) {
        const placement::PlaneFit f = placement::fitLevelToPlane(c.level, c.ex, c.ez);
        EXPECT_NEAR(f.fitAligned, c.aligned, 1e-6f);
        EXPECT_NEAR(f.fitTurned, c.turned, 1e-6f);
        EXPECT_NEAR(f.scale, c.scale, 1e-6f);
        EXPECT_EQ(f.turn, c.turn);
    }
}

// Hands both initializers a made-up plane directly, without a tap or a raycast, so the position
// and turn can be checked against exact numbers.
TEST_F(ArPlacement, ALevelTwoByOneOnAPlaneOneByTwoStandsTurnedAtScaleOne) {
    for (PlatformKind platform : {PlatformKind::AndroidSim, PlatformKind::IosSim}) {
        SCOPED_TRACE(platformKindName(platform));
        boot(platform, false);
        // The level's set-up has to run before an initializer exists. placement<T>() is a
        // dynamic_cast of the singleton, so the ASSERT_TRUE below fails both when there is none
        // and when the platform got the other type.
        run(0.2f);
        const Quat planeTurn = angleAxis(30.f, vecUp());
        const Vec3 planeAt{0.3f, -0.6f, 1.7f};
        if (platform == PlatformKind::AndroidSim) {
            auto* p = placement<LevelInitializerAndroid>();
            ASSERT_TRUE(p);
            ar::TrackableHit hit;
            hit.flags = ar::kTrackableHitPlaneWithinPolygon;
            // Extents 1 by 2 under boot's default level of 2 x 0.1 x 1: aligned the fit is 0.5,
            // turned it is 1, so the level has to turn.
            hit.plane = {"P1", {planeAt, planeTurn}, 1.f, 2.f};
            hit.pose = hit.plane.centerPose;
            p->setupLevelForPlane(hit);
            expectNear(root->transform().position(), planeAt + Vec3(0.f, 0.01f, 0.f));
        } else {
            auto* p = placement<LevelInitializerIOS>();
            ASSERT_TRUE(p);
            // The same 1 by 2 plane as on Android, but with its centre off the anchor. The level
            // ends at (0.3 + 0.1, -0.6 + 0.01, 1.7 - 0.2) = (0.4, -0.59, 1.5); the 30 degree turn
            // is not applied to the offset.
            p->usedAnchor.planeAnchor = {"A1", planeAt, planeTurn, {0.1f, 0.f, 0.2f}, {1.f, 0.f, 2.f}};
            p->anchorId = "A1";
            p->setupLevelForPlaneAnchor();
            // the anchor's centre offset is added in world axes with its z negated
            expectNear(root->transform().position(), planeAt + Vec3(0.1f, 0.f, -0.2f) + Vec3(0.f, 0.01f, 0.f));
        }
        LevelInitializer& p = *LevelInitializer::singleton;
        EXPECT_NEAR(p.scale, 1.f, 1e-5f);
        const Quat expected = planeTurn * angleAxis(90.f, vecUp());
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1. The whole turn is 30 + 90 = 120 degrees about y.
        EXPECT_NEAR(std::abs(glm::dot(root->transform().rotation(), expected)), 1.f, 1e-5f);
        expectNear(p.levelCenter, root->transform().position());
        EXPECT_TRUE(p.levelPlaced);
        EXPECT_EQ(root->transform().localScale(), Vec3(1.f));  // the camera scales, not the level
        EXPECT_EQ(ARCamTransform::scaledObjectOrigin, p.levelCenter);
    }
}

TEST_F(ArPlacement, ATapOnTheTablePlacesTheLevelThere) {
    for (PlatformKind platform : {PlatformKind::AndroidSim, PlatformKind::IosSim}) {
        SCOPED_TRACE(platformKindName(platform));
        boot(platform, false, {}, {1.2f, 0.2f, 0.8f});
        run(8.f);  // mapped, the table's plane found and grown
        LevelInitializer& p = *LevelInitializer::singleton;
        // Eight seconds with a plane in view must not place anything without a tap; otherwise the
        // check after the tap would prove nothing.
        ASSERT_FALSE(p.levelPlaced);
        Camera* cam = Camera::main();
        ASSERT_TRUE(cam);
        // From room to screen: the inverse of sessionInRoom gives the session's frame, mirrorZ the
        // game's, and the camera the pixel. It is worked out after the run because a session reset
        // moves the origin, and a point taken earlier would be off.
        const Vec3 s = cam->worldToScreenPoint(ar::mirrorZ(bridge().simulation().sessionInRoom().inverse().apply(kTableCentre)));
        Input::simulateMouseMove(Vec2(s.x, s.y));
        // Press and release go into separate frames, so the game can see the button down in one
        // step and up in the next.
        Input::simulateMouseButton(0, true);
        engine->step(kDt);
        Input::simulateMouseButton(0, false);
        engine->step(kDt);
        ASSERT_TRUE(p.levelPlaced);
        // the level's size is the table's: scale about 1, 1 cm above the table top
        EXPECT_NEAR(p.scale, 1.f, 0.05f);
        EXPECT_NEAR(p.levelCenter.y, ar::mirrorZ(bridge().simulation().sessionInRoom().inverse().apply(kTableCentre)).y + 0.01f, 1e-3f);
    }
}

// The three taps share one level and run in order: the first two have to leave it unplaced, or the
// last would show nothing.
TEST_F(ArPlacement, TapsThatMustNotPlaceTheLevel) {
    // Android: a hit on a plane seen from below, and a hit on a bare feature point.
    boot(PlatformKind::AndroidSim, false);
    run(6.f);
    auto* p = placement<LevelInitializerAndroid>();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->FirstPersonCamera);
    auto tap = [&](Vec2 at) {
        Input::simulateMouseMove(at);
        Input::simulateMouseButton(0, true);
        engine->step(kDt);
        Input::simulateMouseButton(0, false);
        engine->step(kDt);
    };
    Camera* cam = Camera::main();
    const Vec3 table = ar::mirrorZ(bridge().simulation().sessionInRoom().inverse().apply(kTableCentre));
    const Vec3 s = cam->worldToScreenPoint(table);
    {
        // the ARCore camera under the table top: its hit is on the back of the plane
        p->AR_Root->getComponent<ARCamTransform>()->setEnabled(false);
        // 0.4 below the table top. ARCamTransform is switched off around this tap so that the
        // position set here is not replaced by the tracked one while the tap's two frames run.
        p->FirstPersonCamera->transform().setPosition(table - Vec3(0.f, 0.4f, 0.f));
        LogCapture log;
        tap(Vec2(s.x, s.y));
        EXPECT_TRUE(log.has(LogLevel::Info, "Hit at back of the current DetectedPlane"));
        EXPECT_FALSE(log.has(LogLevel::Info, "Setup plane!"));
        EXPECT_FALSE(p->levelPlaced);
        p->AR_Root->getComponent<ARCamTransform>()->setEnabled(true);
        // One frame with ARCamTransform on again, so that the following taps start from the
        // tracked camera and not from under the table.
        engine->step(kDt);
    }
    {
        // the back wall above the table: seen, but no plane
        ar::TrackableHit hit;
        // Checks the premise first: this pixel does hit something, and it is not a plane. Without
        // it, a tap that hit nothing at all would also leave the level unplaced.
        ASSERT_TRUE(bridge().arCore().raycast(640.f, 700.f, ar::kTrackableHitDefault, hit));
        ASSERT_FALSE(hit.isPlane());
        LogCapture log;
        tap(Vec2(640.f, 700.f));
        // This line is logged although nothing gets placed, so it only shows that the hit got past
        // the back-side check; levelPlaced is what tells whether the level stands.
        EXPECT_TRUE(log.has(LogLevel::Info, "Setup plane!"));
        EXPECT_FALSE(p->levelPlaced);
    }
    {
        // and the next tap, on the table, places it
        tap(Vec2(s.x, s.y));
        EXPECT_TRUE(p->levelPlaced);
    }
}

TEST_F(ArPlacement, WithoutWorldMapsTheIPhoneLetsThePlayerTapAtOnce) {
    struct Case {
        bool worldMaps;
        bool readyAfterReset;  // right after the reset 1 s in
        const char* detectionLine;
    } cases[] = {{true, false, "TURNING PLANE DETECTION OFF"}, {false, true, "TURNING PLANE DETECTION ON"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worldMaps ? "ARKit 2" : "no world maps");
        ar::SimulatedDeviceConfig device;
        device.worldMapsSupported = c.worldMaps;
        boot(PlatformKind::IosSim, false, device);
        LogCapture log;
        // Just past the reset at 1 s, before a device with world maps has had time to map the
        // room. The log capture opens before this run, so it holds the reset's lines.
        run(1.05f);
        auto* p = placement<LevelInitializerIOS>();
        ASSERT_TRUE(p);
        EXPECT_TRUE(log.has(LogLevel::Info, "LevelInitializerIOS: resetWorldMapping"));
        EXPECT_TRUE(log.has(LogLevel::Info, c.detectionLine));
        EXPECT_EQ(p->worldReady, c.readyAfterReset);
        EXPECT_EQ(p->dontUseRelocation, !c.worldMaps);
        EXPECT_EQ(Utility::ARKit2Available(), c.worldMaps);
        EXPECT_EQ(UIHandler::singleton->ARWorldShareButton->activeSelf(), c.worldMaps);
        if (c.worldMaps) {
            // with world maps, detection starts only once the world is mapped
            run(6.f);
            EXPECT_TRUE(log.has(LogLevel::Info, "world is mapped!"));
            EXPECT_TRUE(p->worldReady);
        }
    }
}

TEST_F(ArPlacement, WithoutArTheSetUpsPlaceTheLevelAfterTheirDelay) {
    struct Case {
        const char* basics;
        float delay;
    } cases[] = {{"LevelBasics", 0.1f}, {"LevelBasicsIos", 0.1f}, {"LevelBasicsAndroid", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.basics);
        boot(PlatformKind::AndroidSim, true, {}, {2.f, 0.1f, 1.f}, c.basics);
        float placedAt = -1.f;
        // At most 120 frames, or 2 s, against a longest delay of 1 s. If the level is never
        // placed, placedAt stays -1 and the lower bound below fails.
        for (int i = 0; i < 120 && placedAt < 0.f; ++i) {
            engine->step(kDt);
            if (LevelInitializer::singleton && LevelInitializer::singleton->levelPlaced) placedAt = Time::time();
        }
        // Placement may not come early, beyond float error, nor more than two and a half frames
        // late: for the 0.1 s delay that is between about 0.1 and 0.142 s.
        EXPECT_GE(placedAt, c.delay - 1e-4f);
        EXPECT_LT(placedAt, c.delay + 2.5f * kDt);
        // on screen: the fallback camera is the one that shows the level
        ASSERT_TRUE(Camera::main());
        EXPECT_EQ(Camera::main()->gameObject().name, "Fallback Camera");
    }
}

TEST_F(ArPlacement, TheScaledCameraFollowsTheArCamera) {
    boot(PlatformKind::IosSim, false);
    run(0.1f);
    auto* p = placement<LevelInitializerIOS>();
    ASSERT_TRUE(p);
    ARCamTransform* t = p->AR_Root->getComponent<ARCamTransform>();
    ASSERT_TRUE(t && t->arCamera && t->scaledCamera);
    // detection: the AR camera draws every layer, the scaled camera none
    EXPECT_EQ(t->arCamera->cullingMask, -1);
    EXPECT_EQ(t->scaledCamera->cullingMask, 0);
    EXPECT_EQ(t->cameraScale, 1.f);

    // The scaled camera stands at origin + (camera - origin) / scale. In the last row the offset
    // (0, 1, -1) grows four times to (0, 4, -4), and adding the origin (1, 0, 1) gives (1, 4, -3).
    // At scale 1 the origin drops out, as the first row shows.
    struct Case {
        float scale;
        Vec3 origin;
        Vec3 camera;    // the AR camera, game frame
        Vec3 expected;  // the scaled camera
    } cases[] = {
        {1.f, {3.f, -1.f, 2.f}, {0.2f, 1.f, -2.f}, {0.2f, 1.f, -2.f}},
        {0.5f, {0.f, 0.f, 0.f}, {0.f, 1.f, -2.f}, {0.f, 2.f, -4.f}},
        {0.25f, {1.f, 0.f, 1.f}, {1.f, 1.f, 0.f}, {1.f, 4.f, -3.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        t->initCam(c.scale, c.origin);
        EXPECT_EQ(t->arCamera->cullingMask, 0);
        // -513 has every bit set but bit 9; the second term also clears the room's layer.
        EXPECT_EQ(t->scaledCamera->cullingMask, -513 & ~(1 << Layers::kARRoom));  // nor the room
        // the camera's pose as the session reports it: a reset run puts the origin at the phone
        const ar::Pose session = bridge().simulation().sessionInRoom();
        // The wanted pose is given in the game's frame, so it is mirrored into the session's and
        // then carried into the room. The session pose is read anew for each case, since a reset
        // may have moved it.
        bridge().simulation().setPhonePose(session * ar::Pose{ar::mirrorZ(c.camera), angleAxis(20.f, vecUp())});
        engine->step(kDt);
        expectNear(bridge().arKit().cameraPose().position, c.camera, 1e-4f);
        expectNear(t->scaledCamera->transform().localPosition(), c.expected, 1e-3f);
        // Scaling moves the camera but must not turn it or change its lens: the rotation is the AR
        // camera's own, and the projection matrix is compared for exact equality.
        EXPECT_NEAR(std::abs(glm::dot(t->scaledCamera->transform().localRotation(), bridge().arKit().cameraPose().rotation)), 1.f, 1e-5f);
        EXPECT_EQ(t->scaledCamera->projectionMatrix(), bridge().arKit().cameraProjection());
    }
    // Going back to detection has to undo initCam: the masks swap back, and the shared static
    // origin returns to zero although the last case passed (1, 0, 1).
    t->resetForDetection();
    EXPECT_EQ(t->arCamera->cullingMask, -1);
    EXPECT_EQ(t->scaledCamera->cullingMask, 0);
    EXPECT_EQ(ARCamTransform::scaledObjectOrigin, Vec3(0.f));
}

TEST_F(ArPlacement, TheArCoreCheckShowsItsToast) {
    struct Case {
        int availability;
        const char* toast;  // "" for none
        int installRequests;
    } cases[] = {
        {0, "Unknown Error", 0},
        {1, "Unknown Checking", 0},
        {2, "Unknown Timed out", 0},
        {100, "Unsupported Device Not Capable", 0},
        {201, "Supported, not installed, requesting installation", 1},
        {202, "Supported apk too old", 0},
        {203, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.availability);
        ar::SimulatedDeviceConfig device;
        device.arCoreAvailability = c.availability;
        boot(PlatformKind::AndroidSim, false, device);
        run(0.6f);
        const auto toasts = bridge().android().activeToasts();
        UIHandler& ui = *UIHandler::singleton;
        ASSERT_TRUE(ui.androidToastPanel && ui.androidToastText);
        std::vector<std::string> texts;
        for (const auto& t : toasts) {
            texts.push_back(t.text);
            // The list also holds toasts waiting their turn, so only the one marked as showing is
            // compared with the panel's text.
            if (t.showing) EXPECT_EQ(ui.androidToastText->text, t.text) << "the showing toast is on screen";
        }
        EXPECT_EQ(ui.androidToastPanel->activeSelf(), !toasts.empty());
        EXPECT_EQ(bridge().simulatedArCore().installRequests(), c.installRequests);
        EXPECT_FALSE(bridge().simulatedArCore().lastInstallUserRequested());
        if (*c.toast) {
            // the check only reports; the session that cannot run without the APK is what quits
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.toast), texts.end()) << ::testing::PrintToString(texts);
            EXPECT_NE(std::find(texts.begin(), texts.end(), kConnectionToast), texts.end()) << ::testing::PrintToString(texts);
            EXPECT_TRUE(engine->quitRequested());
        } else {
            EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
            EXPECT_FALSE(engine->quitRequested());
        }
        // 300 frames are 5 s, enough for two toasts of 2 s one after the other. A quit is only a
        // request here, so the engine can still be stepped after it.
        for (int i = 0; i < 300; ++i) engine->step(kDt);  // the frames up to the process's end
        EXPECT_FALSE(ui.androidToastPanel->activeSelf()) << "short toasts go after 2 s each";
    }
}

TEST_F(ArPlacement, ARefusedCameraOrASessionErrorQuitsHalfASecondAfterItsToast) {
    struct Case {
        bool denyCamera;
        int sessionError;
        const char* toast;
    } cases[] = {
        {true, 0, "Camera permission is needed to run this application."},
        {false, 205, "ARCore encountered a problem connecting.  Please start the app again."},
        {false, 200, "ARCore encountered a problem connecting.  Please start the app again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        ar::SimulatedDeviceConfig device;
        device.cameraPermissionDenied = c.denyCamera;
        device.sessionError = c.sessionError;
        boot(PlatformKind::AndroidSim, false, device);
        auto* p = placement<LevelInitializerAndroid>();
        float quittingAt = -1.f;
        for (int i = 0; i < 30 && quittingAt < 0.f; ++i) {
            engine->step(kDt);
            // Looked up again after each step, because the initializer may not exist until the
            // level's set-up has run; p is null until then.
            p = placement<LevelInitializerAndroid>();
            if (p && p->m_IsQuitting) quittingAt = Time::time();
        }
        ASSERT_GE(quittingAt, 0.f);
        while (Time::time() < quittingAt + 0.45f) engine->step(kDt);
        // The quit time is pinned from both sides: no request 0.45 s after the quitting flag is
        // seen, and one by 0.5 s plus one and a half frames, about 0.525 s.
        EXPECT_FALSE(engine->quitRequested());
        while (Time::time() < quittingAt + 0.5f + 1.5f * kDt) engine->step(kDt);
        EXPECT_TRUE(engine->quitRequested());
        const auto toasts = bridge().android().activeToasts();
        ASSERT_EQ(toasts.size(), 1u) << "one toast per quit";
        EXPECT_EQ(toasts[0].text, c.toast);
    }
}

TEST_F(ArPlacement, ADamagedWorldMapIsRefusedAndTheSessionKeepsRunning) {
    boot(PlatformKind::IosSim, false);
    run(0.1f);
    UIHandler& ui = *UIHandler::singleton;
    ASSERT_TRUE(ui._arCameraManager);
    ar::WorldMap map;
    map.anchors.push_back({"A1", {{0.f, -0.65f, -1.8f}, quatIdentity()}, {0.f, 0.f, 0.f}, {1.2f, 0.f, 0.8f}});
    map.points = {{1.f, 2.f, 3.f}, {-1.f, 0.f, 0.5f}};
    std::vector<std::uint8_t> bytes = map.serialize();
    std::vector<std::uint8_t> damaged = bytes;
    // Flips a single bit in the middle and keeps the length, so a size check alone could not
    // refuse this map.
    damaged[damaged.size() / 2] ^= 0x10;
    {
        LogCapture log;
        ui.LoadWorldMapData(damaged);
        // The loading line comes with the byte count even for damaged data; the refusal shows in
        // the missing restart line and in relocalization staying off.
        EXPECT_TRUE(log.has(LogLevel::Info, "Loading ARWorldMap from byte stream + " + std::to_string(damaged.size())));
        EXPECT_FALSE(log.has(LogLevel::Info, "Restarting session with worldMap"));
        EXPECT_FALSE(bridge().arKit().relocalizationEnabled());
        EXPECT_FALSE(bridge().simulation().relocalizing());
    }
    {
        LogCapture log;
        // The undamaged bytes go through the same call afterwards. This shows that the flipped bit
        // caused the refusal, and that a refused map does not block a later good one.
        ui.LoadWorldMapData(bytes);
        EXPECT_TRUE(log.has(LogLevel::Info, "Restarting session with worldMap"));
        EXPECT_TRUE(bridge().arKit().relocalizationEnabled());
        EXPECT_TRUE(bridge().simulation().relocalizing());
    }
}

} // namespace
} // namespace tov
