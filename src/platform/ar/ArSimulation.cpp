/*
 * Simulates a phone's tracker in a fixed room by dividing its surfaces into cells and adding up
 * how long each has been in view. Tracking state, plane growth, mapping status and captured maps
 * follow from those cells and the phone's movement. A successful run sets the session up, then
 * advance moves it on: visibility first, then tracking, relocalisation, observation, planes and
 * mapping, as the later steps read what the earlier ones wrote. Planes are stored in room
 * coordinates, while origin_ places the session's frame in the room, so answers to callers are
 * converted through it.
 */
#include "platform/ar/ArSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tov::ar {
namespace {

// SplitMix64 mixing, where unsigned overflow wraps as intended. Equal input gives equal output,
// which makes anchor identifiers and map points repeatable.
std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The rotation that turns +y onto `n` (unit).
Quat upTo(Vec3 n) {
    const Vec3 up = vecUp();
    const float d = glm::dot(up, n);
    if (d > 0.99999f) return quatIdentity();
    // Here 1 + d and the cross product both vanish, leaving nothing to normalise, so a half turn
    // about a horizontal axis is used.
    if (d < -0.99999f) return angleAxis(180.f, vecRight());
    const Vec3 axis = glm::cross(up, n);
    // Normalising (1 + dot, cross) gives the shortest rotation without trigonometry. For n = +z, d
    // is 0 and the axis is +x, giving (1, 1, 0, 0) / sqrt(2) in w, x, y, z order: 90 degrees about
    // x.
    return glm::normalize(Quat(1.f + d, axis.x, axis.y, axis.z));
}

// The phone's pose turned about the vertical only.
Pose gravityAligned(const Pose& p) {
    Vec3 f = p.rotation * Vec3(0.f, 0.f, -1.f);
    // A phone pointing straight up or down has no horizontal forward direction, so its top edge
    // supplies the heading.
    if (f.x * f.x + f.z * f.z < 1e-6f) f = p.rotation * Vec3(0.f, 1.f, 0.f);
    // Zero yaw faces -z, hence both signs. Facing -x gives atan2(1, 0), a yaw of 90 degrees.
    const float yaw = std::atan2(-f.x, -f.z) * kRad2Deg;
    return {p.position, angleAxis(yaw, vecUp())};
}

std::vector<RoomSurface> makeSurfaces() {
    auto horizontal = [](std::string name, Vec3 c, float hu, float hv) {
        RoomSurface s;
        s.name = std::move(name);
        s.center = c;
        s.halfU = hu;
        s.halfV = hv;
        s.horizontal = true;
        return s;
    };
    auto vertical = [](std::string name, Vec3 c, Vec3 u, Vec3 n, float hu, float hv) {
        RoomSurface s;
        s.name = std::move(name);
        s.center = c;
        s.u = u;
        s.v = vecUp();
        s.normal = n;
        s.halfU = hu;
        s.halfV = hv;
        return s;
    };
    std::vector<RoomSurface> out = {
        horizontal("floor", {0.f, 0.f, 0.f}, 3.f, 3.f),
        horizontal("table", {0.f, 0.75f, -1.2f}, 0.6f, 0.4f),
        horizontal("cabinet", {-1.6f, 0.5f, -2.75f}, 0.5f, 0.225f),
        vertical("cabinet front", {-1.6f, 0.25f, -2.525f}, vecRight(), {0.f, 0.f, 1.f}, 0.5f, 0.25f),
        vertical("back wall", {0.f, 1.25f, -3.f}, vecRight(), {0.f, 0.f, 1.f}, 3.f, 1.25f),
        vertical("front wall", {0.f, 1.25f, 3.f}, vecRight(), {0.f, 0.f, -1.f}, 3.f, 1.25f),
        vertical("left wall", {-3.f, 1.25f, 0.f}, {0.f, 0.f, 1.f}, vecRight(), 3.f, 1.25f),
        vertical("right wall", {3.f, 1.25f, 0.f}, {0.f, 0.f, 1.f}, {-1.f, 0.f, 0.f}, 3.f, 1.25f),
    };
    // Cells of all surfaces share one numbering: a surface of 4 by 3 cells starting at 100 makes
    // the next start at 112. Counts are rounded, so code that needs the real cell size divides the
    // side by the count instead of using kCell.
    int first = 0;
    for (RoomSurface& s : out) {
        s.cellsU = std::max(1, static_cast<int>(std::lround(2.f * s.halfU / ArSimulation::kCell)));
        s.cellsV = std::max(1, static_cast<int>(std::lround(2.f * s.halfV / ArSimulation::kCell)));
        s.firstCell = first;
        first += s.cellsU * s.cellsV;
    }
    return out;
}

} // namespace

