/*
 * Passes a component's requests for enabling, routines and timed calls to the engine of its
 * object, with the component itself as the key by which the engine later stops or cancels them.
 * These calls go through owner_, so the component must already be attached to an object.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Registry.h"

namespace tov {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    // The flag changes before the engine is told, because activation reads enabled_ to decide
    // whether onEnable() runs.
    enabled_ = on;
    owner_->engine().setComponentEnabled(*this, on);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

std::string Component::className() const { return info_ ? info_->name : std::string("Component"); }

RoutineId Component::startRoutine(Routine routine) { return owner_->engine().startRoutine(*this, std::move(routine)); }

void Component::stopRoutine(RoutineId id) { owner_->engine().stopRoutine(id); }

void Component::stopAllRoutines() { owner_->engine().stopRoutinesOf(*this); }

void Component::invoke(std::string_view method, float delaySeconds) {
    invokeRepeating(method, delaySeconds, 0.f);
}

void Component::invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
    const MethodInfo* m = info_ ? info_->findMethod(method) : nullptr;
    // An unknown name or an operation that takes arguments is refused now, not when the call falls
    // due.
    if (!m || m->arity() != 0) {
        Log::error("Trying to Invoke method: " + className() + "." + std::string(method) + " couldn't be called.");
        return;
    }
    std::string name(method);
    // The method name doubles as the label, so cancelInvoke and isInvoking find the call by it.
    // The lambda holds a bare this; the engine checks the owner's life token before running it.
    owner_->engine().scheduleCall(*this, name, delaySeconds, repeatSeconds,
                                  [this, m] { m->call(*this, {}, sceneFieldContext(), nullptr); });
}

void Component::invoke(std::function<void()> fn, float delaySeconds, std::string label) {
    owner_->engine().scheduleCall(*this, std::move(label), delaySeconds, 0.f, std::move(fn));
}

void Component::cancelInvoke() { owner_->engine().cancelCalls(*this, std::nullopt); }
void Component::cancelInvoke(std::string_view label) { owner_->engine().cancelCalls(*this, label); }
bool Component::isInvoking(std::string_view label) const { return owner_->engine().hasCalls(*this, label); }
bool Component::isInvoking() const { return owner_->engine().hasCalls(*this, std::nullopt); }

} // namespace tov
