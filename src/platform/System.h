#pragma once
// A system: one piece of the engine that owns its own state (the physics world, the interface,
// the renderer, the web client, the sound device...) and is called by the engine at fixed points
// of every frame. The engine owns its systems; they go with it, after its objects.
//
//   engine.add<physics::PhysicsWorld>();          // once per engine; answers the system
//   engine.get<physics::PhysicsWorld>().raycast(...);  // throws a clear error when it is absent
//   if (auto* ui = engine.find<UiSystem>()) ...   // nullptr when it is absent
//
// The phases, in the order they run in Engine::step (see the step list at the top of Engine.h):
//
//   frameStart()    first thing of the frame, before the clock moves: input becomes this frame's
//                   state, the interface handles pointers and clicks, the web client and later the
//                   network client take in what arrived
//   beforeUpdate()  the clock has moved, no component has run yet: later the AR bridge publishes
//                   the camera pose and the planes here, so start() and every hook see them
//   physicsStep()   once per physics step, after the components' fixedUpdate() (0, 1 or several
//                   times a frame, as the clock allows)
//   update()        after the components' update(), before timed calls and routines
//   lateUpdate()    after the components' lateUpdate(): the interface lays itself out and builds
//                   its draw list
//   render()        the frame is drawn (the interface's draw list of this frame on top)
//   frameEnd()      after drawing, before destruction and scene loads: later the network client
//                   sends what the frame changed
//
// Inside a phase, systems run in the order they were added; the game adds them in one place
// (app/Systems.cpp). Like components, a system is only called for the phases it overrides.
//
// Two notifications besides the phases: sceneLoaded() after a scene has been loaded, and
// componentAttached() for every component added to an object of the engine (a system that keeps
// lists of components, like the render world, takes them in there). Every system also hears of
// a scene file read and checked, just before its objects are made (sceneDescribed()).

#include <cstddef>
#include <string>
#include <type_traits>

namespace tov {

class Component;
class Engine;
struct SceneDescription;

enum class SystemPhase { FrameStart, BeforeUpdate, PhysicsStep, Update, LateUpdate, Render, FrameEnd, Count };
/// "frameStart", "beforeUpdate", ... as in the method names.
const char* systemPhaseName(SystemPhase phase);

class System {
public:
    explicit System(Engine& engine) : engine_(&engine) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Engine& engine() const { return *engine_; }

    // The phases (see the top of this file).
    virtual void frameStart() {}
    virtual void beforeUpdate() {}
    virtual void physicsStep() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void render() {}
    virtual void frameEnd() {}

    /// A scene has just been loaded (its objects are active and awake).
    virtual void sceneLoaded(const std::string& sceneName) {}
    /// A scene file has been read and checked; its objects are made next (resources they name
    /// can be prepared now, together).
    virtual void sceneDescribed(const SceneDescription& scene) {}
    /// A component has been added to an object of this engine (not yet awake).
    virtual void componentAttached(Component& component) {}

private:
    Engine* engine_;
};

/// Bit flags (1 << SystemPhase) for the phases and notifications a system class overrides.
inline constexpr unsigned kSystemSceneLoaded = 1u << static_cast<unsigned>(SystemPhase::Count);
inline constexpr unsigned kSystemComponentAttached = kSystemSceneLoaded << 1;

/// Which phases `T` overrides (decided at compile time from the member pointer types).
template <class T>
constexpr unsigned systemPhasesOf() {
    using Plain = void (System::*)();
    auto bit = [](SystemPhase p) { return 1u << static_cast<unsigned>(p); };
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::frameStart), Plain>) m |= bit(SystemPhase::FrameStart);
    if constexpr (!std::is_same_v<decltype(&T::beforeUpdate), Plain>) m |= bit(SystemPhase::BeforeUpdate);
    if constexpr (!std::is_same_v<decltype(&T::physicsStep), Plain>) m |= bit(SystemPhase::PhysicsStep);
    if constexpr (!std::is_same_v<decltype(&T::update), Plain>) m |= bit(SystemPhase::Update);
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), Plain>) m |= bit(SystemPhase::LateUpdate);
    if constexpr (!std::is_same_v<decltype(&T::render), Plain>) m |= bit(SystemPhase::Render);
    if constexpr (!std::is_same_v<decltype(&T::frameEnd), Plain>) m |= bit(SystemPhase::FrameEnd);
    if constexpr (!std::is_same_v<decltype(&T::sceneLoaded), void (System::*)(const std::string&)>)
        m |= kSystemSceneLoaded;
    if constexpr (!std::is_same_v<decltype(&T::componentAttached), void (System::*)(Component&)>)
        m |= kSystemComponentAttached;
    return m;
}

namespace detail {
/// A small number per system class, so that an engine finds a system by indexing a table.
std::size_t nextSystemTypeIndex();
template <class T>
std::size_t systemTypeIndex() {
    static const std::size_t index = nextSystemTypeIndex();
    return index;
}
/// A readable class name for error messages.
std::string systemTypeName(const char* mangled);
} // namespace detail

} // namespace tov
