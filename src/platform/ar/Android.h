#pragma once
// The Android bits the game reaches: the current activity, work handed to its interface thread,
// short toast messages, the back key and the screen-sleep setting.
//
// Simulated: the "interface thread" is a queue that the main thread runs at the start of a frame,
// once a task has waited kUiThreadDelay seconds of game time, so code that hands work over sees it
// happen later, as with a real second thread. Toasts can only be shown from there; they show one
// after another (short 2 s, long 3.5 s) and the interface draws activeToasts().

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tov::ar {

enum class ToastLength { Short = 0, Long = 1 };

struct ActiveToast {
    std::string text;
    float remaining = 0.f;  // seconds left on screen (for those waiting: their whole duration)
    bool showing = false;   // the first one shows, the others wait
};

class AndroidActivity {
public:
    virtual ~AndroidActivity() = default;
    /// Runs `task` on the activity's interface thread, later.
    virtual void runOnUiThread(std::function<void()> task) = 0;
};

class AndroidPlatform {
public:
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    virtual ~AndroidPlatform() = default;
    /// The activity in front; nullptr when there is none.
    virtual AndroidActivity* currentActivity() = 0;
    /// True while running on the interface thread.
    virtual bool onUiThread() const = 0;
    /// Makes a toast with the activity, the text and the duration and shows it. Only on the
    /// interface thread (elsewhere: an error is logged and nothing shows).
    virtual void showToast(AndroidActivity& activity, const std::string& text, ToastLength length) = 0;
    virtual std::vector<ActiveToast> activeToasts() const = 0;
    /// True while the back key is held (Escape on the desktop).
    virtual bool backKeyDown() const = 0;
    /// Seconds of inactivity before the screen sleeps, kNeverSleep or kSystemSetting.
    virtual void setSleepTimeout(int seconds) = 0;
    virtual int sleepTimeout() const = 0;
};

class SimulatedAndroid : public AndroidPlatform, private AndroidActivity {
public:
    static constexpr float kUiThreadDelay = 0.05f;
    static constexpr float kShortToast = 2.f;
    static constexpr float kLongToast = 3.5f;

    explicit SimulatedAndroid(bool hasActivity = true) : hasActivity_(hasActivity) {}

    AndroidActivity* currentActivity() override { return hasActivity_ ? this : nullptr; }
    void setHasActivity(bool on) { hasActivity_ = on; }
    bool onUiThread() const override { return onUiThread_; }
    void showToast(AndroidActivity& activity, const std::string& text, ToastLength length) override;
    std::vector<ActiveToast> activeToasts() const override;
    bool backKeyDown() const override;
    void setSleepTimeout(int seconds) override { sleepTimeout_ = seconds; }
    int sleepTimeout() const override { return sleepTimeout_; }

    /// The interface thread's turn (frame start): runs the tasks that have waited long enough.
    void runUiTasks(std::int64_t nowNs);
    /// Counts the showing toast down.
    void advance(float dt);
    /// The game time tasks are stamped with when handed over.
    void setClock(std::int64_t nowNs) { nowNs_ = nowNs; }
    int pendingTasks() const { return static_cast<int>(tasks_.size()); }

private:
    void runOnUiThread(std::function<void()> task) override;

    struct Task {
        std::int64_t dueNs;
        std::function<void()> fn;
    };
    bool hasActivity_;
    bool onUiThread_ = false;
    std::int64_t nowNs_ = 0;
    std::vector<Task> tasks_;
    std::vector<ActiveToast> toasts_;
    int sleepTimeout_ = kSystemSetting;
};

} // namespace tov::ar
