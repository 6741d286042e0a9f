#pragma once
// The AR bridges as an engine system. In the before-update phase (the clock has moved, no
// component has run yet) it moves the simulated phone on by the frame time and publishes this
// frame's tracking, planes, anchors and camera pose, so start() and every hook see them; at frame
// start it gives the simulated Android interface thread its turn.
//
//   SimulatedDeviceConfig device = defaultSimulatedDevice();
//   device.worldMapsSupported = false;                  // --ar-no-worldmap
//   engine.add<ar::ArBridgeSystem>(device);
//   ar::buildArRoom(engine);                            // the room the AR camera shows
//   auto& bridge = engine.get<ar::ArBridgeSystem>();
//   bridge.simulation().lookAt({0, 1.4f, 0.6f}, {0, 0.75f, -1.2f});   // or drive it from input
//
// Deterministic: the same poses and frame times give the same reports.

#include "platform/ObjectId.h"
#include "platform/System.h"
#include "platform/ar/Android.h"
#include "platform/ar/ArCore.h"
#include "platform/ar/ArKit.h"
#include "platform/ar/ArSimulation.h"

namespace tov {
class GameObject;
}

namespace tov::ar {

/// The layer of the simulated room's objects ("ARRoom").
int arRoomLayer();

/// Walking the simulated phone with the keyboard and turning it with the mouse:
///   W / Up, S / Down       forward, back (along the floor)
///   A / Left, D / Right    step left, right
///   Q, E                   lower, raise
///   Shift                  run (fast enough to make tracking limited)
///   right mouse drag       turn and tilt
struct PhoneControls {
    float walkSpeed = 1.2f;      // m/s
    float runSpeed = 3.f;        // m/s, above the tracker's 2 m/s
    float degreesPerPixel = 0.25f;
    float yaw = 0.f, pitch = 0.f;  // degrees; yaw 0 looks along the room's -z, positive turns left
    bool started = false;
    Vec2 lastMouse{0.f};
    bool dragging = false;
};
/// Moves the phone of `sim` from this frame's input (Input.h), `dt` seconds.
void applyPhoneControls(ArSimulation& sim, PhoneControls& controls, float dt);

class ArBridgeSystem : public System {
public:
    ArBridgeSystem(Engine& engine, SimulatedDeviceConfig config = {});
    ~ArBridgeSystem() override;

    void frameStart() override;
    void beforeUpdate() override;

    ArKitSession& arKit() { return arKit_; }
    ArCoreSession& arCore() { return arCore_; }
    AndroidPlatform& android() { return android_; }
    SimulatedArKitSession& simulatedArKit() { return arKit_; }
    SimulatedArCoreSession& simulatedArCore() { return arCore_; }
    SimulatedAndroid& simulatedAndroid() { return android_; }
    ArSimulation& simulation() { return sim_; }
    const SimulatedDeviceConfig& config() const { return sim_.config(); }

    /// The phone follows the keyboard and mouse (applyPhoneControls) every frame.
    bool driveFromInput = false;
    PhoneControls controls;

    /// Builds the room (root "ARRoom", on the ARRoom layer) and the camera that shows it
    /// ("ARCameraImage", drawing only that layer, behind every other camera) into this engine;
    /// both then follow the session frame and the phone. Answers the room's root.
    GameObject* buildRoom();

private:
    void placeRoom();

    ArSimulation sim_;
    SimulatedArKitSession arKit_;
    SimulatedArCoreSession arCore_;
    SimulatedAndroid android_;
    ObjectId room_, cameraImage_;
};

/// buildRoom() on the engine's ArBridgeSystem (added when it has none).
GameObject* buildArRoom(Engine& engine);

} // namespace tov::ar