const char* trackingStateName(TrackingState s) {
    switch (s) {
    case TrackingState::NotAvailable: return "not available";
    case TrackingState::Limited: return "limited";
    case TrackingState::Normal: return "normal";
    }
    // Reached for a value outside the enumerators. Without a default label, a compiler can warn
    // when a new state is not handled above.
    return "?";
}
const char* trackingReasonName(TrackingReason r) {
    switch (r) {
    case TrackingReason::None: return "none";
    case TrackingReason::Initializing: return "initializing";
    case TrackingReason::ExcessiveMotion: return "excessive motion";
    case TrackingReason::InsufficientFeatures: return "insufficient features";
    case TrackingReason::Relocalizing: return "relocalizing";
    }
    return "?";
}
const char* mappingStatusName(MappingStatus s) {
    switch (s) {
    case MappingStatus::NotAvailable: return "not available";
    case MappingStatus::Limited: return "limited";
    case MappingStatus::Extending: return "extending";
    case MappingStatus::Mapped: return "mapped";
    }
    return "?";
}

const std::vector<RoomSurface>& ArSimulation::surfaces() {
    static const std::vector<RoomSurface> s = makeSurfaces();
    return s;
}

int ArSimulation::cellCount() {
    // Relies on the running firstCell totals: the end of the last surface is the number of cells
    // in the room.
    const RoomSurface& last = surfaces().back();
    return last.firstCell + last.cellsU * last.cellsV;
}

const std::vector<RoomBox>& ArSimulation::boxes() {
    static const std::vector<RoomBox> b = [] {
        const Color wood{0.62f, 0.47f, 0.33f, 1.f}, tableWood{0.43f, 0.28f, 0.18f, 1.f};
        const Color wall{0.89f, 0.86f, 0.79f, 1.f}, wallShade{0.84f, 0.82f, 0.76f, 1.f};
        // Entries hold centre and full size, and must agree with makeSurfaces. The table top is
        // centred at 0.73 and 0.04 thick, so its upper face lies at 0.75, the height of the
        // "table" surface.
        std::vector<RoomBox> v = {
            {"Floor", {0.f, -0.01f, 0.f}, {6.f, 0.02f, 6.f}, wood},
            {"Rug", {0.f, 0.003f, -1.2f}, {2.2f, 0.006f, 1.6f}, {0.33f, 0.49f, 0.52f, 1.f}},
            {"Table top", {0.f, 0.73f, -1.2f}, {1.2f, 0.04f, 0.8f}, tableWood},
            {"Cabinet", {-1.6f, 0.25f, -2.75f}, {1.f, 0.5f, 0.45f}, {0.93f, 0.9f, 0.84f, 1.f}},
            {"Cabinet handle", {-1.6f, 0.4f, -2.515f}, {0.3f, 0.02f, 0.02f}, {0.35f, 0.35f, 0.38f, 1.f}},
            {"Back wall", {0.f, 1.25f, -3.025f}, {6.f, 2.5f, 0.05f}, wall},
            {"Front wall", {0.f, 1.25f, 3.025f}, {6.f, 2.5f, 0.05f}, wall},
            {"Left wall", {-3.025f, 1.25f, 0.f}, {0.05f, 2.5f, 6.f}, wallShade},
            {"Right wall", {3.025f, 1.25f, 0.f}, {0.05f, 2.5f, 6.f}, wallShade},
        };
        for (float x : {-0.55f, 0.55f})
            for (float z : {-1.55f, -0.85f}) v.push_back({"Table leg", {x, 0.355f, z}, {0.05f, 0.71f, 0.05f}, tableWood});
        return v;
    }();
    return b;
}

