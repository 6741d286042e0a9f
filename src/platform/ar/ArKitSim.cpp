/*
 * Answers session calls from the shared ArSimulation and mirrors its poses into the game's frame
 * on the way out. Events and world-map answers wait for afterAdvance, which must follow a step of
 * the simulation: it compares the current anchors and tracking state with those last reported and
 * calls subscribers for the differences. The plane-anchor tracker is one such subscriber; it turns
 * anchors into scene objects and needs a session that outlives it.
 */
#include "platform/ar/ArKit.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace tov::ar {
namespace {

// Mirrors the pose but copies centre and extent as they are, so the centre keeps the device's z
// direction and place() has to flip it.
ArPlaneAnchor anchorOf(const ArSimulation& sim, const SimPlane& p) {
    const Pose a = mirrorZ(sim.planeAnchorInSession(p));
    return {p.identifier, a.position, a.rotation, p.centerLocal(), p.extent()};
}

// Exact float comparison is deliberate: any growth counts as an update, and a plane that has
// stopped growing raises no more events. Identifiers are left out because the caller has already
// matched them.
bool sameAnchor(const ArPlaneAnchor& a, const ArPlaneAnchor& b) {
    return a.position == b.position && a.rotation == b.rotation && a.center == b.center && a.extent == b.extent;
}

// Arguments bind as non-const references, so callers pass named variables such as `e` rather than
// temporaries. The copy also keeps a handler alive while it runs, even if it unsubscribes itself.
template <class Subs, class... Args>
void fire(Subs& subs, Args&... args) {
    // A handler may subscribe or unsubscribe: call a copy, skipping those gone meanwhile.
    const auto copy = subs;
    for (const auto& s : copy)
        if (std::any_of(subs.begin(), subs.end(), [&](const auto& t) { return t.id == s.id; })) s.handler(args...);
}

} // namespace

void SimulatedArKitSession::run(const ArKitConfig& config, int runOptions) {
    ArSimulation::RunOptions o;
    o.planeDetection = config.planeDetection == ArPlaneDetection::Horizontal;
    o.resetTracking = (runOptions & kArRunResetTracking) != 0;
    o.removeAnchors = (runOptions & kArRunRemoveExistingAnchors) != 0;
    o.initialMap = config.initialWorldMap;
    // The relocalisation switch is read here, so changing it affects the next run and not the
    // current one.
    o.relocalize = relocalize_;
    error_.clear();
    const SimulatedDeviceConfig& dc = sim_->config();
    if (dc.cameraPermissionDenied) error_ = "camera permission denied";
    else if (dc.sessionError != 0) error_ = "session failed with error " + std::to_string(dc.sessionError);
    if (!error_.empty()) Log::warning("AR session cannot run: " + error_);
    // Called even after an error, because the simulation checks the same two settings and switches
    // itself to not running.
    sim_->run(o);
}

void SimulatedArKitSession::pause() { sim_->pause(); }

ArCameraState SimulatedArKitSession::cameraState() const {
    return {sim_->trackingState(), sim_->trackingReason(), sim_->mappingStatus()};
}

std::vector<ArHitResult> SimulatedArKitSession::hitTest(Vec2 viewportPoint, int resultTypes) const {
    std::vector<ArHitResult> out;
    if (!sim_->running()) return out;
    Vec3 origin, dir;
    sim_->viewportRay(viewportPoint, origin, dir);
    // The extent type goes first so that the stable sort keeps it ahead at equal distance. With
    // bits 8 | 16 = 24, a ray inside the extent gives two hits on the same plane, type 16 and then
    // type 8.
    for (int type : {kArHitExistingPlaneUsingExtent, kArHitExistingPlane}) {
        if (!(resultTypes & type)) continue;
        for (const SimHit& h : sim_->hitPlanes(origin, dir, type == kArHitExistingPlaneUsingExtent)) {
            const Pose g = mirrorZ(h.pose);
            out.push_back({type, h.distance, g.position, g.rotation, sim_->planes()[static_cast<size_t>(h.plane)].identifier});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ArHitResult& a, const ArHitResult& b) { return a.distance < b.distance; });
    return out;
}

