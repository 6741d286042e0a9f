#pragma once
// The running game: every scene object, the frame loop, the game clock, routines and timed
// calls, deferred destruction and scene loading. One engine is current at a time; tests make
// their own and step it with a fixed frame time.
//
// One frame (step):
//   1. the clock advances by the frame time (at most 1/3 s)
//   2. start() of components that have not started yet
//   3. as many physics steps as the clock allows (0.02 s each): fixedUpdate(), then the physics
//   4. update()
//   5. due timed calls, then due routines
//   6. lateUpdate()
//   7. the frame-end hooks (drawing)
//   8. destruction of what was destroyed during the frame (onDisable, onDestroy)
//   9. a scene load asked for during the frame

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Routine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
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
    /// Creates a template's objects; nullptr (error logged) when it cannot be loaded.
    GameObject* instantiateTemplate(const std::string& name, Transform* parent);
    std::shared_ptr<const SceneDescription> templateDescription(const std::string& name, std::string& error);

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

    // --- hooks for the other engine pieces ---
    /// Runs after every fixedUpdate pass of a physics step (the physics).
    void addPhysicsHook(std::function<void()> fn) { physicsHooks_.push_back(std::move(fn)); }
    /// Runs at the start of every frame, before anything else (input).
    void addFrameStartHook(std::function<void()> fn) { frameStartHooks_.push_back(std::move(fn)); }
    /// Runs after lateUpdate (drawing).
    void addFrameEndHook(std::function<void()> fn) { frameEndHooks_.push_back(std::move(fn)); }
    /// Runs after a scene has been loaded, with its name.
    void addSceneLoadedHook(std::function<void(const std::string&)> fn) { sceneLoadedHooks_.push_back(std::move(fn)); }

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
    void tick(unsigned hook);
    void runScheduled();
    void flushDestroyed();
    void destroyNow(GameObject* object);
    void performSceneLoad();
    void deleteMarked();
    void compactTasks();
    void resumeTask(RoutineTask* t);

    EngineConfig config_;
    Engine* previous_ = nullptr;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::uint64_t nextSerial_ = 1;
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

    std::vector<std::function<void()>> physicsHooks_, frameStartHooks_, frameEndHooks_;
    std::vector<std::function<void(const std::string&)>> sceneLoadedHooks_;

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

template <class F>
void Engine::safeCall(Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(c.className() + "." + hook + " on '" + c.gameObject().name + "' failed: " + e.what());
    }
}

} // namespace tov