ArSimulation::ArSimulation(SimulatedDeviceConfig config) : config_(config) {
    // Both arrays are indexed by the fixed surface list, per cell and per surface, so they keep
    // this size for the object's life.
    observed_.assign(static_cast<size_t>(cellCount()), 0.f);
    surfaceView_.assign(surfaces().size(), 0.f);
    lookAt({0.f, 1.4f, 0.6f}, {0.f, 0.75f, -1.2f});
}

void ArSimulation::lookAt(Vec3 position, Vec3 target) {
    Vec3 f = target - position;
    if (glm::length(f) < 1e-6f) f = {0.f, 0.f, -1.f};
    f = glm::normalize(f);
    // Looking almost straight up or down would make the forward and up vectors parallel and the
    // rotation undefined, so -z serves as up there.
    const Vec3 up = std::abs(f.y) > 0.999f ? Vec3(0.f, 0.f, -1.f) : vecUp();
    phone_ = {position, glm::normalize(glm::quatLookAtRH(f, up))};
}

void ArSimulation::run(const RunOptions& options) {
    // A refused run leaves planes and observed cells as they were. Clearing running_ makes the
    // next successful run count as a first run.
    if (config_.cameraPermissionDenied || config_.sessionError != 0) {
        running_ = false;
        state_ = TrackingState::NotAvailable;
        reason_ = TrackingReason::None;
        mapping_ = MappingStatus::NotAvailable;
        return;
    }
    // pause leaves running_ set, so a plain run after a pause keeps the origin and the observed
    // cells.
    const bool firstRun = !running_;
    running_ = true;
    paused_ = false;
    detection_ = options.planeDetection;
    if (options.removeAnchors) {
        planes_.clear();
        // The viewing time goes with the planes, so a surface must be watched for kDetectAfter
        // again before it gets a new one.
        std::fill(surfaceView_.begin(), surfaceView_.end(), 0.f);
    }
    const bool relocalise = options.initialMap && options.relocalize && config_.worldMapsSupported;
    // A new origin makes old session coordinates meaningless. Planes kept through a reset stay
    // where they are in the room, because they are stored in room coordinates.
    if (options.resetTracking || firstRun || relocalise) {
        origin_ = gravityAligned(phone_);
        std::fill(observed_.begin(), observed_.end(), 0.f);
        initLeft_ = kInitSeconds;
        calmLeft_ = 0.f;
        // There is no earlier pose to measure speed against, so the first frame cannot count as
        // excessive motion.
        havePrevious_ = false;
        relocMap_.reset();
        mapping_ = MappingStatus::NotAvailable;
    }
    if (relocalise) {
        // Existing planes make way for the map's anchors, which are added once the room has been
        // recognised.
        planes_.clear();
        relocMap_ = options.initialMap;
        relocTime_ = 0.f;
        relocCells_.assign(observed_.size(), 0);
        const auto& surf = surfaces();
        // Turns the map's points into a set of known cells: from map frame to room, then to the
        // surface within 2 cm, then to the cell on it. Points that lie on no surface are dropped.
        for (Vec3 p : relocMap_->points) {
            const Vec3 q = relocMap_->frameInRoom.apply(p);
            for (const RoomSurface& s : surf) {
                const Vec3 d = q - s.center;
                if (std::abs(glm::dot(d, s.normal)) > 0.02f) continue;
                const float a = glm::dot(d, s.u) + s.halfU, b = glm::dot(d, s.v) + s.halfV;
                if (a < 0.f || b < 0.f || a > 2.f * s.halfU || b > 2.f * s.halfV) continue;
                // A point exactly on the far edge would give index cellsU, one past the end, so it
                // is pulled back into the last cell.
                const int iu = std::min(s.cellsU - 1, static_cast<int>(a / (2.f * s.halfU) * s.cellsU));
                const int iv = std::min(s.cellsV - 1, static_cast<int>(b / (2.f * s.halfV) * s.cellsV));
                relocCells_[static_cast<size_t>(s.firstCell + iv * s.cellsU + iu)] = 1;
                break;
            }
        }
    }
}

