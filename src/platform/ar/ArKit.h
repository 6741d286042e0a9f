#pragma once
// The ARKit-like bridge: a world-tracking session with its configurations and run options, plane
// anchors, hit tests by result type, tracking state and world-mapping status, world maps, the
// camera pose and projection. Every pose it hands out is in the game's left-handed frame (see
// ArFrame.h); the raw device-frame camera matrix is there for code that converts it itself.
//
//   ArKitSession& session = engine.get<ArBridgeSystem>().arKit();
//   session.run(ArKitConfig::detectionOn(), kArRunResetTracking | kArRunRemoveExistingAnchors);
//   for (const ArHitResult& hit : session.hitTest({0.5f, 0.5f}, kArHitExistingPlaneUsingExtent)) ...

#include "platform/ObjectId.h"
#include "platform/ar/ArFrame.h"
#include "platform/ar/ArSimulation.h"
#include "platform/ar/ArWorldMap.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tov {
class Engine;
class GameObject;
}

namespace tov::ar {

enum class ArWorldAlignment { Gravity = 0, GravityAndHeading = 1, Camera = 2 };
enum class ArPlaneDetection { None = 0, Horizontal = 1 };

/// A world-tracking configuration.
struct ArKitConfig {
    ArWorldAlignment alignment = ArWorldAlignment::Gravity;
    ArPlaneDetection planeDetection = ArPlaneDetection::Horizontal;
    bool pointCloudData = true;
    bool lightEstimation = false;
    bool autoFocus = false;
    std::shared_ptr<const WorldMap> initialWorldMap;  // relocalise into this map

    /// Gravity aligned, horizontal planes, point cloud on, light estimation and autofocus off.
    static ArKitConfig detectionOn() { return {}; }
    /// The same without plane detection.
    static ArKitConfig detectionOff() {
        ArKitConfig c;
        c.planeDetection = ArPlaneDetection::None;
        return c;
    }
    /// `settings` with `map` as the initial world map and plane detection off.
    static ArKitConfig relocalisation(ArKitConfig settings, std::shared_ptr<const WorldMap> map) {
        settings.initialWorldMap = std::move(map);
        settings.planeDetection = ArPlaneDetection::None;
        return settings;
    }
};

/// Run options (bits): 0 keeps tracking and anchors; 3 is a reset run.
inline constexpr int kArRunPlain = 0;
inline constexpr int kArRunResetTracking = 1;
inline constexpr int kArRunRemoveExistingAnchors = 2;

/// Hit-test result types (bits). The simulation answers 8 and 16; the others find nothing.
inline constexpr int kArHitFeaturePoint = 1;
inline constexpr int kArHitEstimatedHorizontalPlane = 2;
inline constexpr int kArHitEstimatedVerticalPlane = 4;
inline constexpr int kArHitExistingPlane = 8;              // the anchor's plane, unbounded
inline constexpr int kArHitExistingPlaneUsingExtent = 16;  // inside the anchor's extent
inline constexpr int kArHitExistingPlaneUsingGeometry = 32;

/// A plane anchor (game frame): its pose is fixed, its centre and extent grow with detection.
struct ArPlaneAnchor {
    std::string identifier;
    Vec3 position{0.f};
    Quat rotation = quatIdentity();
    Vec3 center{0.f};   // in the anchor's axes, device handedness (the game negates z to use it)
    Vec3 extent{0.f};   // size along the anchor's x and z; y is 0
};

struct ArHitResult {
    int type = 0;                 // the one result type this hit answers
    float distance = 0.f;         // metres from the camera
    Vec3 position{0.f};           // game frame
    Quat rotation = quatIdentity();
    std::string anchorIdentifier; // the plane anchor hit
};

/// What the session reports with every frame and every change of tracking.
struct ArCameraState {
    TrackingState trackingState = TrackingState::NotAvailable;
    TrackingReason trackingReason = TrackingReason::None;
    MappingStatus worldMappingStatus = MappingStatus::NotAvailable;
    bool operator==(const ArCameraState&) const = default;
};

enum class ArAnchorEvent { Added, Updated, Removed };

using ArWorldMapHandler = std::function<void(std::shared_ptr<const WorldMap> map, const std::string& error)>;

class ArKitSession {
public:
    virtual ~ArKitSession() = default;

    /// Runs (or re-runs) the session; `runOptions` from the kArRun* bits.
    virtual void run(const ArKitConfig& config, int runOptions) = 0;
    virtual void pause() = 0;
    virtual bool isRunning() const = 0;
    /// Why the last run failed ("" when it did not): no camera permission, a session error.
    virtual std::string sessionError() const = 0;

    virtual ArCameraState cameraState() const = 0;
    /// Results at a viewport point (0..1 over the camera image, y up) for the result-type bits,
    /// nearest first.
    virtual std::vector<ArHitResult> hitTest(Vec2 viewportPoint, int resultTypes) const = 0;
    /// The plane anchors the session tracks, oldest first.
    virtual std::vector<ArPlaneAnchor> planeAnchors() const = 0;