std::vector<ArPlaneAnchor> SimulatedArKitSession::planeAnchors() const {
    std::vector<ArPlaneAnchor> out;
    for (const SimPlane& p : sim_->planes()) out.push_back(anchorOf(*sim_, p));
    return out;
}

Mat4 SimulatedArKitSession::cameraProjection() const {
    // Left-handed to match the mirrored camera pose, with clip depth running from -1 to 1.
    return glm::perspectiveLH_NO(sim_->config().verticalFovDegrees * kDeg2Rad, sim_->aspect(), 0.01f, 1000.f);
}

void SimulatedArKitSession::getCurrentWorldMap(ArWorldMapHandler done) {
    // The map is captured when the answer is due, not now. With 3 frames to wait, the third
    // afterAdvance from here answers.
    requests_.push_back({kWorldMapFrames, std::move(done)});
}

int SimulatedArKitSession::subscribeFrameUpdated(CameraHandler handler) {
    // One counter numbers all three lists, so an id belongs to a single subscription and
    // unsubscribe can search every list without knowing its kind.
    frameSubs_.push_back({nextId_, std::move(handler)});
    return nextId_++;
}
int SimulatedArKitSession::subscribeTrackingChanged(CameraHandler handler) {
    trackingSubs_.push_back({nextId_, std::move(handler)});
    return nextId_++;
}
int SimulatedArKitSession::subscribeAnchors(AnchorHandler handler) {
    anchorSubs_.push_back({nextId_, std::move(handler)});
    return nextId_++;
}
void SimulatedArKitSession::unsubscribe(int id) {
    auto drop = [id](auto& v) { std::erase_if(v, [id](const auto& s) { return s.id == id; }); };
    drop(frameSubs_);
    drop(trackingSubs_);
    drop(anchorSubs_);
}

void SimulatedArKitSession::afterAdvance() {
    // anchors: removed, then added or changed, in the order the device has them
    const std::vector<ArPlaneAnchor> now = planeAnchors();
    for (const ArPlaneAnchor& old : reported_)
        if (std::none_of(now.begin(), now.end(), [&](const ArPlaneAnchor& a) { return a.identifier == old.identifier; })) {
            ArAnchorEvent e = ArAnchorEvent::Removed;
            fire(anchorSubs_, e, old);
        }
    for (const ArPlaneAnchor& a : now) {
        auto old = std::find_if(reported_.begin(), reported_.end(), [&](const ArPlaneAnchor& r) { return r.identifier == a.identifier; });
        if (old == reported_.end()) {
            ArAnchorEvent e = ArAnchorEvent::Added;
            fire(anchorSubs_, e, a);
        } else if (!sameAnchor(*old, a)) {
            ArAnchorEvent e = ArAnchorEvent::Updated;
            fire(anchorSubs_, e, a);
        }
    }
    // Replaced after the handlers have run: the loops above compare against the previous report
    // and pass out references into it.
    reported_ = now;

    ArCameraState state = cameraState();
    // A change of mapping status alone does not fire this event; frame handlers receive it with
    // the state below.
    if (state.trackingState != lastState_.trackingState || state.trackingReason != lastState_.trackingReason) {
        lastState_ = state;
        fire(trackingSubs_, state);
    }
    lastState_ = state;
    // Tracking changes are still reported after a pause, but frame updates stop.
    if (sim_->running()) fire(frameSubs_, state);

    // world-map answers that are due (a handler may ask again: that one waits its frames)
    std::vector<Request> due;
    // Due requests are moved out before any handler runs, since a handler that asks again appends
    // to requests_ and could invalidate this iterator.
    for (auto it = requests_.begin(); it != requests_.end();) {
        if (--it->framesLeft <= 0) {
            due.push_back(std::move(*it));
            it = requests_.erase(it);
        } else {
            ++it;
        }
    }
    for (Request& r : due) {
        if (!worldMapsSupported()) r.done(nullptr, "world maps are not supported on this device");
        else if (auto map = sim_->captureWorldMap()) r.done(map, "");
        else r.done(nullptr, "the world has not been mapped yet");
    }
}

