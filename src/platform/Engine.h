#pragma once
// The running game: every scene object, the frame loop, the game clock, routines and timed
// calls, deferred destruction, scene loading and the systems (physics, interface, rendering,
// sound, web...). One engine is current at a time; tests make their own, add the systems they
// need and step it with a fixed frame time.
//
// One frame (step):
//   1. systems' frameStart()        (input, interface clicks, web transfers; later the network)
//   2. the clock advances by the frame time (at most 1/3 s)
//   3. systems' beforeUpdate()      (later the AR camera pose and planes)
//   4. start() of components that have not started yet
//   5. as many physics steps as the clock allows (0.02 s each, 0, 1 or several a frame):
//        components' fixedUpdate(), then systems' physicsStep() (the physics world)
//   6. components' update(), then systems' update()
//   7. due timed calls, then due routines
//   8. components' lateUpdate(), then systems' lateUpdate()  (the interface builds its draw list)
//   9. systems' render()            (the frame is drawn, the interface on top)
//  10. systems' frameEnd()          (later the network sends what changed)
//  11. destruction of what was destroyed during the frame (onDisable, onDestroy)
//  12. a scene load asked for during the frame (then systems' sceneLoaded())
// Inside each phase, systems run in the order they were added (see System.h).

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ObjectId.h"
#include "platform/Routine.h"
#include "platform/System.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace tov {

struct SceneDescription;

struct EngineConfig {
    std::string assetDir;  // folder holding scenes/ and templates/; empty: the build's assets
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine (the most recently created one still alive). Throws when none exists.
    static Engine& instance();
    static Engine* current();

    const std::string& assetDir() const { return config_.assetDir; }
    /// The asset folder of an engine configured without one: $TOVALINN_ASSETS, else the build's.
    static std::string defaultAssetDir();

    // --- frames ---
    /// Runs one frame of `dt` seconds of game time.
    void step(float dt);
    /// Runs `frames` frames of `dt` each.
    void run(int frames, float dt);
    /// Runs frames of `dt` until `seconds` of game time have passed.
    void advance(float seconds, float dt = 1.f / 60.f);

    // --- clock (integer nanoseconds internally, so fixed steps and waits are exact) ---
    float deltaTime() const;
    float fixedDeltaTime() const { return static_cast<float>(fixedStepNs_) * 1e-9f; }
    void setFixedDeltaTime(float seconds);
    float time() const;
    double timeAsDouble() const;
    std::int64_t timeNs() const { return inFixedStep_ ? fixedTimeNs_ : timeNs_; }
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // --- objects ---
    GameObject* createObject(std::string name, Transform* parent = nullptr);
    /// The object with this id, or nullptr once it has been destroyed (at the end of the frame
    /// that destroyed it) or when the id was never given out by this engine.
    GameObject* findObject(ObjectId id) const;
    void destroy(Object* target);
    void markPersistent(GameObject* object);
    /// Root objects of the current scene and the persistent ones, in creation order.
    std::vector<GameObject*> rootObjects() const;
    /// Every live object, in creation order.
    std::vector<GameObject*> allObjects() const;
    /// Active object by name, or by path "A/B/C" (A anywhere) or "/A/B/C" (A a root object).
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    /// Every live component of type T on an active object, in creation order of the objects.
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (!o->destroyRequested_ && (includeInactive || o->activeInHierarchy()))
                for (T* t : o->getComponents<T>()) out.push_back(t);
        return out;
    }
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        auto all = findObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    // --- scenes ---
    /// Loads the scene file scenes/<name>.json at the end of the current frame.
    void loadScene(std::string name);
    /// Loads a scene at once (start-up and tests). False, with the error logged, when the file is
    /// missing or bad; the current scene then stays.
    bool loadSceneNow(const std::string& name);
    /// Replaces the current scene by the objects of `description` (already checked).
    bool loadSceneFromDescription(const SceneDescription& description);
    const std::string& activeSceneName() const { return sceneName_; }
    /// True from loadScene until that scene has replaced the current one (at the end of the frame).
    bool sceneLoadPending() const { return pendingScene_.has_value(); }
    /// Creates a template's objects; nullptr (error logged) when it cannot be loaded.
    GameObject* instantiateTemplate(const std::string& name, Transform* parent);
    std::shared_ptr<const SceneDescription> templateDescription(const std::string& name, std::string& error);
    /// Enters a template file read elsewhere (read ahead, checked as templateDescription checks
    /// it) into the template cache, unless the name is cached already.
    void adoptTemplate(const std::string& name, std::shared_ptr<const SceneDescription> description);
    /// Whether the template of that name has been read (and checked) already.
    bool templateCached(const std::string& name) const;

    // --- routines and timed calls ---
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutinesOf(const Component& owner);
    /// Schedules `fn` after `delay` seconds (and then every `repeat` seconds when repeat > 0).
    void scheduleCall(Component& owner, std::string label, float delay, float repeat, std::function<void()> fn);
    void cancelCalls(const Component& owner, std::optional<std::string_view> label);
    bool hasCalls(const Component& owner, std::optional<std::string_view> label) const;
    // used by the awaitables
    RoutineTask* runningTask() const { return runningTask_; }

    // --- systems (see System.h) ---
    /// Makes the system T (constructed with this engine and `args`) and adds it at the end of
    /// every phase it takes part in. Once per class and engine: a second add throws.
    template <class T, class... Args>
    T& add(Args&&... args);
    /// The system T; throws std::logic_error naming it when this engine has none.
    template <class T>
    T& get() const;
    /// The system T, or nullptr when this engine has none.
    template <class T>
    T* find() const {
        const std::size_t i = detail::systemTypeIndex<T>();
        return i < systemTable_.size() ? static_cast<T*>(systemTable_[i]) : nullptr;
    }
    /// Every system, in the order they were added.
    std::vector<System*> systems() const;

    // --- quitting ---
    void quit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

    // internal, used by GameObject / Component / the scene builder
    void componentAttached(Component& c);
    void activateComponent(Component& c);   // object became active: awake + onEnable
    void deactivateComponent(Component& c); // object became inactive: onDisable
    void setComponentEnabled(Component& c, bool on);
    /// Calls one lifecycle hook, logging an exception instead of letting it through.
    template <class F>
    void safeCall(Component& c, const char* hook, F&& f);
    void finishBuilding(const std::vector<GameObject*>& objects);
    /// Deletes objects that were built but never activated (no lifecycle calls).
    void discardObjects(const std::vector<GameObject*>& objects);

