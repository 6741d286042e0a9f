#pragma once
// The simulated AR device: a phone in a virtual room, with the tracker the AR bridges report.
//
// The room (right-handed, metres, y up, the floor at y = 0 from -3 to 3 in x and z):
//   floor 6 x 6 m; a table top 1.2 x 0.8 m at 0.75 m, centred at (0, 0.75, -1.2); a low cabinet
//   1.0 x 0.45 m, 0.5 m high, against the back wall at (-1.6, 0.5, -2.7); four walls 2.5 m high.
// Every surface is cut into cells of about 0.25 m; a cell is seen while its centre is inside the
// camera's view (0.05..5 m away, facing the camera). What the tracker reports follows from that:
//
//   tracking     not available before a run and while paused; limited (initializing) for 0.5 s
//                after a run that resets tracking; limited (excessive motion) while the phone
//                moves faster than 2 m/s or turns faster than 200 deg/s, and for 0.3 s after;
//                limited (insufficient features) while no cell is in view; limited
//                (relocalizing) while a world map is being looked for; normal otherwise.
//   mapping      (world maps supported only) not available until a cell has been seen with
//                normal tracking; limited below 40 cell-seconds of observation (each cell counts
//                up to 2 s); mapped from 120 cell-seconds on while at least 70 % of the cells in
//                view have been watched for 2 s; extending otherwise.
//   planes       with plane detection on and tracking normal, a horizontal surface in view for
//                0.6 s (accumulated) becomes a plane. It starts at half the size of what has been
//                seen of the surface and its edges move out at 0.25 m/s towards the seen part
//                (cells watched for 0.3 s), so the table's plane reaches 1.2 x 0.8 within about
//                1.5 s. Planes never shrink and keep their identifier; detection off freezes them.
//   world map    the seen cells' feature points (64 per cell, at most 40,000), the planes as
//                anchors, in the session's frame.
//   relocalising a run with a world map (relocalisation on) stays limited (relocalizing) until
//                cells holding the map's points make up 30 % (and at least 6) of the view for
//                0.5 s; then the session takes the map's frame and its anchors come back with
//                their identifiers and poses.
//
// The session's frame: a run that resets tracking puts its origin at the phone's position, turned
// like the phone about the vertical only (gravity aligned); relocalisation replaces it with the
// map's. Everything is a pure function of the poses and frame times given: deterministic.

#include "platform/Registry.h"
#include "platform/ar/ArFrame.h"
#include "platform/ar/ArWorldMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov::ar {

/// What the simulated phone supports; the app fills it from its flags.
struct SimulatedDeviceConfig {
    bool worldMapsSupported = true;  // ARKit 2 (world maps) on the simulated iPhone
    int arCoreAvailability = 203;    // APK availability the check reports (see ArCore.h)
    bool cameraPermissionDenied = false;
    int sessionError = 0;            // 200..299: the AR session fails with that status
    std::uint64_t seed = 1;          // anchor identifiers (two devices: two seeds)
    float verticalFovDegrees = 60.f;
};

/// A default config (Box2D style): SimulatedDeviceConfig config = defaultSimulatedDevice();
inline SimulatedDeviceConfig defaultSimulatedDevice() { return {}; }

enum class TrackingState { NotAvailable = 0, Limited = 1, Normal = 2 };
enum class TrackingReason { None = 0, Initializing = 1, ExcessiveMotion = 2, InsufficientFeatures = 3, Relocalizing = 4 };
enum class MappingStatus { NotAvailable = 0, Limited = 1, Extending = 2, Mapped = 3 };

const char* trackingStateName(TrackingState s);
const char* trackingReasonName(TrackingReason r);
const char* mappingStatusName(MappingStatus s);

/// A flat rectangle of the room (device frame).
struct RoomSurface {
    std::string name;
    Vec3 center{0.f};
    Vec3 u{1.f, 0.f, 0.f}, v{0.f, 0.f, 1.f};  // in-plane axes
    Vec3 normal{0.f, 1.f, 0.f};               // the side it is seen from
    float halfU = 0.f, halfV = 0.f;
    bool horizontal = false;
    int cellsU = 1, cellsV = 1, firstCell = 0;
};

/// A box of the room's picture (device frame) with its colour.
struct RoomBox {
    std::string name;
    Vec3 center{0.f};
    Vec3 size{0.f};
    Color color{1.f};
};

/// A plane the tracker found (device frame of the room, not of the session).
struct SimPlane {
    std::string identifier;
    int surface = -1;          // index into surfaces(); -1 for an anchor that lies on none
    Pose anchorInRoom;         // fixed when the plane appears
    Vec2 min{0.f}, max{0.f};   // current rectangle in the anchor's own x and z
    bool fromMap = false;

    /// Plane centre in the anchor's axes.
    Vec3 centerLocal() const { return {(min.x + max.x) * 0.5f, 0.f, (min.y + max.y) * 0.5f}; }
    Vec3 extent() const { return {max.x - min.x, 0.f, max.y - min.y}; }
};

/// Where a ray meets something of the room or a plane (device frame of the session).
struct SimHit {
    float distance = 0.f;
    Pose pose;                 // the hit point; its up is the surface normal (planes: the plane's rotation)
    int plane = -1;            // index into planes() for a plane hit
    int surface = -1;          // the surface a feature-point hit lies on
};

class ArSimulation {
public:
    explicit ArSimulation(SimulatedDeviceConfig config = {});

