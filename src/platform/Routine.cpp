/*
 * Passes control between nested coroutines and records in their shared RoutineTask what the
 * innermost one waits for. Awaiting a child starts it at once, and its end resumes the parent
 * directly. Only a routine without a continuation marks the task finished.
 */
#include "platform/Routine.h"

#include "platform/Engine.h"

#include <cmath>

namespace tov {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // The cast back to Handle is valid because Awaiter::await_suspend stores a Routine::Handle
        // here.
        if (p.task) p.task->current = Handle::from_address(p.continuation.address());
        return p.continuation;
    }
    if (p.task) p.task->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    auto& cp = child.handle_.promise();
    // A new child has no task until now; its own waits need one to be recorded.
    cp.task = parent.promise().task;
    cp.continuation = parent;
    if (cp.task) cp.task->current = child.handle_;
    return child.handle_;
}

namespace {
void suspendOn(Routine::Handle h, RoutineWait wait) {
    RoutineTask* t = h.promise().task;
    if (!t) return;
    t->current = h;
    t->wait = wait;
    t->suspendedFrame = Engine::instance().frameCount();
}
} // namespace

void WaitSeconds::await_suspend(Routine::Handle h) noexcept {
    suspendOn(h, RoutineWait::Seconds);
    if (RoutineTask* t = h.promise().task) {
        Engine& e = Engine::instance();
        // Rounding to whole microseconds drops float noise: 1.2f gives 1200000 µs, so 1200000000
        // ns.
        t->resumeAtNs = e.timeNs() + static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * 1e6)) * 1000;
    }
}

void WaitNextFrame::await_suspend(Routine::Handle h) noexcept { suspendOn(h, RoutineWait::NextFrame); }

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    suspendOn(h, RoutineWait::Until);
    if (RoutineTask* t = h.promise().task) t->until = condition;
}

} // namespace tov