void ArSimulation::pause() {
    paused_ = true;
    state_ = TrackingState::NotAvailable;
    reason_ = TrackingReason::None;
}

Vec3 ArSimulation::cellCenter(int surface, int iu, int iv) const {
    const RoomSurface& s = surfaces()[static_cast<size_t>(surface)];
    // The half step moves from the cell's edge to its middle: a 1.2 m side in 12 cells has its
    // first centre at -0.6 + 0.05 = -0.55.
    const float a = -s.halfU + (iu + 0.5f) * (2.f * s.halfU / s.cellsU);
    const float b = -s.halfV + (iv + 0.5f) * (2.f * s.halfV / s.cellsV);
    return s.center + s.u * a + s.v * b;
}

void ArSimulation::updateVisibility() {
    visible_.clear();
    const Pose view = phone_.inverse();
    const float tanV = std::tan(config_.verticalFovDegrees * 0.5f * kDeg2Rad);
    const float tanH = tanV * aspect_;
    const auto& surf = surfaces();
    for (size_t si = 0; si < surf.size(); ++si) {
        const RoomSurface& s = surf[si];
        // A surface is seen from the side its normal points to, so the camera must be in front of
        // its plane.
        if (glm::dot(s.normal, phone_.position - s.center) <= 0.f) continue;  // behind it
        for (int iv = 0; iv < s.cellsV; ++iv)
            for (int iu = 0; iu < s.cellsU; ++iu) {
                const Vec3 c = view.apply(cellCenter(static_cast<int>(si), iu, iv));
                const float depth = -c.z;
                if (depth < 0.05f || depth > kMaxViewDistance) continue;
                // The view widens with depth. At a vertical field of 60 degrees the tangent is
                // about 0.577, so at 2 m a cell centre may lie up to about 1.15 m above or below
                // the axis.
                if (std::abs(c.x) > tanH * depth || std::abs(c.y) > tanV * depth) continue;
                visible_.push_back(s.firstCell + iv * s.cellsU + iu);
            }
    }
}

// Updates the motion and start-up timers, then derives state and reason from them. A dt of 0
// leaves the timers alone and just derives the state again, which advance uses after relocalising.
void ArSimulation::updateTracking(float dt) {
    if (havePrevious_ && dt > 0.f) {
        const float speed = glm::length(phone_.position - lastPhone_.position) / dt;
        const Quat d = glm::inverse(lastPhone_.rotation) * phone_.rotation;
        // q and -q are the same turn, hence the absolute value; the clamp keeps rounding from
        // pushing acos out of its domain. A |w| of cos(1 degree) is a 2 degree turn, or 120
        // degrees per second at dt = 1/60.
        const float turn = 2.f * std::acos(std::clamp(std::abs(d.w), 0.f, 1.f)) * kRad2Deg / dt;
        // One fast frame restarts the whole calm period, so tracking recovers after kCalmSeconds
        // without another.
        if (speed > kMaxSpeed || turn > kMaxTurn) calmLeft_ = kCalmSeconds;
        else calmLeft_ = std::max(0.f, calmLeft_ - dt);
    }
    initLeft_ = std::max(0.f, initLeft_ - dt);
    state_ = TrackingState::Limited;
    // The order is the priority: when several causes hold at once, the first one here is reported.
    if (relocMap_) reason_ = TrackingReason::Relocalizing;
    else if (initLeft_ > 0.f) reason_ = TrackingReason::Initializing;
    else if (calmLeft_ > 0.f) reason_ = TrackingReason::ExcessiveMotion;
    else if (visible_.empty()) reason_ = TrackingReason::InsufficientFeatures;
    else {
        state_ = TrackingState::Normal;
        reason_ = TrackingReason::None;
    }
}

