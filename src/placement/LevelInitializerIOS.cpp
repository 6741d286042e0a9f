/*
 * Places the level on a horizontal plane by a tap, or, for a network client, at the pose the host
 * sent. Camera callbacks from the ARKit session drive CheckWorldMapStatus, which raises
 * worldReady; update ignores taps until then. A tap runs a hit test, matches the hit to a tracked
 * anchor and fits the level to it. Both routes fill levelCenter, levelRotation and scale, set up
 * the camera rig, call setupARDone and drop the callbacks. Without world map support there are no
 * callbacks, and resetWorldMapping opens the gate itself.
 */
#include "placement/LevelInitializerIOS.h"

#include "hunt/UIHandler.h"
#include "placement/ARCamTransform.h"
#include "placement/ArPlacementSupport.h"
#include "placement/Utility.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "state/ApplicationState.h"


namespace tov {

namespace {
// The plane visuals belong to the camera image: only the room's camera draws them, never the
// scaled camera or the target preview.
constexpr int kArOnlyLayer = Layers::kARRoom;
constexpr float kPlaneLift = 0.004f;

// Null when there is no bridge, so each caller checks the result before using it.
ar::ArKitSession* session() {
    ar::ArBridgeSystem* bridge = placement::arBridge();
    return bridge ? &bridge->arKit() : nullptr;
}

// Tells a short marker from a real world map by size and first byte alone: exactly five bytes
// beginning with 'r' match, while six bytes, or no data, do not. CheckWorldMapStatus then lets the
// client tap a plane instead of loading a map.
bool isReadyMarker(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes && bytes->size() == 5 && (*bytes)[0] == 'r';
}

std::string str(Vec3 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")"; }
std::string str(Quat q) {
    return "(" + std::to_string(q.x) + ", " + std::to_string(q.y) + ", " + std::to_string(q.z) + ", " + std::to_string(q.w) + ")";
}
} // namespace

void LevelInitializerIOS::start() {
    beginPlacement("Levelinitializer started!", "LevelInitializer already exists!");
    Engine* engine = Engine::current();
    // Created before any run of the session that detects planes. Without a session or engine it
    // stays null, and both the hit test and the plane visuals then do nothing.
    if (ar::ArKitSession* s = session(); s && engine) anchorManager = std::make_unique<ar::ArPlaneAnchorTracker>(*s, *engine);
    if (Utility::ARKit2Available()) subscribe();
    if (placesWithoutAr()) {
        if (AR_Root) AR_Root->setActive(false);  // its scaled camera would otherwise be the main one
        // Invoked by its registered name, so the entry in describe() has to stay; the same holds
        // for resetWorldMapping below.
        invoke("startNoArLevel", 0.1f);
    } else {
        if (engine) ar::buildArRoom(*engine);  // the camera image
        if (ARCamTransform* cam = AR_Root ? AR_Root->getComponent<ARCamTransform>() : nullptr) cam->resetForDetection();
        invoke("resetWorldMapping", 1.0f);
    }
    if (UIHandler* ui = UIHandler::singleton.get()) ui->_arCameraManager = cameraManager;
}

void LevelInitializerIOS::subscribe() {
    ar::ArKitSession* s = session();
    // A non-zero frame id means the callbacks are already registered, so a second call adds no
    // duplicates.
    if (!s || frameSubscription_) return;
    auto handler = [this](const ar::ArCameraState& camera) { CheckWorldMapStatus(camera); };
    // The handler captures this, so both subscriptions must end before the component goes;
    // onDestroy sees to that. Frame and tracking events share one handler, which therefore has to
    // tolerate repeated calls with the same state.
    frameSubscription_ = s->subscribeFrameUpdated(handler);
    trackingSubscription_ = s->subscribeTrackingChanged(handler);
}

void LevelInitializerIOS::unsubscribe() {
    ar::ArKitSession* s = session();
    if (s && frameSubscription_) s->unsubscribe(frameSubscription_);
    if (s && trackingSubscription_) s->unsubscribe(trackingSubscription_);
    // Zero marks "not subscribed", which makes repeated calls harmless and lets subscribe()
    // register again.
    frameSubscription_ = trackingSubscription_ = 0;
}

void LevelInitializerIOS::planeDetectionON(bool reset) {
    Log::info("TURNING PLANE DETECTION ON");
    // With reset, tracking restarts and existing anchors are dropped; without it, only the
    // configuration changes and the mapped world is kept.
    if (ar::ArKitSession* s = session())
        s->run(ar::ArKitConfig::detectionOn(), reset ? ar::kArRunResetTracking | ar::kArRunRemoveExistingAnchors : ar::kArRunPlain);
}

void LevelInitializerIOS::planeDetectionOFF(bool reset) {
    Log::info("TURNING PLANE DETECTION OFF");
    if (ar::ArKitSession* s = session())
        s->run(ar::ArKitConfig::detectionOff(), reset ? ar::kArRunResetTracking | ar::kArRunRemoveExistingAnchors : ar::kArRunPlain);
}

void LevelInitializerIOS::resetWorldMapping() {
    Log::info("LevelInitializerIOS: resetWorldMapping");
    if (!Utility::ARKit2Available()) {
        // No callback will ever report mapping on this path, so both flags are set by hand and
        // detection starts at once.
        worldReady = true;
        worldStatusMapped = true;
        planeDetectionON(true);
        dontUseRelocation = true;
        return;
    }
    // Hosts, single players and clients that gave up relocation map first with detection off.
    // CheckWorldMapStatus turns detection on once the world is mapped.
    if (ApplicationState::mode != ApplicationMode::NETWORK_CLIENT || dontUseRelocation) {
        worldReady = false;
        worldStatusMapped = false;
        planeDetectionOFF(true);
        return;
    }
    worldStatusMapped = false;
    worldReady = false;
    // Clearing this makes the next camera callback look at the received map data again.
    relocating = false;
}

void LevelInitializerIOS::CheckWorldMapStatus(const ar::ArCameraState& camera) {
    const bool mappedAndNormal = camera.worldMappingStatus == ar::MappingStatus::Mapped &&
                                 camera.trackingState == ar::TrackingState::Normal;
    // Acts only on the first mapped frame after a reset, because running the session again on
    // every frame would be wasteful. The run is plain, as a reset here would discard the mapping
    // just reached.
    if (mappedAndNormal && !worldStatusMapped) {
        worldStatusMapped = true;
        if (dontUseRelocation || ApplicationState::mode != ApplicationMode::NETWORK_CLIENT) planeDetectionON(false);
    }
    if (ApplicationState::mode != ApplicationMode::NETWORK_CLIENT) {
        if (mappedAndNormal && !worldReady) {
            worldReady = true;
            Log::info("world is mapped!");
        }
        return;
    }
    // A client decides once per reset how it will be placed; relocating then stays true so that
    // later callbacks skip this block.
    if (!relocating) {
        const auto& bytes = ApplicationState::receivedWorldMapData;
        Log::info("CLIENT >> Try to start loading world map! map data has length: " +
                  std::to_string(bytes ? bytes->size() : 0));
        if (!Utility::ARKit2Available() || isReadyMarker(bytes)) {
            relocating = true;
            dontUseRelocation = true;
            // If the world was already mapped, the first-mapped step above has passed without
            // starting detection, so it starts here. Otherwise detection stays off and that step
            // starts it later.
            if (worldStatusMapped) planeDetectionON(false);
            else planeDetectionOFF(false);
        } else {
            relocating = true;
            // Absent map data is handed over as an empty vector.
            if (UIHandler* ui = UIHandler::singleton.get()) ui->LoadWorldMapData(bytes ? *bytes : std::vector<std::uint8_t>{});
        }
        return;
    }
    if (!mappedAndNormal || worldReady) return;
    worldReady = true;
    // A client without relocation stops here with worldReady set, and update() lets it tap a
    // plane. The others go on to take the host's pose.
    if (dontUseRelocation) return;
    Log::info("world is mapped!");
    anchorId = ApplicationState::receivedAnchorId;
    Log::info("RECEIVED CENTER " + str(ApplicationState::receivedLevelCenter));
    Log::info("RECEIVED ROTATION " + str(ApplicationState::receivedLevelRotation));
    Log::info("RECEIVED SCALE " + std::to_string(ApplicationState::receivedScale));
    Log::info("RECEIVED ANCHOR ID " + anchorId.value_or(""));
    if (levelRootObject) {
        levelRootObject->transform().setPosition(ApplicationState::receivedLevelCenter);
        levelRootObject->transform().setRotation(ApplicationState::receivedLevelRotation);
        // Read back from the transform, so these match what the root actually holds; without a
        // root they keep their earlier values.
        levelCenter = levelRootObject->transform().position();
        levelRotation = levelRootObject->transform().rotation();
    }
    scale = ApplicationState::receivedScale;
    placement::logPlacedLevel(levelCenter, levelRotation, scale);
    if (ARCamTransform* cam = AR_Root ? AR_Root->getComponent<ARCamTransform>() : nullptr) cam->initCam(scale, levelCenter);
    if (UIHandler* ui = UIHandler::singleton.get()) ui->setupARDone();
    unsubscribe();
}

void LevelInitializerIOS::update() {
    // Runs before the early returns, so the visuals still get switched off after the level is
    // placed.
    hidePlaneVisuals();
    if (levelPlaced || !worldReady) return;
    // A relocating client never places by tap, since its pose comes from the host.
    if (ApplicationState::mode == ApplicationMode::NETWORK_CLIENT && !dontUseRelocation) return;
    auto touch = placement::currentTouch();
    if (!touch) return;
    if (placement::touchTakenByInterface(*touch)) return;
    Log::info("Check for plane hit!");
    if (!touch->counts) return;
    Camera* main = Camera::main();
    if (!main) return;
    const Vec3 viewport = main->screenToViewportPoint(Vec3(touch->position, 0.f));
    for (int type : {ar::kArHitExistingPlaneUsingExtent})
        if (HitTestWithResultType(Vec2(viewport), type)) break;
}

// Returns true only if a hit belongs to an anchor the tracker knows, in which case the level has
// already been set up. Hits are tried in the order the session gives them, and the first match
// wins.
bool LevelInitializerIOS::HitTestWithResultType(Vec2 point, int resultTypes) {
    ar::ArKitSession* s = session();
    if (!s || !anchorManager) return false;
    const std::vector<ar::ArHitResult> hits = s->hitTest(point, resultTypes);
    if (hits.empty()) return false;
    for (const ar::ArHitResult& hit : hits) {
        for (const auto& tracked : anchorManager->anchors()) {
            GameObject* object = anchorManager->objectFor(tracked.anchor.identifier);
            // The comparison uses the scene object's name, so renaming those objects would break
            // the match; the identifier stands in when there is no object.
            const std::string name = object ? object->name : tracked.anchor.identifier;
            Log::info("Check anchor: " + name + " = " + hit.anchorIdentifier + "?");
            if (name != hit.anchorIdentifier) continue;
            usedAnchor = {Ref<GameObject>(object), tracked.anchor};
            anchorId = tracked.anchor.identifier;
            setupLevelForPlaneAnchor();
            return true;
        }
    }
    return false;
}

void LevelInitializerIOS::setupLevelForPlaneAnchor() {
    const ar::ArPlaneAnchor& a = usedAnchor.planeAnchor;
    // Extents are half sizes, so a level with extents.x of 1.5 is fitted as 3 wide.
    const placement::PlaneFit fit = placement::fitLevelToPlane(levelRootBounds.extents * 2.f, a.extent.x, a.extent.z);
    scale = fit.scale;
    const Vec3 c = a.center;
    if (levelRootObject) {
        Transform& root = levelRootObject->transform();
        // The centre's z is subtracted and the level is raised by 0.01: position (1, 0, 2) with
        // centre (0.1, 0, 0.3) gives (1.1, 0.01, 1.7).
        root.setPosition(a.position + Vec3(c.x, c.y, -c.z) + Vec3(0.f, 0.01f, 0.f));
        root.setRotation(a.rotation);
        // Multiplying on the right turns the level about its own up axis, after the plane's
        // rotation is set.
        if (fit.turn) root.setRotation(root.rotation() * angleAxis(90.f, vecUp()));
        levelCenter = root.position();
        levelRotation = root.rotation();
    }
    Log::info("USING CENTER " + str(levelCenter));
    Log::info("USING ROTATION " + str(levelRotation));
    Log::info("USING SCALE " + std::to_string(scale));
    Log::info("USING ANCHOR WITH ID" + anchorId.value_or(""));
    placement::logPlacedLevel(levelCenter, levelRotation, scale);
    // Needs the final scale and centre, so it follows the fit, and it runs before the interface is
    // told that placement is done. levelPlaced is not set here but in setLevelPlaced().
    if (ARCamTransform* cam = AR_Root ? AR_Root->getComponent<ARCamTransform>() : nullptr) cam->initCam(scale, levelCenter);
    if (UIHandler* ui = UIHandler::singleton.get()) ui->setupARDone();
    unsubscribe();
}

void LevelInitializerIOS::setLevelPlaced() {
    levelPlaced = true;
    // A plain run ends the search for planes without resetting tracking, so the placed level keeps
    // its reference.
    planeDetectionOFF(false);
}

void LevelInitializerIOS::hidePlaneVisuals() {
    if (!anchorManager) return;
    for (const auto& tracked : anchorManager->anchors()) {
        GameObject* o = anchorManager->objectFor(tracked.anchor.identifier);
        if (!o) continue;
        // shown with the camera image while the player looks for a surface, gone once the level stands
        if (o->activeSelf() == levelPlaced) o->setActive(!levelPlaced);
        o->layer = kArOnlyLayer;
        if (Transform* plane = o->transform().find("Plane")) {
            plane->gameObject().layer = kArOnlyLayer;
            if (auto* sheet = plane->gameObject().getComponent<MeshRenderer>()) sheet->color = placement::kPlaneSheetColor;
            Vec3 p = plane->localPosition();
            p.y = kPlaneLift;  // just above the surface it lies on, so that the two do not flicker
            plane->setLocalPosition(p);
        }
    }
}

void LevelInitializerIOS::onDestroy() {
    LevelInitializer::onDestroy();
    // Ends the callbacks before the tracker they may run alongside is released.
    unsubscribe();
    anchorManager.reset();
}

TOV_COMPONENT(LevelInitializerIOS, "places the level on a plane the ARKit session found");
void LevelInitializerIOS::describe(ComponentDescription<LevelInitializerIOS>& d) {
    d.field("fallBackCam", &LevelInitializerIOS::fallBackCam, "the on-screen camera used without AR")
        .field("AR_Root", &LevelInitializerIOS::AR_Root, "the AR camera rig with its ARCamTransform")
        .field("cameraManager", &LevelInitializerIOS::cameraManager, "the session settings of the scene")
        .method("startNoArLevel", &LevelInitializerIOS::startNoArLevel)
        .method("setLevelPlaced", &LevelInitializerIOS::setLevelPlaced)
        .method("resetWorldMapping", &LevelInitializerIOS::resetWorldMapping);
}

} // namespace tov
