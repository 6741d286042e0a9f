#pragma once
// Routines: functions that wait on the game clock and resume later, written as C++ coroutines.
//
//   Routine Door::openSlowly() {
//       co_await waitSeconds(1.2f);   // resumes at the first frame at least 1.2 s later
//       co_await nextFrame();         // resumes next frame
//       co_await otherRoutine();      // runs another routine to its end
//   }
//   startRoutine(openSlowly());
//
// A routine belongs to the component that started it and ends with it. Routines resume after
// every component's update() and before lateUpdate().

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace tov {

using RoutineId = std::uint64_t;
struct RoutineTask;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    /// Awaiting a routine from another routine runs it to its end, then goes on.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    Handle handle_;
};

struct Routine::Awaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.handle_ || child.handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() {
        if (child.handle_ && child.handle_.promise().error) std::rethrow_exception(child.handle_.promise().error);
    }
};

inline Routine::Awaiter Routine::operator co_await() && { return Awaiter{std::move(*this)}; }

/// What a suspended routine waits for.
enum class RoutineWait { None, NextFrame, Seconds, Until };

struct RoutineTask {
    RoutineId id = 0;
    class Component* owner = nullptr;        // the component that started it
    std::shared_ptr<struct LifeToken> ownerToken;
    Routine::Handle top;
    Routine::Handle current;                  // innermost routine to resume
    RoutineWait wait = RoutineWait::None;
    std::int64_t resumeAtNs = 0;              // game time, for Seconds
    std::uint64_t suspendedFrame = 0;         // a wait always lasts into a later frame
    std::function<bool()> until;
    bool finished = false;
    bool cancelled = false;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

/// Resume at the first frame whose game time is at least `seconds` later (never the same frame).
inline WaitSeconds waitSeconds(float seconds) { return {seconds}; }
/// Resume at the next frame.
inline WaitNextFrame nextFrame() { return {}; }
/// Resume at the first frame (checked after the updates) at which `condition` holds.
inline WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

} // namespace tov
