/*
 * Runs a std::function on an SDL thread. SDL passes only a raw pointer, so the callable travels on
 * the heap, and the handle is given up exactly once, by join, detach or move.
 */
#include "platform/WorkerThread.h"

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <utility>

namespace tov {

namespace {
int run(void* data) {
    // Takes ownership, so the callable is freed when the thread's work returns.
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
    (*work)();
    return 0;
}
} // namespace

WorkerThread::WorkerThread(std::function<void()> work) {
    auto* held = new std::function<void()>(std::move(work));
    thread_ = SDL_CreateThread(&run, "tovalinn worker", held);
    // run() never started, so the callable is still owned here.
    if (!thread_) {
        delete held;
        throw std::runtime_error(std::string("no thread could be started: ") + SDL_GetError());
    }
}

WorkerThread::~WorkerThread() { join(); }

WorkerThread::WorkerThread(WorkerThread&& other) noexcept : thread_(std::exchange(other.thread_, nullptr)) {}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        // Waits for the old thread before its handle is overwritten.
        join();
        thread_ = std::exchange(other.thread_, nullptr);
    }
    return *this;
}

void WorkerThread::join() {
    if (thread_) SDL_WaitThread(std::exchange(thread_, nullptr), nullptr);
}

void WorkerThread::detach() {
    if (thread_) SDL_DetachThread(std::exchange(thread_, nullptr));
}

} // namespace tov
