/*
 * Plays the Android side on the main thread through two queues, one of tasks and one of toasts.
 * Work handed over is stamped with a due time from nowNs_, and runUiTasks later runs what is due
 * with onUiThread_ raised, the only time showToast accepts a text. advance then counts the front
 * toast down.
 */
#include "platform/ar/Android.h"

#include "platform/Input.h"
#include "platform/Log.h"

#include <algorithm>

namespace tov::ar {

void SimulatedAndroid::runOnUiThread(std::function<void()> task) {
    tasks_.push_back({nowNs_ + static_cast<std::int64_t>(kUiThreadDelay * 1e9), std::move(task)});
}

void SimulatedAndroid::runUiTasks(std::int64_t nowNs) {
    nowNs_ = nowNs;
    // Due tasks leave tasks_ before any of them runs, because a task may hand over more work and
    // grow that vector. Such work waits for a later turn.
    std::vector<Task> due;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it->dueNs <= nowNs) {
            due.push_back(std::move(*it));
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    onUiThread_ = true;
    for (Task& t : due) {
        try {
            t.fn();
        } catch (const std::exception& e) {
            Log::error(std::string("task on the Android interface thread failed: ") + e.what());
        }
    }
    onUiThread_ = false;
}

void SimulatedAndroid::showToast(AndroidActivity& activity, const std::string& text, ToastLength length) {
    if (!onUiThread_) {
        Log::error("a toast can only be shown on the interface thread; hand it over with runOnUiThread: \"" + text + "\"");
        return;
    }
    const bool first = toasts_.empty();
    toasts_.push_back({text, length == ToastLength::Long ? kLongToast : kShortToast, first});
}

std::vector<ActiveToast> SimulatedAndroid::activeToasts() const { return toasts_; }

void SimulatedAndroid::advance(float dt) {
    // Time left over passes to the next toast: with two short ones and dt 2.5, the first uses 2
    // and goes, the second keeps 1.5.
    while (!toasts_.empty() && dt > 0.f) {
        ActiveToast& front = toasts_.front();
        front.showing = true;
        const float used = std::min(dt, front.remaining);
        front.remaining -= used;
        dt -= used;
        if (front.remaining <= 0.f) toasts_.erase(toasts_.begin());
    }
    if (!toasts_.empty()) toasts_.front().showing = true;
}

bool SimulatedAndroid::backKeyDown() const { return Input::getKey(Key::Escape); }

} // namespace tov::ar