void ArSimulation::observe(float dt) {
    for (int c : visible_) {
        float& o = observed_[static_cast<size_t>(c)];
        // The cap lets the `>= kCellFull` test in updateMapping succeed and stops one long-watched
        // cell from dominating the total.
        o = std::min(kCellFull, o + dt);
    }
}

void ArSimulation::updatePlanes(float dt) {
    if (!detection_) return;
    const auto& surf = surfaces();
    for (size_t si = 0; si < surf.size(); ++si) {
        const RoomSurface& s = surf[si];
        if (!s.horizontal) continue;
        const int first = s.firstCell, count = s.cellsU * s.cellsV;
        const bool inView = std::any_of(visible_.begin(), visible_.end(), [&](int c) { return c >= first && c < first + count; });
        if (inView) surfaceView_[si] += dt;
        // the part of the surface seen well enough, in its (u, v) about its centre
        Vec2 mn(1e9f), mx(-1e9f);
        const float du = 2.f * s.halfU / s.cellsU, dv = 2.f * s.halfV / s.cellsV;
        for (int iv = 0; iv < s.cellsV; ++iv)
            for (int iu = 0; iu < s.cellsU; ++iu)
                if (observed_[static_cast<size_t>(first + iv * s.cellsU + iu)] >= kSeenForExtent) {
                    mn = glm::min(mn, Vec2(-s.halfU + iu * du, -s.halfV + iv * dv));
                    mx = glm::max(mx, Vec2(-s.halfU + (iu + 1) * du, -s.halfV + (iv + 1) * dv));
                }
        // The starting bounds are inverted, so they are still crossed when no cell has been seen
        // for long enough.
        if (mn.x > mx.x) continue;
        auto plane = std::find_if(planes_.begin(), planes_.end(), [&](const SimPlane& p) { return p.surface == static_cast<int>(si); });
        if (plane == planes_.end()) {
            if (surfaceView_[si] < kDetectAfter) continue;
            const Vec2 mid = (mn + mx) * 0.5f;
            // A quarter of the seen span is half of its half-size, so a new plane covers half the
            // seen width: 1 m seen gives a half-size of 0.25 and a plane 0.5 m wide. The lower
            // bound applies per axis.
            const Vec2 half = glm::max((mx - mn) * 0.25f, Vec2(0.05f));
            SimPlane p;
            p.identifier = nextIdentifier();
            p.surface = static_cast<int>(si);
            // The anchor stays at this point for good; later growth moves min and max, which are
            // measured from it.
            p.anchorInRoom = {s.center + s.u * mid.x + s.v * mid.y, quatIdentity()};
            p.min = -half;
            p.max = half;
            planes_.push_back(std::move(p));
            continue;
        }
        // the seen rectangle in the anchor's own x / z (horizontal surfaces share the room's axes)
        const Vec3 off = s.center - plane->anchorInRoom.position;
        // Re-bases the seen rectangle from the surface's centre to the anchor. With the centre at
        // x = 0 and the anchor at 0.2, a seen edge at -0.6 becomes -0.8.
        const Vec2 shift(off.x, off.z);
        const Vec2 tmin = mn + shift, tmax = mx + shift;
        const float g = kGrowSpeed * dt;
        // Edges move outwards by at most g per call and do not shrink. With min -0.25, a target of
        // -0.5 and g = 0.01, the new min is -0.26.
        for (int a = 0; a < 2; ++a) {
            if (tmin[a] < plane->min[a]) plane->min[a] = std::max(tmin[a], plane->min[a] - g);
            if (tmax[a] > plane->max[a]) plane->max[a] = std::min(tmax[a], plane->max[a] + g);
        }
    }
}

