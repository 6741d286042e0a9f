/*
 * Runs a state machine whose states play keyframed clips on the animated object and its children.
 * Each update advances the state's time, writes the clip's sampled values to the target
 * transforms, fires the events just crossed and then takes at most one transition. A new state is
 * started by enterState, after leaveState has told the old one's behaviours. The current state is
 * a raw pointer into the controller, so the animator's reference to that controller must outlive
 * its use.
 */
#include "platform/animation/Animator.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

#include <algorithm>

namespace tov {

// Holds the first and last values outside the key range and blends linearly between neighbours
// inside it. Keys must be in ascending time order. With keys 0 at time 0 and 90 at time 1, time
// 0.25 gives u = 0.25 and the value 22.5.
Vec3 AnimationTrack::sample(float t) const {
    if (keys.empty()) return Vec3(0.f);
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].first) {
            const auto& [t0, v0] = keys[i - 1];
            const auto& [t1, v1] = keys[i];
            if (property == Property::Active) return v0;  // stepped
            float u = t1 > t0 ? (t - t0) / (t1 - t0) : 1.f;
            return v0 + (v1 - v0) * u;
        }
    }
    return keys.back().second;
}

const AnimatorState* AnimatorController::find(const std::string& state) const {
    for (auto& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

// ----------------------------------------------------------------------------------- behaviours

namespace {
// A function-local static is built on first use, so behaviours registered by static initialisers
// in other source files find the map ready whatever the initialisation order.
std::map<std::string, StateBehaviours::Factory>& behaviourRegistry() {
    static std::map<std::string, StateBehaviours::Factory> r;
    return r;
}
} // namespace

void StateBehaviours::add(const std::string& name, Factory factory) { behaviourRegistry()[name] = std::move(factory); }

std::unique_ptr<StateMachineBehaviour> StateBehaviours::create(const std::string& name) {
    auto it = behaviourRegistry().find(name);
    return it == behaviourRegistry().end() ? nullptr : it->second();
}

bool StateBehaviours::exists(const std::string& name) { return behaviourRegistry().count(name) != 0; }

// An empty string means success. On an error the target is left as it was, since it is assigned
// only after the controller has loaded.
std::string FieldCodec<AnimatorControllerRef>::read(const Value& v, FieldContext&, AnimatorControllerRef& out) {
    if (v.isNull()) {
        out = {};
        return {};
    }
    if (!v.isString()) return std::string("expected the name of an animation controller, got ") + v.typeName();
    std::string error;
    auto c = AnimatorControllers::get(v.asString(), error);
    if (!c) return error;
    out.name = v.asString();
    out.controller = c;
    return {};
}

// ----------------------------------------------------------------------------------- animator

void Animator::awake() {
    if (controller) setController(controller);
}

// The old state is left while its controller is still held, because the state pointer leads into
// that controller and exit behaviours may still read its parameters. The parameters are then a
// private copy of the defaults, so animators sharing a controller do not affect one another.
void Animator::setController(const AnimatorControllerRef& c) {
    if (state_) leaveState();
    controller_ = c;
    parameters_.clear();
    state_ = nullptr;
    if (!controller_) return;
    parameters_ = controller_.controller->parameters;
    enterState(controller_.controller->find(controller_.controller->entry));
}

void Animator::setBool(const std::string& parameter, bool value) {
    if (controller_ && !controller_.controller->parameters.count(parameter)) {
        Log::warning("Animator on '" + gameObject().name + "': parameter '" + parameter + "' does not exist");
        return;
    }
    parameters_[parameter] = value;
}

bool Animator::getBool(const std::string& parameter) const {
    auto it = parameters_.find(parameter);
    return it != parameters_.end() && it->second;
}

const std::string& Animator::currentStateName() const { return state_ ? state_->name : emptyName_; }

// Without a clip of positive length this is 0 until some time has passed and 1 afterwards, so an
// exit time of 1 still lets a waiting state move on. A 2 second clip after 3 seconds gives 1.5.
float Animator::normalizedTime() const {
    if (!state_ || !state_->clip || state_->clip->length <= 0.f) return stateTime_ > 0.f ? 1.f : 0.f;
    return stateTime_ / state_->clip->length;
}

void Animator::play(const std::string& stateName) {
    if (!controller_) return;
    const AnimatorState* s = controller_.controller->find(stateName);
    if (!s) {
        Log::warning("Animator on '" + gameObject().name + "': there is no state '" + stateName + "'");
        return;
    }
    // Playing the state that is already current restarts it, with its exit and enter calls.
    leaveState();
    enterState(s);
}

void Animator::enterState(const AnimatorState* s) {
    state_ = s;
    stateTime_ = 0.f;
    behaviours_.clear();
    if (!s) return;
    for (auto& b : s->behaviours)
        if (auto beh = StateBehaviours::create(b)) behaviours_.push_back(std::move(beh));
    // Poses the object at time 0 before the behaviours are told. The previous time of -1 lies
    // before the clip, so that events placed at time 0 are crossed and fire.
    applyClip(-1.f);
    for (auto& b : behaviours_) b->onStateEnter(*this);
}

void Animator::leaveState() {
    if (!state_) return;
    // Moved out first: a behaviour may switch the controller or destroy this animator.
    auto leaving = std::move(behaviours_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    behaviours_.clear();
    for (auto& b : leaving) b->onStateExit(*this);
}

void Animator::applyClip(float previousTime) {
    if (!state_ || !state_->clip) return;
    const AnimationClip& clip = *state_->clip;
    float t = stateTime_;
    // For a clip of length 2 at state time 5, looping samples at 1, while a clip that does not
    // loop holds its end at 2.
    if (clip.loop && clip.length > 0.f) t = std::fmod(t, clip.length);
    else t = std::min(t, clip.length);
    for (const AnimationTrack& track : clip.tracks) {
        Transform* target = track.path.empty() ? &transform() : transform().find(track.path);
        if (!target) continue;
        Vec3 v = track.sample(t);
        switch (track.property) {
        case AnimationTrack::Property::LocalPosition: target->setLocalPosition(v); break;
        case AnimationTrack::Property::LocalEulerAngles: target->setLocalEulerAngles(v); break;
        case AnimationTrack::Property::LocalScale: target->setLocalScale(v); break;
        case AnimationTrack::Property::Active: target->gameObject().setActive(v.x > 0.5f); break;
        }
    }
    // Events whose time was crossed since the last frame (each loop round fires them again).
    if (!clip.events.empty() && clip.length > 0.f) {
        // The window excludes the previous time and includes the new one, so an event lying on a
        // frame boundary fires in just one of the two frames. For a looping clip of length 2 with
        // an event at 0.5, a step from 1.9 to 2.6 tries 0.5 and then 2.5, and the second one
        // fires.
        float from = previousTime, to = stateTime_;
        for (const AnimationEvent& e : clip.events) {
            bool fire = false;
            if (clip.loop) {
                float base = std::floor(std::max(from, 0.f) / clip.length) * clip.length;
                for (float cycle = base; cycle <= to; cycle += clip.length) {
                    float at = cycle + e.time;
                    if (at > from && at <= to) fire = true;
                }
            } else {
                fire = e.time > from && e.time <= to;
            }
            if (!fire) continue;
            bool handled = false;
            // Each other component that accepts the method receives the call; a single taker is
            // enough to suppress the warning.
            for (auto& c : gameObject().components())
                if (c.get() != this && callMethod(*c, e.method)) handled = true;
            if (!handled)
                Log::warning("Animation event '" + e.method + "' on '" + gameObject().name + "' has no receiver");
        }
    }
}

void Animator::update() {
    if (!state_ || !controller_) return;
    float previous = stateTime_;
    stateTime_ += Time::deltaTime() * speed * state_->speed;
    applyClip(previous);
    // The first transition whose conditions hold wins; one transition per frame.
    for (const AnimatorTransition& tr : state_->transitions) {
        // A transition without conditions or exit time passes at once, on the first update of its
        // state.
        bool ok = true;
        for (auto& [param, value] : tr.conditions)
            if (getBool(param) != value) ok = false;
        if (ok && tr.exitTime >= 0.f && normalizedTime() < tr.exitTime) ok = false;
        if (!ok) continue;
        const AnimatorState* next = controller_.controller->find(tr.to);
        leaveState();
        // An exit behaviour may have destroyed this animator, in which case no further state is
        // entered.
        if (!isAlive()) return;
        enterState(next);
        break;
    }
}

// Destruction drops the behaviours without calling onStateExit on them.
void Animator::onDestroy() { behaviours_.clear(); }

TOV_COMPONENT(Animator, "plays an animation controller: states, clips, bool parameters");
void Animator::describe(ComponentDescription<Animator>& d) {
    d.field("controller", &Animator::controller, "name of the controller file under assets/animations")
        .field("speed", &Animator::speed, "playback speed, 1 = as authored");
}

} // namespace tov