// --- the plane-anchor tracker ---

ArPlaneAnchorTracker::ArPlaneAnchorTracker(ArKitSession& session, Engine& engine, bool showPlanes)
    : session_(&session), engine_(&engine), showPlanes_(showPlanes) {
    // Existing anchors are taken over first because a subscription reports later changes alone. If
    // one of them is announced as Added afterwards, onAnchor finds its entry and updates it
    // instead of making a second object.
    for (const ArPlaneAnchor& a : session.planeAnchors()) onAnchor(ArAnchorEvent::Added, a);
    subscription_ = session.subscribeAnchors([this](ArAnchorEvent e, const ArPlaneAnchor& a) { onAnchor(e, a); });
}

ArPlaneAnchorTracker::~ArPlaneAnchorTracker() {
    // Unsubscribing comes first because the handler holds `this`. Objects are looked up by id, as
    // one may already have been destroyed elsewhere.
    session_->unsubscribe(subscription_);
    for (const Tracked& t : tracked_)
        if (GameObject* o = engine_->findObject(t.object)) engine_->destroy(o);
}

GameObject* ArPlaneAnchorTracker::objectFor(const std::string& identifier) const {
    for (const Tracked& t : tracked_)
        if (t.anchor.identifier == identifier) return engine_->findObject(t.object);
    return nullptr;
}

void ArPlaneAnchorTracker::place(GameObject& object, const ArPlaneAnchor& anchor) const {
    object.transform().setPosition(anchor.position);
    object.transform().setRotation(anchor.rotation);
    if (Transform* plane = object.transform().find("Plane")) {
        // the centre is in the anchor's device-handed axes: z flips into the game's
        plane->setLocalPosition({anchor.center.x, 0.f, -anchor.center.z});
        // The mesh spans 10 units at scale 1, so an extent of 1.2 m becomes a scale of 0.12. The
        // lower bound keeps the scale above zero for an empty extent.
        plane->setLocalScale({std::max(anchor.extent.x, 1e-3f) / 10.f, 1.f, std::max(anchor.extent.z, 1e-3f) / 10.f});
    }
}

void ArPlaneAnchorTracker::onAnchor(ArAnchorEvent event, const ArPlaneAnchor& anchor) {
    auto it = std::find_if(tracked_.begin(), tracked_.end(), [&](const Tracked& t) { return t.anchor.identifier == anchor.identifier; });
    if (event == ArAnchorEvent::Removed) {
        if (it == tracked_.end()) return;
        if (GameObject* o = engine_->findObject(it->object)) engine_->destroy(o);
        tracked_.erase(it);
        return;
    }
    GameObject* object = it == tracked_.end() ? nullptr : engine_->findObject(it->object);
    // Covers both a new anchor and a known one whose object was destroyed; the latter gets a fresh
    // object in its old entry, which keeps the order of tracked_.
    if (!object) {
        object = engine_->createObject(anchor.identifier);
        if (showPlanes_) {
            GameObject* plane = engine_->createObject("Plane", &object->transform());
            auto* r = plane->addComponent<MeshRenderer>();
            r->setMesh("plane");
            r->color = {1.f, 0.93f, 0.55f, 0.35f};
            r->castShadows = false;
            r->receiveShadows = false;
        }
        if (it == tracked_.end()) tracked_.push_back({object->id(), anchor});
        else it->object = object->id();
        // push_back may have invalidated `it`, so the entry is found again by identifier before it
        // is written.
        it = tracked_.end() - 1;
        for (auto t = tracked_.begin(); t != tracked_.end(); ++t)
            if (t->anchor.identifier == anchor.identifier) it = t;
    }
    it->anchor = anchor;
    place(*object, anchor);
}

} // namespace tov::ar
