/*
 * Lets the player tap a plane found by the ARCore session and puts the level there, while a second
 * component draws the found planes. On waking, a routine checks whether ARCore is available; start
 * then prepares the camera rig and plane finding, and update turns taps into raycasts. A hit on a
 * plane's front fixes the level's pose and scale, hands them to the scaled camera and tells the
 * interface. Both components read levelPlaced: once it is set, taps are ignored and the plane
 * sheets are hidden.
 */
#include "placement/LevelInitializerAndroid.h"

#include "hunt/UIHandler.h"
#include "placement/ARCamTransform.h"
#include "placement/ArPlacementSupport.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace tov {

namespace {
// The plane visuals belong to the camera image: only the room's camera draws them, never the
// scaled camera or the target preview.
constexpr int kArOnlyLayer = Layers::kARRoom;
constexpr int kSleepAfterSeconds = 15;

std::string str(Vec3 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")"; }
std::string str(Quat q) {
    return "(" + std::to_string(q.x) + ", " + std::to_string(q.y) + ", " + std::to_string(q.z) + ", " + std::to_string(q.w) + ")";
}

/// The toast for an APK availability, nullptr for none.
const char* availabilityToast(ar::ApkAvailability a) {
    switch (a) {
    case ar::ApkAvailability::UnknownError: return "Unknown Error";
    case ar::ApkAvailability::UnknownChecking: return "Unknown Checking";
    case ar::ApkAvailability::UnknownTimedOut: return "Unknown Timed out";
    case ar::ApkAvailability::UnsupportedDeviceNotCapable: return "Unsupported Device Not Capable";
    case ar::ApkAvailability::SupportedNotInstalled: return "Supported, not installed, requesting installation";
    case ar::ApkAvailability::SupportedApkTooOld: return "Supported apk too old";
    default: return nullptr;
    }
}
} // namespace

void LevelInitializerAndroid::awake() {
    LevelInitializer::awake();
    // The check runs alongside the rest: start sets up the placement without waiting for its
    // answer.
    startRoutine(CheckCompatibility());
}

Routine LevelInitializerAndroid::CheckCompatibility() {
    ar::ArBridgeSystem* bridge = placement::arBridge();
    if (!bridge) co_return;
    auto task = bridge->arCore().checkApkAvailability();
    // The condition holds a plain pointer (`task` keeps the answer alive): the compiler may destroy
    // the temporaries of a co_await expression twice, which a captured shared_ptr does not survive.
    const ar::ApkAvailabilityTask* pending = task.get();
    co_await waitUntil([pending] { return pending->isComplete(); });
    const ar::ApkAvailability result = task->result();
    // A toast is shown for the problem states only. Installation is requested just when the
    // package is supported but missing; one that is too old gets the toast alone.
    if (const char* toast = availabilityToast(result)) _ShowAndroidToastMessage(toast);
    if (result == ar::ApkAvailability::SupportedNotInstalled) bridge->arCore().requestApkInstallation(false);
}

void LevelInitializerAndroid::start() {
    // Must come first: it takes the level's bounds, from which setupLevelForPlane later works out
    // the scale.
    beginPlacement("LevelinitializerAndroid started!", "LevelinitializerAndroid already exists!");
    if (placesWithoutAr()) {
        // The call goes by name, so the string must match the method registered in describe; the
        // same holds for _DoQuit.
        invoke("startNoArLevel", 1.0f);
        return;
    }
    if (Engine* engine = Engine::current()) ar::buildArRoom(*engine);  // the camera image
    if (AR_Root) AR_Root->setActive(true);
    // Begins in the detection view, with the scaled camera drawing nothing until initCam hands it
    // the level.
    if (ARCamTransform* cam = AR_Root ? AR_Root->getComponent<ARCamTransform>() : nullptr) cam->resetForDetection();
    setPlaneFindingMode(ar::PlaneFindingMode::Horizontal);
}

void LevelInitializerAndroid::setPlaneFindingMode(ar::PlaneFindingMode mode) {
    // the session's configuration belongs to the "ARCore Device" object of the rig
    if (!GameObject::find("ARCore Device")) Log::warning("LevelInitializerAndroid: there is no \"ARCore Device\"");
    if (ar::ArBridgeSystem* bridge = placement::arBridge()) bridge->arCore().setPlaneFindingMode(mode);
}

