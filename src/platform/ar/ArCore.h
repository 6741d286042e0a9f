#pragma once
// The ARCore-like bridge: APK availability (an asynchronous task) and the installation request,
// the session status, the plane-finding mode, frame ray casts with hit flags, detected planes and
// the camera. Poses are in the game's frame already, as this SDK hands them out.
//
//   ArCoreSession& core = engine.get<ArBridgeSystem>().arCore();
//   auto task = core.checkApkAvailability();        // poll task->isComplete() from a routine
//   TrackableHit hit;
//   if (core.raycast(touch.x, touch.y, kTrackableHitDefault, hit) && hit.isPlane()) ...

#include "platform/ar/ArFrame.h"
#include "platform/ar/ArSimulation.h"

#include <memory>
#include <string>
#include <vector>

namespace tov::ar {

enum class ApkAvailability {
    UnknownError = 0,
    UnknownChecking = 1,
    UnknownTimedOut = 2,
    UnsupportedDeviceNotCapable = 100,
    SupportedNotInstalled = 201,
    SupportedApkTooOld = 202,
    SupportedInstalled = 203,
};

enum class ApkInstallationStatus { Uninitialized = 0, Requested = 1, Success = 100, Error = 200 };

enum class ArCoreSessionStatus {
    None = 0,
    Initializing = 1,
    Tracking = 100,
    LostTracking = 101,
    NotTracking = 102,
    FatalError = 200,
    ErrorApkNotAvailable = 201,
    ErrorPermissionNotGranted = 202,
    ErrorSessionConfigurationNotSupported = 203,
    ErrorCameraNotAvailable = 204,
    ErrorIllegalState = 205,
};
/// Statuses 200..299 are errors.
inline bool isError(ArCoreSessionStatus s) { return static_cast<int>(s) >= 200 && static_cast<int>(s) < 300; }

enum class PlaneFindingMode { Disabled = 0, Horizontal = 1, Vertical = 2, HorizontalAndVertical = 3 };

/// Ray-cast hit flags (bits).
inline constexpr int kTrackableHitNone = 0;
inline constexpr int kTrackableHitPlaneWithinPolygon = 1;
inline constexpr int kTrackableHitPlaneWithinBounds = 2;
inline constexpr int kTrackableHitPlaneWithinInfinity = 4;
inline constexpr int kTrackableHitFeaturePoint = 8;
inline constexpr int kTrackableHitFeaturePointWithSurfaceNormal = 16;
inline constexpr int kTrackableHitDefault = 17;

/// A horizontal plane the session found (game frame).
struct DetectedPlane {
    std::string identifier;
    Pose centerPose;        // centre of the plane; its up is the plane's normal
    float extentX = 0.f;    // size along the centre pose's x
    float extentZ = 0.f;    // size along the centre pose's z
};

/// What a ray cast met: a detected plane or a feature point.
struct TrackableHit {
    Pose pose;              // the hit point (game frame); up = the surface normal
    float distance = 0.f;   // metres from the camera
    int flags = 0;          // the one flag this hit answers
    DetectedPlane plane;    // the plane, for a plane hit
    bool isPlane() const { return flags & (kTrackableHitPlaneWithinPolygon | kTrackableHitPlaneWithinBounds | kTrackableHitPlaneWithinInfinity); }
};

/// The availability check's answer, complete a little later.
class ApkAvailabilityTask {
public:
    bool isComplete() const { return complete_; }
    /// UnknownChecking until complete.
    ApkAvailability result() const { return complete_ ? result_ : ApkAvailability::UnknownChecking; }

private:
    friend class SimulatedArCoreSession;
    bool complete_ = false;
    ApkAvailability result_ = ApkAvailability::UnknownChecking;
    float left_ = 0.f;
};

class ArCoreSession {
public:
    virtual ~ArCoreSession() = default;

    virtual std::shared_ptr<const ApkAvailabilityTask> checkApkAvailability() = 0;
    /// Asks the system to install (or update) the ARCore APK; the answer is not awaited.
    virtual ApkInstallationStatus requestApkInstallation(bool userRequested) = 0;

    /// Starts the session (the ARCore device object does on start-up).
    virtual void resume() = 0;
    virtual ArCoreSessionStatus status() const = 0;
    virtual void setPlaneFindingMode(PlaneFindingMode mode) = 0;
    virtual PlaneFindingMode planeFindingMode() const = 0;

    /// The nearest hit of a ray through a screen point (pixels from the bottom left) with the
    /// flags given; false when there is none.
    virtual bool raycast(float screenX, float screenY, int flags, TrackableHit& hit) const = 0;
    /// Every plane found so far.
    virtual std::vector<DetectedPlane> planes() const = 0;

    virtual Pose cameraPose() const = 0;
    /// The camera image's projection for the clip planes given (engine convention).
    virtual Mat4 cameraProjection(float nearPlane, float farPlane) const = 0;
};

class SimulatedArCoreSession : public ArCoreSession {
public:
    explicit SimulatedArCoreSession(ArSimulation& sim) : sim_(&sim) {}

    std::shared_ptr<const ApkAvailabilityTask> checkApkAvailability() override;
    ApkInstallationStatus requestApkInstallation(bool userRequested) override;
    void resume() override;
    bool resumed() const { return resumed_; }
    ArCoreSessionStatus status() const override;
    void setPlaneFindingMode(PlaneFindingMode mode) override;
    PlaneFindingMode planeFindingMode() const override { return mode_; }
    bool raycast(float screenX, float screenY, int flags, TrackableHit& hit) const override;
    std::vector<DetectedPlane> planes() const override;
    Pose cameraPose() const override { return mirrorZ(sim_->cameraInSession()); }
    Mat4 cameraProjection(float nearPlane, float farPlane) const override;

    /// The screen the ray casts' pixels refer to.
    void setScreenSize(Vec2 pixels) { if (pixels.x > 0.f && pixels.y > 0.f) screen_ = pixels; }
    /// Installation requests so far, and whether the last one came from the user.
    int installRequests() const { return installRequests_; }
    bool lastInstallUserRequested() const { return lastUserRequested_; }
    /// Moves pending availability checks on by `dt` seconds.
    void advance(float dt);
    /// Seconds an availability check takes.
    static constexpr float kCheckSeconds = 0.25f;

private:
    ArSimulation* sim_;
    bool resumed_ = false;
    PlaneFindingMode mode_ = PlaneFindingMode::Horizontal;
    Vec2 screen_{1280.f, 720.f};
    int installRequests_ = 0;
    bool lastUserRequested_ = false;
    std::vector<std::shared_ptr<ApkAvailabilityTask>> pending_;
};

} // namespace tov::ar
