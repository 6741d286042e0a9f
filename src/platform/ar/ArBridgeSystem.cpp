/*
 * Joins one simulated phone to the ARKit, ARCore and Android bridges and to the scene that stands
 * in for the camera image. Each frame starts with the waiting Android tasks; later beforeUpdate
 * takes the screen size and input, advances the simulation, and only then the sessions that read
 * it. The room and its camera are placed after that, so they match the poses of the same frame.
 * buildRoom is optional: until it has run, placeRoom finds no objects and does nothing.
 */
#include "platform/ar/ArBridgeSystem.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Layers.h"
#include "platform/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace tov::ar {

int arRoomLayer() { return Layers::kARRoom; }

void applyPhoneControls(ArSimulation& sim, PhoneControls& c, float dt) {
    Pose pose = sim.phonePose();
    // The first call takes yaw and pitch from the phone's present view, so control begins without
    // a jump. Afterwards the rotation is rebuilt from these two angles alone, and one set
    // elsewhere is replaced.
    if (!c.started) {
        const Vec3 f = pose.rotation * Vec3(0.f, 0.f, -1.f);
        // Forward (0, 0, -1) gives atan2(0, 1), yaw 0; forward (-1, 0, 0) gives atan2(1, 0), yaw
        // 90, a left turn.
        c.yaw = std::atan2(-f.x, -f.z) * kRad2Deg;
        c.pitch = std::asin(std::clamp(f.y, -1.f, 1.f)) * kRad2Deg;
        c.lastMouse = Vec2(Input::mousePosition());
        c.started = true;
    }
    const Vec2 mouse(Input::mousePosition());
    if (Input::getMouseButton(1)) {
        // The frame in which the button goes down only starts the drag; turning begins with the
        // next one. Pitch stops at 85 degrees, short of straight up or down.
        if (c.dragging) {
            const Vec2 d = mouse - c.lastMouse;
            c.yaw -= d.x * c.degreesPerPixel;
            c.pitch = std::clamp(c.pitch + d.y * c.degreesPerPixel, -85.f, 85.f);
        }
        c.dragging = true;
    } else {
        c.dragging = false;
    }
    c.lastMouse = mouse;

    auto held = [](Key a, Key b) { return Input::getKey(a) || Input::getKey(b); };
    Vec3 move(0.f);
    if (held(Key::W, Key::UpArrow)) move.z -= 1.f;
    if (held(Key::S, Key::DownArrow)) move.z += 1.f;
    if (held(Key::A, Key::LeftArrow)) move.x -= 1.f;
    if (held(Key::D, Key::RightArrow)) move.x += 1.f;
    if (Input::getKey(Key::E)) move.y += 1.f;
    if (Input::getKey(Key::Q)) move.y -= 1.f;
    const float speed = (Input::getKey(Key::LeftShift) || Input::getKey(Key::RightShift)) ? c.runSpeed : c.walkSpeed;
    const Quat heading = angleAxis(c.yaw, vecUp());
    // Opposite keys cancel to a zero vector, which normalize can't take. Normalizing keeps
    // diagonal steps at the same speed, and using the heading without pitch keeps walking level
    // while the phone is tilted.
    if (glm::length(move) > 0.f) pose.position += heading * glm::normalize(move) * speed * dt;
    pose.position = glm::clamp(pose.position, Vec3(-2.9f, 0.1f, -2.9f), Vec3(2.9f, 2.4f, 2.9f));
    pose.rotation = glm::normalize(heading * angleAxis(c.pitch, vecRight()));
    sim.setPhonePose(pose);
}

ArBridgeSystem::ArBridgeSystem(Engine& engine, SimulatedDeviceConfig config)
    : System(engine), sim_(config), arKit_(sim_), arCore_(sim_), android_(true) {}

ArBridgeSystem::~ArBridgeSystem() = default;

void ArBridgeSystem::frameStart() { android_.runUiTasks(engine().timeNs()); }

void ArBridgeSystem::beforeUpdate() {
    const float dt = engine().deltaTime();
    // A screen without width or height keeps the last aspect and size, which also avoids dividing
    // by zero.
    if (Screen::width() > 0 && Screen::height() > 0) {
        sim_.setAspect(static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()));
        arCore_.setScreenSize({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
    }
    if (driveFromInput) applyPhoneControls(sim_, controls, dt);
    // a real ARCore session starts with the app on the phone
    if (Device::isAndroid() && !arCore_.resumed()) arCore_.resume();
    sim_.advance(dt);
    android_.setClock(engine().timeNs());
    arCore_.advance(dt);
    android_.advance(dt);
    placeRoom();
    arKit_.afterAdvance();
}

GameObject* ArBridgeSystem::buildRoom() {
    // A second call answers the room already built, so neither it nor its camera is doubled.
    if (GameObject* existing = engine().findObject(room_)) return existing;
    GameObject* root = engine().createObject("ARRoom");
    root->layer = arRoomLayer();
    for (const RoomBox& b : ArSimulation::boxes()) {
        GameObject* o = engine().createObject(b.name, &root->transform());
        o->layer = arRoomLayer();
        o->transform().setLocalPosition(mirrorZ(b.center));
        o->transform().setLocalScale(b.size);
        auto* r = o->addComponent<MeshRenderer>();
        r->setMesh("cube");
        r->color = b.color;
        r->smooth = false;
    }
    room_ = root->id();

    GameObject* cam = engine().createObject("ARCameraImage");
    auto* camera = cam->addComponent<Camera>();
    // One bit for the room's layer makes this camera draw nothing else, and the very low depth
    // puts its picture behind the others.
    camera->cullingMask = 1 << arRoomLayer();
    camera->depth = -100.f;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.16f, 0.16f, 0.18f, 1.f};
    // The same field of view as the simulated phone, so the picture lines up with what the
    // sessions report.
    camera->fieldOfView = sim_.config().verticalFovDegrees;
    camera->nearClipPlane = 0.02f;
    camera->farClipPlane = 50.f;
    cameraImage_ = cam->id();
    placeRoom();
    return root;
}

void ArBridgeSystem::placeRoom() {
    if (GameObject* room = engine().findObject(room_)) {
        // the room as the session sees it, in the game's frame
        const Pose roomInGame = mirrorZ(sim_.sessionInRoom().inverse());
        room->transform().setPosition(roomInGame.position);
        room->transform().setRotation(roomInGame.rotation);
    }
    if (GameObject* cam = engine().findObject(cameraImage_)) {
        const Pose p = arKit_.cameraPose();
        cam->transform().setPosition(p.position);
        cam->transform().setRotation(p.rotation);
    }
}

GameObject* buildArRoom(Engine& engine) {
    ArBridgeSystem* bridge = engine.find<ArBridgeSystem>();
    if (!bridge) bridge = &engine.add<ArBridgeSystem>();
    return bridge->buildRoom();
}

} // namespace tov::ar