// Runs each frame, also after placement. The back key quits at once, while a session error shows a
// toast and quits half a second later, leaving time to read it. The back key and the sleep timeout
// are still handled during that delay.
void LevelInitializerAndroid::_UpdateApplicationLifecycle() {
    ar::ArBridgeSystem* bridge = placement::arBridge();
    if (!bridge) return;
    ar::AndroidPlatform& android = bridge->android();
    if (android.backKeyDown()) {
        if (Engine* engine = Engine::current()) engine->quit(0);
    }
    const ar::ArCoreSessionStatus status = bridge->arCore().status();
    // The screen is kept awake only while the session tracks; otherwise the device may sleep again
    // after the timeout.
    android.setSleepTimeout(status == ar::ArCoreSessionStatus::Tracking ? ar::AndroidPlatform::kNeverSleep : kSleepAfterSeconds);
    if (m_IsQuitting) return;
    if (status == ar::ArCoreSessionStatus::ErrorPermissionNotGranted) {
        _ShowAndroidToastMessage("Camera permission is needed to run this application.");
    } else if (ar::isError(status)) {
        _ShowAndroidToastMessage("ARCore encountered a problem connecting.  Please start the app again.");
    } else {
        return;
    }
    // Without this flag, a lasting error would show another toast and schedule another quit in
    // every frame.
    m_IsQuitting = true;
    invoke("_DoQuit", 0.5f);
}

void LevelInitializerAndroid::_ShowAndroidToastMessage(const std::string& message) {
    ar::ArBridgeSystem* bridge = placement::arBridge();
    if (!bridge) return;
    ar::AndroidPlatform& android = bridge->android();
    ar::AndroidActivity* activity = android.currentActivity();
    if (!activity) return;
    // The lambda may run later on the interface thread, so it carries its own copy of the text.
    // The platform object and the activity are not copied and must still exist then.
    activity->runOnUiThread([&android, activity, message] { android.showToast(*activity, message, ar::ToastLength::Short); });
}

void LevelInitializerAndroid::_DoQuit() {
    if (Engine* engine = Engine::current()) engine->quit(0);
}

void LevelInitializerAndroid::update() {
    // Comes before the levelPlaced test so that the back key and session errors keep working once
    // the level stands.
    _UpdateApplicationLifecycle();
    if (levelPlaced) return;
    auto touch = placement::currentTouch();
    if (!touch) return;
    if (placement::touchTakenByInterface(*touch)) return;
    Log::info("Check for plane hit!");
    // A finger that rests or lifts casts no ray. A moving one does, so sliding onto a plane places
    // the level just as a tap does.
    if (!touch->counts) return;
    ar::ArBridgeSystem* bridge = placement::arBridge();
    if (!bridge) return;
    ar::TrackableHit hit;
    if (!bridge->arCore().raycast(touch->position.x, touch->position.y, ar::kTrackableHitDefault, hit)) return;
    if (hit.isPlane() && FirstPersonCamera) {
        const Vec3 toCamera = FirstPersonCamera->transform().position() - hit.pose.position;
        // The hit pose's up axis is the plane's normal. A camera 1.2 above a level plane gives a
        // dot product of 1.2 and passes; one 0.5 below gives -0.5 and is rejected. Without a
        // FirstPersonCamera the test is skipped.
        if (glm::dot(toCamera, hit.pose.rotation * Vec3(0.f, 1.f, 0.f)) < 0.f) {
            Log::info("Hit at back of the current DetectedPlane");
            return;
        }
    }
    Log::info("Setup plane!");
    setupLevelForPlane(hit);
}

// Does not set levelPlaced itself. As long as that is false, a further hit runs this again and
// replaces the pose and scale.
void LevelInitializerAndroid::setupLevelForPlane(const ar::TrackableHit& hit) {
    if (!hit.isPlane()) return;  // a feature point: the next tap tries again
    const ar::DetectedPlane& plane = hit.plane;
    // The extents are doubled into the level's full width and depth; half sizes would make the
    // scale twice as large.
    const placement::PlaneFit fit = placement::fitLevelToPlane(levelRootBounds.extents * 2.f, plane.extentX, plane.extentZ);
    // The scale isn't applied to the level root. It goes to initCam, which moves the camera
    // instead: at 0.5 the level is seen from twice the distance.
    scale = fit.scale;
    if (levelRootObject) {
        Transform& root = levelRootObject->transform();
        root.setPosition(plane.centerPose.position + Vec3(0.f, 0.01f, 0.f));
        root.setRotation(plane.centerPose.rotation);
        // Multiplying on the right turns the level about the plane's own up axis, so it stays flat
        // on a tilted plane as well.
        if (fit.turn) root.setRotation(root.rotation() * angleAxis(90.f, vecUp()));
        // Read back after the lift and the turn, so that the camera's scaling origin and the log
        // match where the root really stands.
        levelCenter = root.position();
        levelRotation = root.rotation();
    }
    Log::info("USING CENTER " + str(levelCenter));
    Log::info("USING ROTATION " + str(levelRotation));
    Log::info("USING SCALE " + std::to_string(scale));
    placement::logPlacedLevel(levelCenter, levelRotation, scale);
    if (ARCamTransform* cam = AR_Root ? AR_Root->getComponent<ARCamTransform>() : nullptr) cam->initCam(scale, levelCenter);
    setPlaneFindingMode(ar::PlaneFindingMode::Disabled);
    if (UIHandler* ui = UIHandler::singleton.get()) ui->setupARDone();
}