void ArSimulation::updateMapping() {
    if (!config_.worldMapsSupported || !running() || relocMap_) {
        mapping_ = MappingStatus::NotAvailable;
        return;
    }
    // The total is in cell-seconds, so many cells seen briefly count as much as a few seen for
    // longer.
    float total = 0.f;
    for (float o : observed_) total += o;
    if (total <= 0.f) mapping_ = MappingStatus::NotAvailable;
    else if (total < kLimitedBelow) mapping_ = MappingStatus::Limited;
    else {
        int watched = 0;
        for (int c : visible_)
            if (observed_[static_cast<size_t>(c)] >= kCellFull) ++watched;
        // Mapped also requires the current view to be well watched, so turning towards a new part
        // of the room drops the status back to Extending. The empty check matters because 0 >= 0
        // would pass.
        const bool viewMapped = !visible_.empty() && watched >= kMappedViewShare * static_cast<float>(visible_.size());
        mapping_ = (total >= kMappedFrom && viewMapped) ? MappingStatus::Mapped : MappingStatus::Extending;
    }
}

void ArSimulation::updateRelocalisation(float dt) {
    int known = 0;
    for (int c : visible_)
        if (relocCells_[static_cast<size_t>(c)]) ++known;
    // Both tests are needed: the share alone could be met by a few cells, and the count alone by a
    // wide view that is mostly unknown.
    const bool recognised = known >= kRelocMinCells && known >= kRelocShare * static_cast<float>(visible_.size());
    // The time must be continuous; one unrecognised frame starts it again from zero.
    relocTime_ = recognised ? relocTime_ + dt : 0.f;
    if (relocTime_ >= kRelocSeconds) finishRelocalisation();
}

void ArSimulation::finishRelocalisation() {
    const WorldMap& map = *relocMap_;
    // From here session coordinates are those of the map, so the camera's session pose can jump
    // although the phone has not moved.
    origin_ = map.frameInRoom;
    const auto& surf = surfaces();
    for (const WorldMapAnchor& a : map.anchors) {
        if (std::any_of(planes_.begin(), planes_.end(), [&](const SimPlane& p) { return p.identifier == a.identifier; })) continue;
        SimPlane p;
        p.identifier = a.identifier;
        p.anchorInRoom = map.frameInRoom * a.transform;
        // Centre and extent become edges about the anchor: centre 0.1 and extent 0.6 give -0.2 to
        // 0.4. The y of these 2D bounds holds z.
        p.min = {a.center.x - a.extent.x * 0.5f, a.center.z - a.extent.z * 0.5f};
        p.max = {a.center.x + a.extent.x * 0.5f, a.center.z + a.extent.z * 0.5f};
        p.fromMap = true;
        const Vec3 at = p.anchorInRoom.position;
        for (size_t si = 0; si < surf.size(); ++si) {
            const RoomSurface& s = surf[si];
            const Vec3 d = at - s.center;
            // Ties the anchor to a free horizontal surface, within 5 cm in height and 10 cm beyond
            // the edges. updatePlanes then grows this plane instead of detecting a second one
            // there.
            if (s.horizontal && std::abs(d.y) < 0.05f && std::abs(d.x) <= s.halfU + 0.1f && std::abs(d.z) <= s.halfV + 0.1f &&
                std::none_of(planes_.begin(), planes_.end(), [&](const SimPlane& q) { return q.surface == static_cast<int>(si); })) {
                p.surface = static_cast<int>(si);
                break;
            }
        }
        planes_.push_back(std::move(p));
    }
    // Known cells count as fully observed, so mapping status and the next captured map include
    // them at once.
    for (size_t c = 0; c < observed_.size(); ++c)
        if (relocCells_[c]) observed_[c] = kCellFull;
    // Must come last: `map` refers to the object held by relocMap_, and dropping it may destroy
    // that object. An empty relocMap_ also tells advance that relocalisation is over.
    relocMap_.reset();
    relocCells_.clear();
}

