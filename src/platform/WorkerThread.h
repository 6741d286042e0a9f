#pragma once
// A thread for work that may call into SDL (decoding sounds, reading files through it). SDL keeps
// some things per thread (the text of its last error) and frees them when a thread it started
// ends; for any other thread they are never freed. So threads that reach SDL are started here.

#include <functional>

struct SDL_Thread;

namespace tov {

class WorkerThread {
public:
    WorkerThread() = default;
    /// Starts `work` at once on a new thread.
    explicit WorkerThread(std::function<void()> work);
    /// Waits for the thread if it was neither joined nor detached.
    ~WorkerThread();
    WorkerThread(WorkerThread&& other) noexcept;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    bool joinable() const { return thread_ != nullptr; }
    /// Waits until the work is done.
    void join();
    /// Lets the thread run on by itself.
    void detach();

private:
    SDL_Thread* thread_ = nullptr;
};

} // namespace tov