void LevelInitializerAndroid::onDestroy() {
    LevelInitializer::onDestroy();
    // The session belongs to the bridge, not to this component, so plane finding is switched off
    // explicitly or it could go on after the level is gone.
    if (ar::ArBridgeSystem* bridge = placement::arBridge()) bridge->arCore().setPlaneFindingMode(ar::PlaneFindingMode::Disabled);
}

TOV_COMPONENT(LevelInitializerAndroid, "places the level on a plane the ARCore session found");
void LevelInitializerAndroid::describe(ComponentDescription<LevelInitializerAndroid>& d) {
    d.field("fallBackCam", &LevelInitializerAndroid::fallBackCam, "the on-screen camera used without AR")
        .field("AR_Root", &LevelInitializerAndroid::AR_Root, "the AR camera rig with its ARCamTransform")
        .field("FirstPersonCamera", &LevelInitializerAndroid::FirstPersonCamera, "the ARCore camera")
        .method("startNoArLevel", &LevelInitializerAndroid::startNoArLevel)
        .method("_DoQuit", &LevelInitializerAndroid::_DoQuit);
}

// Keeps one sheet per plane identifier and refits it every frame, so a sheet follows its plane as
// the session refines the pose and extents.
void DetectedPlaneVisualizer::update() {
    ar::ArBridgeSystem* bridge = placement::arBridge();
    if (!bridge) return;
    // shown with the camera image while the player looks for a surface, gone once the level stands
    LevelInitializer* placement = LevelInitializer::singleton.get();
    // Without a live initializer the level counts as not placed, and the sheets stay visible.
    const bool placed = placement && placement->levelPlaced;
    // Only sheets in the wrong state are switched. Should levelPlaced return to false, the same
    // loop shows them again.
    for (const auto& [id, quad] : planes_)
        if (quad && quad->activeSelf() == placed) quad->setActive(!placed);
    if (placed) return;
    for (const ar::DetectedPlane& p : bridge->arCore().planes()) {
        auto it = std::find_if(planes_.begin(), planes_.end(), [&](const auto& e) { return e.first == p.identifier; });
        GameObject* quad = it == planes_.end() ? nullptr : it->second.get();
        // Null for a new identifier, but also when a known entry's object has gone. The latter
        // gets a new sheet in its old entry, which keeps identifiers unique in the list.
        if (!quad) {
            quad = GameObject::create("DetectedPlane " + p.identifier);
            quad->layer = kArOnlyLayer;
            auto* r = quad->addComponent<MeshRenderer>();
            r->setMesh("plane");
            r->color = placement::kPlaneSheetColor;
            r->castShadows = false;
            r->receiveShadows = false;
            if (it == planes_.end()) planes_.emplace_back(p.identifier, Ref<GameObject>(quad));
            else it->second = quad;
        }
        // Lifted 4 mm along the plane's own normal, which stays below the 1 cm by which
        // setupLevelForPlane raises the level.
        quad->transform().setPosition(p.centerPose.position + p.centerPose.rotation * Vec3(0.f, 0.004f, 0.f));
        quad->transform().setRotation(p.centerPose.rotation);
        // The divisor suits a mesh ten units wide: an extent of 1.5 gives a scale of 0.15. The
        // lower bound of 1e-3 keeps the scale above zero for a plane without extent.
        quad->transform().setLocalScale({std::max(p.extentX, 1e-3f) / 10.f, 1.f, std::max(p.extentZ, 1e-3f) / 10.f});
    }
}

TOV_COMPONENT(DetectedPlaneVisualizer, "shows the planes the ARCore session found");

} // namespace tov
