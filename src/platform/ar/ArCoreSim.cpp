/*
 * Answers ARCore-style questions from the shared phone simulation, turning its poses into the
 * game's frame with mirrorZ. The configured availability decides whether resume really starts the
 * simulation, and status derives its answer afresh from configuration and tracking. Ray casts need
 * the Tracking status, while planes are listed as soon as the session was resumed. Availability
 * checks run on their own and finish only through advance.
 */
#include "platform/ar/ArCore.h"

namespace tov::ar {

std::shared_ptr<const ApkAvailabilityTask> SimulatedArCoreSession::checkApkAvailability() {
    auto task = std::make_shared<ApkAvailabilityTask>();
    task->left_ = kCheckSeconds;
    // The caller polls the same object that pending_ keeps, so advance can complete it in place.
    // Each call starts its own wait.
    pending_.push_back(task);
    return task;
}

ApkInstallationStatus SimulatedArCoreSession::requestApkInstallation(bool userRequested) {
    ++installRequests_;
    lastUserRequested_ = userRequested;
    return ApkInstallationStatus::Requested;
}

void SimulatedArCoreSession::advance(float dt) {
    for (auto& t : pending_) {
        // With steps of 0.1 s, the 0.25 s wait goes to 0.15, 0.05 and below zero, so the third
        // step completes it. The configuration is read at that moment, not when the check was
        // asked for.
        t->left_ -= dt;
        if (t->left_ <= 0.f) {
            t->complete_ = true;
            t->result_ = static_cast<ApkAvailability>(sim_->config().arCoreAvailability);
        }
    }
    std::erase_if(pending_, [](const auto& t) { return t->complete_; });
}

void SimulatedArCoreSession::resume() {
    if (resumed_) return;
    // Set even when the APK is not installed, so that status can report that error instead of
    // None. Later calls then return at once.
    resumed_ = true;
    ArSimulation::RunOptions o;
    o.planeDetection = mode_ != PlaneFindingMode::Disabled;
    o.resetTracking = true;
    if (sim_->config().arCoreAvailability == static_cast<int>(ApkAvailability::SupportedInstalled)) sim_->run(o);
}

ArCoreSessionStatus SimulatedArCoreSession::status() const {
    if (!resumed_) return ArCoreSessionStatus::None;
    const SimulatedDeviceConfig& c = sim_->config();
    // The order decides which error is seen: a missing APK hides a denied permission, and that
    // hides a configured session error. Tracking counts only when all three are clear.
    if (c.arCoreAvailability != static_cast<int>(ApkAvailability::SupportedInstalled)) return ArCoreSessionStatus::ErrorApkNotAvailable;
    if (c.cameraPermissionDenied) return ArCoreSessionStatus::ErrorPermissionNotGranted;
    if (c.sessionError != 0) return static_cast<ArCoreSessionStatus>(c.sessionError);
    switch (sim_->trackingState()) {
    case TrackingState::Normal: return ArCoreSessionStatus::Tracking;
    case TrackingState::Limited:
        return sim_->trackingReason() == TrackingReason::Initializing ? ArCoreSessionStatus::Initializing : ArCoreSessionStatus::LostTracking;
    case TrackingState::NotAvailable: return ArCoreSessionStatus::NotTracking;
    }
    return ArCoreSessionStatus::NotTracking;
}

void SimulatedArCoreSession::setPlaneFindingMode(PlaneFindingMode mode) {
    mode_ = mode;
    // the room's planes are horizontal: the vertical mode finds none
    sim_->setPlaneDetection(mode == PlaneFindingMode::Horizontal || mode == PlaneFindingMode::HorizontalAndVertical);
}

bool SimulatedArCoreSession::raycast(float screenX, float screenY, int flags, TrackableHit& hit) const {
    if (status() != ArCoreSessionStatus::Tracking) return false;
    Vec3 origin, dir;
    // Pixels become fractions of the screen: (640, 180) on 1280 by 720 is (0.5, 0.25).
    sim_->viewportRay({screenX / screen_.x, screenY / screen_.y}, origin, dir);
    bool found = false;
    auto consider = [&](const SimHit& h, int flag) {
        // The nearest hit wins and a tie keeps the earlier one, so a bounded plane hit goes before
        // an infinite one at the same distance. The caller's hit is written only here and stays
        // untouched when nothing is found.
        if (found && hit.distance <= h.distance) return;
        found = true;
        hit = {};
        hit.pose = mirrorZ(h.pose);
        hit.distance = h.distance;
        hit.flags = flag;
        // A negative index means the hit has no plane, and hit.plane stays empty.
        if (h.plane >= 0) {
            const SimPlane& p = sim_->planes()[static_cast<size_t>(h.plane)];
            const Pose anchor = sim_->planeAnchorInSession(p);
            hit.plane = {p.identifier, mirrorZ(Pose{anchor.apply(p.centerLocal()), anchor.rotation}), p.extent().x, p.extent().z};
        }
    };
    if (flags & (kTrackableHitPlaneWithinPolygon | kTrackableHitPlaneWithinBounds)) {
        auto hits = sim_->hitPlanes(origin, dir, true);
        // Polygon and bounds share one query; when both are asked for, the hit answers the polygon
        // flag.
        if (!hits.empty()) consider(hits.front(), (flags & kTrackableHitPlaneWithinPolygon) ? kTrackableHitPlaneWithinPolygon : kTrackableHitPlaneWithinBounds);
    }
    if (flags & kTrackableHitPlaneWithinInfinity) {
        auto hits = sim_->hitPlanes(origin, dir, false);
        if (!hits.empty()) consider(hits.front(), kTrackableHitPlaneWithinInfinity);
    }
    if (flags & (kTrackableHitFeaturePoint | kTrackableHitFeaturePointWithSurfaceNormal)) {
        if (auto h = sim_->hitFeature(origin, dir)) {
            SimHit f = *h;
            const int flag = (flags & kTrackableHitFeaturePointWithSurfaceNormal) ? kTrackableHitFeaturePointWithSurfaceNormal : kTrackableHitFeaturePoint;
            if (flag == kTrackableHitFeaturePoint) f.pose.rotation = quatIdentity();  // a bare point has no orientation
            // a feature point on a found plane's surface is the plane: ARCore reports the plane first
            if (!(found && hit.isPlane() && hit.distance <= f.distance + 1e-3f)) consider(f, flag);
        }
    }
    return found;
}

std::vector<DetectedPlane> SimulatedArCoreSession::planes() const {
    std::vector<DetectedPlane> out;
    if (!resumed_) return out;
    for (const SimPlane& p : sim_->planes()) {
        const Pose anchor = sim_->planeAnchorInSession(p);
        // The centre is given relative to the plane's anchor, so the anchor moves it into the
        // session before mirroring. Mirroring leaves the extents as they are.
        out.push_back({p.identifier, mirrorZ(Pose{anchor.apply(p.centerLocal()), anchor.rotation}), p.extent().x, p.extent().z});
    }
    return out;
}

Mat4 SimulatedArCoreSession::cameraProjection(float nearPlane, float farPlane) const {
    // Left-handed, with depth from -1 to 1, and using the aspect last given to the simulation.
    return glm::perspectiveLH_NO(sim_->config().verticalFovDegrees * kDeg2Rad, sim_->aspect(), nearPlane, farPlane);
}

} // namespace tov::ar
