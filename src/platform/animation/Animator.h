#pragma once
// Animation controllers: named states, each playing a timed clip that moves, turns, scales or
// shows/hides parts of the animated object; bool parameters; transitions on parameter values or
// at the end of a clip; state behaviours told when their state is entered and left.
//
// A controller is the file assets/animations/<name>.json:
//   { "parameters": {"doorShouldOpen": false},
//     "entry": "Closed",
//     "states": [
//       {"name": "Closed", "transitions": [{"to": "Opening", "when": {"doorShouldOpen": true}}]},
//       {"name": "Opening", "clip": {"length": 1.0, "tracks": [
//            {"path": "Hinge", "property": "localEulerAngles", "keys": [[0, 0, 0, 0], [1, 0, 90, 0]]}]},
//        "behaviours": ["SomeBehaviour"],
//        "transitions": [{"to": "Open", "exitTime": 1.0}]},
//       ...] }
// Track properties: "localPosition", "localEulerAngles", "localScale" (keys [t, x, y, z], linear)
// and "active" (keys [t, 0 or 1], stepped). "path" is a child path from the animated object ("" =
// the object itself). A clip may instead name a file: "clip": "walk" is assets/animations/clips/walk.json.
// Transitions are checked in order every frame; "exitTime" is in clip lengths (1.0 = the end).

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class Animator;
class GameObject;

struct AnimationTrack {
    enum class Property { LocalPosition, LocalEulerAngles, LocalScale, Active };
    std::string path;
    Property property = Property::LocalPosition;
    std::vector<std::pair<float, Vec3>> keys;  // time, value (Active uses x)
    Vec3 sample(float time) const;
};

struct AnimationEvent {
    float time = 0.f;
    std::string method;  // a registered operation of a component on the animated object
};

struct AnimationClip {
    std::string name;
    float length = 0.f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

struct AnimatorTransition {
    std::string to;
    std::vector<std::pair<std::string, bool>> conditions;  // all must hold
    float exitTime = -1.f;                                 // >= 0: only once the clip has run this far
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be empty: the state just waits
    float speed = 1.f;
    std::vector<std::string> behaviours;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorController {
    std::string name;
    std::map<std::string, bool> parameters;  // with their starting values
    std::vector<AnimatorState> states;
    std::string entry;
    const AnimatorState* find(const std::string& state) const;
};

class AnimatorControllers {
public:
    /// The controller assets/animations/<name>.json, loaded once; nullptr with `error` when bad.
    static std::shared_ptr<const AnimatorController> get(const std::string& name, std::string& error);
    /// Reads a controller from text (tests); nullptr with `error` naming the problem.
    static std::shared_ptr<const AnimatorController> parse(const std::string& text, const std::string& label,
                                                           std::string& error);
    static void clear();
};

/// A controller field in scene files: the controller's name (or null for none).
struct AnimatorControllerRef {
    std::string name;
    std::shared_ptr<const AnimatorController> controller;
    explicit operator bool() const { return static_cast<bool>(controller); }
    friend bool operator==(const AnimatorControllerRef& a, const AnimatorControllerRef& b) { return a.controller == b.controller; }
};
template <> struct FieldCodec<AnimatorControllerRef> {
    static constexpr const char* typeName = "animation controller (name)";
    static std::string read(const Value& v, FieldContext&, AnimatorControllerRef& out);
    static Value write(const AnimatorControllerRef& r) { return r.name.empty() ? Value() : Value::string(r.name); }
};

/// Told when the animator enters or leaves a state that lists it (by its registered name).
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void onStateEnter(Animator&) {}
    virtual void onStateExit(Animator&) {}
};

class StateBehaviours {
public:
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
    static void add(const std::string& name, Factory factory);
    static std::unique_ptr<StateMachineBehaviour> create(const std::string& name);
    static bool exists(const std::string& name);
};

#define TOV_STATE_BEHAVIOUR(Class)                                                                     \
    [[maybe_unused]] static const bool TOV_CAT(tovBehaviour_, __LINE__) = [] {                          \
        ::tov::StateBehaviours::add(#Class, [] { return std::unique_ptr<::tov::StateMachineBehaviour>(new Class()); }); \
        return true;                                                                                     \
    }()

class Animator : public Component {
public:
    AnimatorControllerRef controller;  // the controller it starts with (scene data)
    float speed = 1.f;

    /// The controller in use (null: the animator does nothing).
    const AnimatorControllerRef& runtimeAnimatorController() const { return controller_; }
    /// Takes another controller: starts at its entry state with its parameter defaults.
    void setController(const AnimatorControllerRef& controller);
    void setBool(const std::string& parameter, bool value);
    bool getBool(const std::string& parameter) const;
    /// Name of the state playing now ("" without a controller).
    const std::string& currentStateName() const;
    /// How far the current state's clip has run, in clip lengths (grows past 1 for loops).
    float normalizedTime() const;
    /// Jumps to `state` (leaving the current one as a transition would).
    void play(const std::string& state);

    void awake() override;
    void update() override;
    void onDestroy() override;

    static void describe(ComponentDescription<Animator>& d);

private:
    friend struct AnimatorAccess;
    void enterState(const AnimatorState* state);
    void leaveState();
    void applyClip(float previousTime);

    AnimatorControllerRef controller_;
    std::map<std::string, bool> parameters_;
    const AnimatorState* state_ = nullptr;
    float stateTime_ = 0.f;
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours_;
    std::string emptyName_;
};

} // namespace tov
