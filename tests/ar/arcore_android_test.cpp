// The ARCore-like bridge (availability, session status, ray casts) and the Android bits (toasts
// from the interface thread).

#include "ArTestSupport.h"

#include "platform/Screen.h"

#include <vector>

namespace tov::ar::test {
namespace {

// Drives the ARCore-like session and the Android layer through ArScene, whose clock moves only
// when a test advances it in steps of 1/60 s. The device's behaviour is fixed by the config handed
// to the scene, so a test fills that in first, makes its request, lets time pass and then reads
// the answer. Availability, session status and toasts are checked both before and after their
// delay, which shows that the answers come later than the call. Positions in hits are compared in
// the game's frame, through inGame().
TEST(ArCoreAvailability, TaskCompletesLaterWithTheDevicesValue) {
    for (int value : {0, 1, 2, 100, 201, 202, 203}) {
        SCOPED_TRACE(value);
        SimulatedDeviceConfig config;
        config.arCoreAvailability = value;
        ArScene s(config);
        auto task = s.bridge.arCore().checkApkAvailability();
        // The answer has to come between 0.1 s and 0.3 s after the request; until then the task
        // reports UnknownChecking, whatever the device will say.
        s.run(0.1f);
        EXPECT_FALSE(task->isComplete());
        EXPECT_EQ(task->result(), ApkAvailability::UnknownChecking);
        s.run(0.2f);
        ASSERT_TRUE(task->isComplete());
        // The enumerators carry the same numbers as the configured integers, so the cast back also
        // catches a value that was mapped to a different one.
        EXPECT_EQ(static_cast<int>(task->result()), value);
    }
}

TEST(ArCoreSession, StatusFollowsTheDevice) {
    struct Case {
        const char* name;
        int availability;
        bool denyCamera;
        int error;
        ArCoreSessionStatus expected;
    };
    // Each failing row differs from the working one in a single setting, so the expected status
    // can only come from that setting.
    const Case cases[] = {
        {"working", 203, false, 0, ArCoreSessionStatus::Tracking},
        {"camera refused", 203, true, 0, ArCoreSessionStatus::ErrorPermissionNotGranted},
        {"session error", 203, false, 205, ArCoreSessionStatus::ErrorIllegalState},
        {"not installed", 201, false, 0, ArCoreSessionStatus::ErrorApkNotAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedDeviceConfig config;
        config.arCoreAvailability = c.availability;
        config.cameraPermissionDenied = c.denyCamera;
        config.sessionError = c.error;
        ArScene s(config);
        // The configured refusal or error must not show before resume(), so even a failing device
        // starts at None.
        EXPECT_EQ(s.bridge.arCore().status(), ArCoreSessionStatus::None);
        s.bridge.arCore().resume();
        s.run(1.f);
        EXPECT_EQ(s.bridge.arCore().status(), c.expected);
        // In this table Tracking is the one status that isError() must not count; the three others
        // have to be errors.
        EXPECT_EQ(isError(c.expected), c.expected != ArCoreSessionStatus::Tracking);
    }
}

TEST(ArCoreSession, InstallationRequestIsRecorded) {
    ArScene s;
    EXPECT_EQ(s.bridge.arCore().requestApkInstallation(false), ApkInstallationStatus::Requested);
    EXPECT_EQ(s.bridge.simulatedArCore().installRequests(), 1);
    EXPECT_FALSE(s.bridge.simulatedArCore().lastInstallUserRequested());
}

TEST(ArCoreRaycast, PlaneWithinPolygonAndFeaturePointWithNormal) {
    ArScene s;
    ArCoreSession& core = s.bridge.arCore();
    core.resume();
    core.setPlaneFindingMode(PlaneFindingMode::Horizontal);
    s.run(3.f);
    // The phone has not been moved, so the ray through the middle of the screen relies on the
    // scene's starting pose looking at the table's centre. That is why both the hit and the
    // plane's centre are expected at kTableCentre.
    const Vec2 centre(Screen::width() * 0.5f, Screen::height() * 0.5f);
    TrackableHit hit;
    ASSERT_TRUE(core.raycast(centre.x, centre.y, kTrackableHitDefault, hit));
    // An exact comparison, not a mask test: the default filter also lets feature points through,
    // as the wall shows below, yet the hit must carry the polygon flag alone.
    EXPECT_EQ(hit.flags, kTrackableHitPlaneWithinPolygon);
    EXPECT_TRUE(hit.isPlane());
    EXPECT_NEAR(hit.plane.extentX, 1.2f, 1e-3f);
    EXPECT_NEAR(hit.plane.extentZ, 0.8f, 1e-3f);
    expectNear(hit.pose.position, s.inGame(kTableCentre), 1e-3f);
    expectNear(hit.plane.centerPose.position, s.inGame(kTableCentre), 1e-3f);

    // the back wall is no plane, but its features have been tracked once looked at
    s.sim().lookAt({0.f, 1.4f, 0.f}, {0.4f, 1.4f, -3.f});
    s.run(1.f);
    ASSERT_TRUE(core.raycast(centre.x, centre.y, kTrackableHitDefault, hit));
    EXPECT_EQ(hit.flags, kTrackableHitFeaturePointWithSurfaceNormal);
    EXPECT_FALSE(hit.isPlane());
    expectNear(hit.pose.position, s.inGame({0.4f, 1.4f, -3.f}), 1e-3f);
    // the wall faces the room (+z in the device frame, -z in the game's), relative to the session
    const Vec3 normal = hit.pose.rotation * vecUp();
    // A direction has no position, so only the session's rotation is undone before mirroring. With
    // an unturned session (0, 0, 1) becomes (0, 0, -1).
    const Vec3 expected = mirrorZ(glm::inverse(s.sim().sessionInRoom().rotation) * Vec3(0.f, 0.f, 1.f));
    expectNear(normal, expected, 1e-4f);
    // only plane flags: the wall gives nothing
    EXPECT_FALSE(core.raycast(centre.x, centre.y, kTrackableHitPlaneWithinPolygon, hit));
}

TEST(AndroidToast, ShownFromTheInterfaceThreadAfterTheDelay) {
    ArScene s;
    AndroidPlatform& android = s.bridge.android();
    AndroidActivity* activity = android.currentActivity();
    ASSERT_TRUE(activity);
    // Called straight from the test, outside runOnUiThread, so the toast is dropped and not
    // queued: it is missing from the two toasts counted later.
    android.showToast(*activity, "not on the interface thread", ToastLength::Short);
    EXPECT_TRUE(android.activeToasts().empty());

    bool ranOnUiThread = false;
    // The lambda holds references to locals and runs later, so the engine has to be advanced past
    // the delay before this test returns.
    activity->runOnUiThread([&] {
        ranOnUiThread = android.onUiThread();
        android.showToast(*activity, "Camera permission is needed to run this application.", ToastLength::Short);
        android.showToast(*activity, "second", ToastLength::Long);
    });
    EXPECT_TRUE(android.activeToasts().empty());
    s.engine.step(kDt);
    s.engine.step(kDt);  // 33 ms: still waiting for the other thread
    EXPECT_TRUE(android.activeToasts().empty());
    s.run(0.1f);
    EXPECT_TRUE(ranOnUiThread);
    auto toasts = android.activeToasts();
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].text, "Camera permission is needed to run this application.");
    EXPECT_TRUE(toasts[0].showing);
    EXPECT_FALSE(toasts[1].showing);
    // Toasts take turns: the first is already counting down, while the waiting one keeps its full
    // time until it is shown.
    EXPECT_GT(toasts[0].remaining, 1.8f);
    EXPECT_LE(toasts[0].remaining, SimulatedAndroid::kShortToast);
    EXPECT_FLOAT_EQ(toasts[1].remaining, SimulatedAndroid::kLongToast);
    // Long enough for the short toast to run out, which lets the long one start; the 3.6 s after
    // that outlast the long one too.
    s.run(2.1f);
    toasts = android.activeToasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "second");
    EXPECT_TRUE(toasts[0].showing);
    s.run(3.6f);
    EXPECT_TRUE(android.activeToasts().empty());
}

TEST(AndroidBits, SleepTimeoutIsKept) {
    ArScene s;
    s.bridge.android().setSleepTimeout(AndroidPlatform::kNeverSleep);
    EXPECT_EQ(s.bridge.android().sleepTimeout(), AndroidPlatform::kNeverSleep);
    // Without an activity the platform answers null, so callers have to check before they
    // dereference it.
    s.bridge.simulatedAndroid().setHasActivity(false);
    EXPECT_EQ(s.bridge.android().currentActivity(), nullptr);
}

} // namespace
} // namespace tov::ar::test
