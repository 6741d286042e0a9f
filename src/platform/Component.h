#pragma once
// Behaviour attached to a scene object. The engine calls, in this order over a component's life:
//   awake()        once, when it is created on an active object (or when the object first becomes active)
//   onEnable()     each time it becomes enabled and active
//   start()        once, before its first frame, when enabled and active
//   fixedUpdate()  every physics step (0.02 s of game time)
//   update()       every frame
//   lateUpdate()   every frame, after every update and the routines
//   onDisable()    each time it stops being enabled and active
//   onDestroy()    once, at the end of the frame in which it (or its object) was destroyed
// Only components that override update / fixedUpdate / lateUpdate are ticked for them.

#include "platform/Object.h"
#include "platform/Routine.h"

#include <functional>
#include <string>
#include <string_view>

namespace tov {

class Collider;
class GameObject;
class Transform;
struct ComponentInfo;
template <class C> class ComponentDescription;  // platform/Registry.h: what a class lists in describe()

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lifecycle hooks (see the top of this file).
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    /// A collider entered a trigger volume on this object (or this object's collider entered one).
    virtual void onTriggerEnter(Collider& other) {}
    /// A collider that was inside a trigger volume on this object (or this object's collider that
    /// was inside one) has left it. Not called when either collider is destroyed or deactivated.
    virtual void onTriggerExit(Collider& other) {}

    /// Runs `routine` at once up to its first wait; it then resumes on the game clock. It ends when
    /// this component is destroyed or its object deactivated.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    /// Calls the registered operation `method` of this component once after `delaySeconds` of game
    /// time. Logs an error when the class has no such operation.
    void invoke(std::string_view method, float delaySeconds);
    /// Calls `fn` once after `delaySeconds`; `label` lets cancelInvoke / isInvoking find it.
    void invoke(std::function<void()> fn, float delaySeconds, std::string label = {});
    /// Calls `method` after `delaySeconds`, then every `repeatSeconds`.
    void invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    void cancelInvoke();
    void cancelInvoke(std::string_view label);
    bool isInvoking(std::string_view label) const;
    bool isInvoking() const;

    /// The registry entry of this component's class, or nullptr for unregistered classes.
    const ComponentInfo* info() const { return info_; }
    /// The class name as registered (or "Component" when unregistered).
    std::string className() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class SceneBuilder;

    GameObject* owner_ = nullptr;
    const ComponentInfo* info_ = nullptr;
    unsigned hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable is owed
    bool startQueued_ = false;
    bool dying_ = false;         // being deleted by the engine right now
    bool destroyRequested_ = false;
};

/// Bit flags for the per-frame hooks a class overrides.
enum ComponentHook : unsigned { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4 };

/// Which ticking hooks `T` overrides (decided at compile time from the member pointer types).
template <class T>
constexpr unsigned componentHooksOf() {
    unsigned h = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) h |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
    return h;
}

} // namespace tov