void ArSimulation::advance(float dt) {
    if (!running()) {
        state_ = TrackingState::NotAvailable;
        reason_ = TrackingReason::None;
        mapping_ = MappingStatus::NotAvailable;
        // Follows the phone while stopped, so movement during a pause is not taken for a burst of
        // speed on resuming.
        lastPhone_ = phone_;
        return;
    }
    updateVisibility();
    updateTracking(dt);
    // Recognition time builds up after start-up and while the phone is calm; on other frames it is
    // held, not cleared.
    if (relocMap_ && reason_ == TrackingReason::Relocalizing && initLeft_ <= 0.f && calmLeft_ <= 0.f) {
        updateRelocalisation(dt);
        // Derives the state again so that tracking can become Normal in this same frame. The zero
        // step keeps the timers from being counted twice.
        if (!relocMap_) updateTracking(0.f);
    }
    // Cells and planes gain nothing while tracking is limited, however much of the room is in
    // view.
    if (state_ == TrackingState::Normal) {
        observe(dt);
        updatePlanes(dt);
    }
    updateMapping();
    lastPhone_ = phone_;
    havePrevious_ = true;
}

std::string ArSimulation::nextIdentifier() {
    // The seed and a counter drive the sequence, so the same seed gives the same identifiers in
    // the same order.
    const std::uint64_t a = splitmix(config_.seed * 0x100000001B3ull + nextAnchor_);
    const std::uint64_t b = splitmix(a ^ 0xA5A5A5A5A5A5A5A5ull);
    ++nextAnchor_;
    char buf[40];
    // Laid out as a version 4 UUID: the fixed 4 marks the version, and 0x8000 over 14 bits keeps
    // the fourth group between 8000 and BFFF. The text is 36 characters plus the terminator, which
    // fits the buffer.
    std::snprintf(buf, sizeof buf, "%08X-%04X-4%03X-%04X-%012llX", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                  static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return buf;
}

void ArSimulation::viewportRay(Vec2 viewport, Vec3& origin, Vec3& direction) const {
    const float tanV = std::tan(config_.verticalFovDegrees * 0.5f * kDeg2Rad);
    const float tanH = tanV * aspect_;
    const Pose cam = cameraInSession();
    // Maps 0..1 to -1..1 and scales to the image plane one unit ahead. The middle (0.5, 0.5) gives
    // (0, 0, -1), and (1, 0.5) points at the right edge.
    const Vec3 local = glm::normalize(Vec3((viewport.x * 2.f - 1.f) * tanH, (viewport.y * 2.f - 1.f) * tanV, -1.f));
    origin = cam.position;
    direction = glm::normalize(cam.rotation * local);
}

std::vector<SimHit> ArSimulation::hitPlanes(Vec3 origin, Vec3 direction, bool useExtent) const {
    std::vector<SimHit> hits;
    for (size_t i = 0; i < planes_.size(); ++i) {
        const SimPlane& p = planes_[i];
        const Pose a = planeAnchorInSession(p);
        // In the anchor's own axes the plane is y = 0, which reduces the intersection to one
        // division.
        const Vec3 lo = a.inverse().apply(origin);
        const Vec3 ld = glm::inverse(a.rotation) * direction;
        if (lo.y <= 0.f || ld.y >= -1e-6f) continue;  // from below, or parallel / away
        // From a height of 1.4 with a downward slope of -0.7, t is 2. The direction must have unit
        // length for t to be a distance in metres.
        const float t = -lo.y / ld.y;
        const Vec3 lp = lo + ld * t;
        if (useExtent && (lp.x < p.min.x || lp.x > p.max.x || lp.z < p.min.y || lp.z > p.max.y)) continue;
        // The hit holds an index into planes_, which is valid until planes are added or cleared.
        hits.push_back({t, {a.apply({lp.x, 0.f, lp.z}), a.rotation}, static_cast<int>(i), p.surface});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const SimHit& x, const SimHit& y) { return x.distance < y.distance; });
    return hits;
}