    /// The camera's pose, game frame.
    virtual Pose cameraPose() const = 0;
    /// The camera's pose matrix as the device has it (right-handed); see ArFrame.h to convert.
    virtual Mat4 cameraTransform() const = 0;
    /// The camera image's projection in the engine's convention (Camera::setProjectionMatrix).
    virtual Mat4 cameraProjection() const = 0;

    // --- world maps ---
    /// Whether this device can capture and load world maps (ARKit 2).
    virtual bool worldMapsSupported() const = 0;
    /// Asks for the current world map; `done` runs a few frames later, with the map or with
    /// nullptr and the reason.
    virtual void getCurrentWorldMap(ArWorldMapHandler done) = 0;
    /// Whether a run with an initial world map relocalises into it (off: the map is ignored).
    virtual void setRelocalizationEnabled(bool on) = 0;
    virtual bool relocalizationEnabled() const = 0;
    static std::vector<std::uint8_t> serializeWorldMap(const WorldMap& map) { return map.serialize(); }
    /// nullptr (and `error`) for bytes that are not a whole, undamaged map.
    static std::shared_ptr<const WorldMap> deserializeWorldMap(std::span<const std::uint8_t> bytes, std::string& error) {
        return WorldMap::deserialize(bytes, error);
    }

    // --- events (run in the engine's before-update phase); answer an id for unsubscribe ---
    using CameraHandler = std::function<void(const ArCameraState&)>;
    using AnchorHandler = std::function<void(ArAnchorEvent, const ArPlaneAnchor&)>;
    /// Every frame while the session runs.
    virtual int subscribeFrameUpdated(CameraHandler handler) = 0;
    /// Whenever the tracking state or its reason changes.
    virtual int subscribeTrackingChanged(CameraHandler handler) = 0;
    virtual int subscribeAnchors(AnchorHandler handler) = 0;
    virtual void unsubscribe(int id) = 0;
};

/// Keeps one scene object per plane anchor of a session, named by the anchor's identifier, at the
/// anchor's pose; made, moved and removed as the anchors change. With `showPlanes`, each object
/// has a see-through child "Plane" the size of the anchor's extent.
class ArPlaneAnchorTracker {
public:
    ArPlaneAnchorTracker(ArKitSession& session, Engine& engine, bool showPlanes = true);
    /// Stops tracking and destroys the objects.
    ~ArPlaneAnchorTracker();
    ArPlaneAnchorTracker(const ArPlaneAnchorTracker&) = delete;
    ArPlaneAnchorTracker& operator=(const ArPlaneAnchorTracker&) = delete;

    struct Tracked {
        ObjectId object;
        ArPlaneAnchor anchor;
    };
    /// The anchors tracked, in the order they appeared.
    const std::vector<Tracked>& anchors() const { return tracked_; }
    /// The scene object of an anchor (nullptr when none or gone).
    GameObject* objectFor(const std::string& identifier) const;

private:
    void onAnchor(ArAnchorEvent event, const ArPlaneAnchor& anchor);
    void place(GameObject& object, const ArPlaneAnchor& anchor) const;

    ArKitSession* session_;
    Engine* engine_;
    bool showPlanes_;
    int subscription_ = 0;
    std::vector<Tracked> tracked_;
};

/// The session on the simulated device.
class SimulatedArKitSession : public ArKitSession {
public:
    explicit SimulatedArKitSession(ArSimulation& sim) : sim_(&sim) {}

    void run(const ArKitConfig& config, int runOptions) override;
    void pause() override;
    bool isRunning() const override { return sim_->running(); }
    std::string sessionError() const override { return error_; }
    ArCameraState cameraState() const override;
    std::vector<ArHitResult> hitTest(Vec2 viewportPoint, int resultTypes) const override;
    std::vector<ArPlaneAnchor> planeAnchors() const override;
    Pose cameraPose() const override { return mirrorZ(sim_->cameraInSession()); }
    Mat4 cameraTransform() const override { return poseMatrix(sim_->cameraInSession()); }
    Mat4 cameraProjection() const override;
    bool worldMapsSupported() const override { return sim_->config().worldMapsSupported; }
    void getCurrentWorldMap(ArWorldMapHandler done) override;
    void setRelocalizationEnabled(bool on) override { relocalize_ = on; }
    bool relocalizationEnabled() const override { return relocalize_; }
    int subscribeFrameUpdated(CameraHandler handler) override;
    int subscribeTrackingChanged(CameraHandler handler) override;
    int subscribeAnchors(AnchorHandler handler) override;
    void unsubscribe(int id) override;

    /// After the simulation moved on a frame: anchor and tracking events, frame updates,
    /// world-map answers that are due.
    void afterAdvance();
    /// Frames between a world-map request and its answer.
    static constexpr int kWorldMapFrames = 3;

private:
    template <class H>
    struct Sub {
        int id;
        H handler;
    };
    ArSimulation* sim_;
    std::string error_;
    bool relocalize_ = false;
    int nextId_ = 1;
    std::vector<Sub<CameraHandler>> frameSubs_, trackingSubs_;
    std::vector<Sub<AnchorHandler>> anchorSubs_;
    std::vector<ArPlaneAnchor> reported_;
    ArCameraState lastState_;
    struct Request {
        int framesLeft;
        ArWorldMapHandler done;
    };
    std::vector<Request> requests_;
};

} // namespace tov::ar