    const SimulatedDeviceConfig& config() const { return config_; }

    // --- the phone (device frame of the room) ---
    /// Puts the phone there; the next advance() sees the move (and its speed).
    void setPhonePose(const Pose& roomPose) { phone_ = roomPose; }
    /// The phone at `position` looking at `target` (room frame), upright.
    void lookAt(Vec3 position, Vec3 target);
    const Pose& phonePose() const { return phone_; }
    /// Width over height of the camera image (the screen's); 16:9 until told otherwise.
    void setAspect(float aspect) { if (aspect > 0.f) aspect_ = aspect; }
    float aspect() const { return aspect_; }

    // --- the session ---
    struct RunOptions {
        bool planeDetection = true;
        bool resetTracking = false;
        bool removeAnchors = false;
        std::shared_ptr<const WorldMap> initialMap;  // relocalise into it
        bool relocalize = true;                      // the relocalisation switch
    };
    void run(const RunOptions& options);
    void pause();
    bool running() const { return running_ && !paused_; }
    void setPlaneDetection(bool on) { detection_ = on; }
    bool planeDetection() const { return detection_; }

    /// One frame of `dt` seconds: tracking, observation, planes, relocalisation.
    void advance(float dt);

    // --- what the tracker reports ---
    TrackingState trackingState() const { return state_; }
    TrackingReason trackingReason() const { return reason_; }
    MappingStatus mappingStatus() const { return mapping_; }
    bool relocalizing() const { return static_cast<bool>(relocMap_); }
    /// Where the session's frame lies in the room.
    const Pose& sessionInRoom() const { return origin_; }
    /// The phone in the session's frame (device handedness).
    Pose cameraInSession() const { return origin_.inverse() * phone_; }
    /// Planes found so far (and anchors restored from a map).
    const std::vector<SimPlane>& planes() const { return planes_; }
    /// A plane's anchor pose in the session frame.
    Pose planeAnchorInSession(const SimPlane& p) const { return origin_.inverse() * p.anchorInRoom; }
    /// Ray through a viewport point, session frame: origin and unit direction.
    void viewportRay(Vec2 viewport, Vec3& origin, Vec3& direction) const;
    /// Planes the ray meets from above, inside their rectangle (`useExtent`) or anywhere on
    /// their infinite plane; nearest first. Session frame.
    std::vector<SimHit> hitPlanes(Vec3 origin, Vec3 direction, bool useExtent) const;
    /// The nearest room surface the ray meets on a part that has been seen (a feature point).
    std::optional<SimHit> hitFeature(Vec3 origin, Vec3 direction) const;
    /// Number of cells in view this frame.
    int visibleCells() const { return static_cast<int>(visible_.size()); }

    /// The session's knowledge as a world map; nullptr when nothing has been mapped.
    std::shared_ptr<WorldMap> captureWorldMap() const;

    // --- the room ---
    static const std::vector<RoomSurface>& surfaces();
    static const std::vector<RoomBox>& boxes();
    static int cellCount();

    // tuning (see the top of this file)
    static constexpr float kCell = 0.25f;
    static constexpr float kMaxViewDistance = 5.f;
    static constexpr float kInitSeconds = 0.5f;
    static constexpr float kMaxSpeed = 2.f;          // m/s
    static constexpr float kMaxTurn = 200.f;         // deg/s
    static constexpr float kCalmSeconds = 0.3f;
    static constexpr float kCellFull = 2.f;          // a cell counts up to this many seconds
    static constexpr float kLimitedBelow = 40.f;     // cell-seconds
    static constexpr float kMappedFrom = 120.f;
    static constexpr float kMappedViewShare = 0.7f;
    static constexpr float kDetectAfter = 0.6f;
    static constexpr float kSeenForExtent = 0.3f;
    static constexpr float kGrowSpeed = 0.25f;       // m/s per edge
    static constexpr int kPointsPerCell = 64;
    static constexpr int kMaxMapPoints = 40000;
    static constexpr float kRelocShare = 0.3f;
    static constexpr int kRelocMinCells = 6;
    static constexpr float kRelocSeconds = 0.5f;

private:
    void updateVisibility();
    void updateTracking(float dt);
    void observe(float dt);
    void updatePlanes(float dt);
    void updateMapping();
    void updateRelocalisation(float dt);
    void finishRelocalisation();
    std::string nextIdentifier();
    bool cellVisible(int surface, int cell) const;
    Vec3 cellCenter(int surface, int iu, int iv) const;

    SimulatedDeviceConfig config_;
    Pose phone_;
    Pose lastPhone_;
    bool havePrevious_ = false;
    float aspect_ = 16.f / 9.f;

    bool running_ = false, paused_ = false, detection_ = false;
    Pose origin_;
    float initLeft_ = 0.f, calmLeft_ = 0.f;
    TrackingState state_ = TrackingState::NotAvailable;
    TrackingReason reason_ = TrackingReason::None;
    MappingStatus mapping_ = MappingStatus::NotAvailable;

    std::vector<float> observed_;        // seconds per cell
    std::vector<int> visible_;           // cells in view this frame
    std::vector<float> surfaceView_;     // seconds each surface has been in view (detection)
    std::vector<SimPlane> planes_;
    std::uint64_t nextAnchor_ = 0;

    std::shared_ptr<const WorldMap> relocMap_;
    std::vector<char> relocCells_;
    float relocTime_ = 0.f;
};

} // namespace tov::ar
