#pragma once
// The game's systems, added to an engine in one place and in one order. Inside each phase of a
// frame (see platform/System.h) they run in this order:
//
//   InputSystem     frame start: the queued events become this frame's input
//   WebSystem       frame start: web transfers advance
//   NetworkSession  frame start: what arrived from the network is handled; frame end: changed
//                   synchronised variables are sent and everything is flushed
//   UiSystem        frame start: pointers, clicks, typing; late update: layout and draw list
//   PhysicsWorld    physics step: colliders catch up, trigger enter and exit calls
//   ArBridgeSystem  frame start: the Android interface thread; before update: the phone, tracking, planes
//   RenderWorld     (no phase) the mesh renderers, cameras and lights of the engine
//   AudioSystem     (no phase) the sound device or the silent driver
//   RenderSystem    render: the frame, with the interface's draw list on top
//   PrefsSystem     frame end: settings the disk refused earlier are tried again
//

#include "platform/ar/ArSimulation.h"

#include <string>

namespace tov {

class Engine;

enum class RendererKind {
    Null,    // works the frame out and draws nothing (headless)
    OpenGL,  // draws into the current GL context (a window must be open)
};

struct SystemsConfig {
    RendererKind renderer = RendererKind::Null;
    bool silentAudio = true;  // the silent driver instead of the sound device
    ar::SimulatedDeviceConfig arDevice = ar::defaultSimulatedDevice();  // what the simulated phone's AR offers

    /// No window, no GPU, no sound card: tests and --headless runs.
    static SystemsConfig headless() { return {}; }
};

/// Adds the game's systems to `engine` (once per engine). Answers an empty string, or why a system
/// could not start (the OpenGL renderer without a usable context); the engine then has the
/// systems before that one.
std::string installSystems(Engine& engine, const SystemsConfig& config);

} // namespace tov