private:
    void runPendingStarts();
    void runPhase(SystemPhase phase);
    void attachSystem(std::unique_ptr<System> system, std::size_t typeIndex, unsigned phases);
    [[noreturn]] static void missingSystem(const char* mangledName);
    [[noreturn]] static void duplicateSystem(const char* mangledName);
    void tick(unsigned hook);
    void runScheduled();
    void flushDestroyed();
    void destroyNow(GameObject* object);
    void performSceneLoad();
    void deleteMarked();
    bool markedDying_ = false;  // something was marked dying since deleteMarked last ran
    void compactTasks();
    void resumeTask(RoutineTask* t);

    EngineConfig config_;
    Engine* previous_ = nullptr;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::uint64_t nextSerial_ = 1;
    // The object table behind ObjectId: the object in each slot and the slot's generation, which
    // moves on when its object is deleted; freed slots are used again, most recent first.
    struct ObjectSlot {
        GameObject* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<ObjectSlot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Component*> updateList_, fixedList_, lateList_;  // who asks is ticked
    std::vector<Component*> pendingStarts_;

    std::vector<std::pair<Object*, std::shared_ptr<LifeToken>>> destroyQueue_;
    std::optional<std::string> pendingScene_;
    std::string sceneName_;
    std::map<std::string, std::shared_ptr<const SceneDescription>, std::less<>> templateCache_;

    std::int64_t timeNs_ = 0;
    std::int64_t fixedTimeNs_ = 0;
    std::int64_t fixedStepNs_ = 20'000'000;
    std::int64_t deltaNs_ = 0;
    std::uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;

    struct ScheduledCall {
        std::uint64_t id;
        const Component* owner;
        std::shared_ptr<LifeToken> ownerToken;
        std::string label;
        std::int64_t dueNs;
        std::int64_t repeatNs;
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<ScheduledCall> calls_;
    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    std::uint64_t nextId_ = 1;
    RoutineTask* runningTask_ = nullptr;
    std::vector<RoutineTask*> runningStack_;

    std::vector<std::unique_ptr<System>> systems_;             // in the order they were added
    std::vector<System*> systemTable_;                         // by detail::systemTypeIndex
    std::vector<System*> phaseLists_[static_cast<int>(SystemPhase::Count)];
    std::vector<System*> sceneWatchers_, attachWatchers_;

    bool quitRequested_ = false;
    int exitCode_ = 0;
};

/// The game clock of the current engine (seconds as 32-bit floats, like the game logic uses).
struct Time {
    /// Duration of the current frame; inside fixedUpdate, the physics step.
    static float deltaTime() { return Engine::instance().deltaTime(); }
    static float fixedDeltaTime() { return Engine::instance().fixedDeltaTime(); }
    /// Game time since the engine started.
    static float time() { return Engine::instance().time(); }
    static std::uint64_t frameCount() { return Engine::instance().frameCount(); }
};

struct SceneManager {
    /// Loads the scene at the end of the frame.
    static void loadScene(std::string name) { Engine::instance().loadScene(std::move(name)); }
    static const std::string& activeSceneName() { return Engine::instance().activeSceneName(); }
};

template <class T, class... Args>
T& Engine::add(Args&&... args) {
    static_assert(std::is_base_of_v<System, T>, "engine.add<T>() takes a class derived from System");
    const std::size_t index = detail::systemTypeIndex<T>();
    if (find<T>()) duplicateSystem(typeid(T).name());
    auto system = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *system;
    attachSystem(std::move(system), index, systemPhasesOf<T>());
    return ref;
}

template <class T>
T& Engine::get() const {
    if (T* t = find<T>()) return *t;
    missingSystem(typeid(T).name());
}

template <class F>
void Engine::safeCall(Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(c.className() + "." + hook + " on '" + c.gameObject().name + "' failed: " + e.what());
    }
}

} // namespace tov