std::optional<SimHit> ArSimulation::hitFeature(Vec3 origin, Vec3 direction) const {
    // Surfaces are in room coordinates, so the session-frame ray is moved there first and the hit
    // is moved back at the end.
    const Vec3 ro = origin_.apply(origin);
    const Vec3 rd = origin_.rotation * direction;
    const auto& surf = surfaces();
    float best = 1e30f;
    int bestSurface = -1, bestCell = -1;
    for (size_t si = 0; si < surf.size(); ++si) {
        const RoomSurface& s = surf[si];
        const float denom = glm::dot(rd, s.normal);
        // Skips surfaces that face away from the ray or run parallel to it, which also keeps the
        // division below from being by zero.
        if (denom >= -1e-6f) continue;
        const float t = glm::dot(s.center - ro, s.normal) / denom;
        if (t <= 0.f || t >= best) continue;
        const Vec3 d = ro + rd * t - s.center;
        const float a = glm::dot(d, s.u) + s.halfU, b = glm::dot(d, s.v) + s.halfV;
        if (a < 0.f || b < 0.f || a > 2.f * s.halfU || b > 2.f * s.halfV) continue;
        best = t;
        bestSurface = static_cast<int>(si);
        const int iu = std::min(s.cellsU - 1, static_cast<int>(a / (2.f * s.halfU) * s.cellsU));
        const int iv = std::min(s.cellsV - 1, static_cast<int>(b / (2.f * s.halfV) * s.cellsV));
        bestCell = s.firstCell + iv * s.cellsU + iu;
    }
    // Tested on the nearest surface alone: if its cell has not been observed yet the answer is
    // nothing, not the surface behind it.
    if (bestSurface < 0 || observed_[static_cast<size_t>(bestCell)] <= 0.f) return std::nullopt;
    const Pose inRoom{ro + rd * best, upTo(surf[static_cast<size_t>(bestSurface)].normal)};
    return SimHit{best, origin_.inverse() * inRoom, -1, bestSurface};
}

std::shared_ptr<WorldMap> ArSimulation::captureWorldMap() const {
    // The status comes from the last advance, so a session that has observed nothing or is still
    // relocalising yields no map.
    if (!running() || mapping_ == MappingStatus::NotAvailable) return nullptr;
    auto map = std::make_shared<WorldMap>();
    map->frameInRoom = origin_;
    const Pose toSession = origin_.inverse();
    const auto& surf = surfaces();
    for (size_t si = 0; si < surf.size() && map->points.size() < kMaxMapPoints; ++si) {
        const RoomSurface& s = surf[si];
        const float du = 2.f * s.halfU / s.cellsU, dv = 2.f * s.halfV / s.cellsV;
        for (int iv = 0; iv < s.cellsV; ++iv)
            for (int iu = 0; iu < s.cellsU; ++iu) {
                const int cell = s.firstCell + iv * s.cellsU + iu;
                if (observed_[static_cast<size_t>(cell)] < kSeenForExtent) continue;
                for (int k = 0; k < kPointsPerCell && map->points.size() < kMaxMapPoints; ++k) {
                    // Hashing the cell and point number puts a cell's points in the same places in
                    // every capture, so later maps of one area agree.
                    const std::uint64_t h = splitmix(static_cast<std::uint64_t>(cell) * 131 + static_cast<std::uint64_t>(k));
                    // Two 16-bit slices become fractions from 0 up to but not including 1, which
                    // keeps the point within its cell; 0x8000 gives 0.5, the middle.
                    const float fa = static_cast<float>(h & 0xFFFF) / 65536.f, fb = static_cast<float>((h >> 16) & 0xFFFF) / 65536.f;
                    const Vec3 p = s.center + s.u * (-s.halfU + (iu + fa) * du) + s.v * (-s.halfV + (iv + fb) * dv);
                    map->points.push_back(toSession.apply(p));
                }
            }
    }
    Bounds box = Bounds::empty();
    for (Vec3 p : map->points) box.encapsulate(p);
    // With no points the box is still empty, so centre and extent keep their initial values.
    if (!map->points.empty()) {
        map->center = box.center;
        map->extent = box.size();
    }
    for (const SimPlane& p : planes_)
        map->anchors.push_back({p.identifier, planeAnchorInSession(p), p.centerLocal(), p.extent()});
    return map;
}

} // namespace tov::ar
