// Routines and timed calls on the deterministic clock: exact resume times, and they end with
// their owner.

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// Runs coroutines and delayed calls on a component and checks when they resume, with the game
// clock moved by hand through step, advance and run. Waiter's routines and operations note what
// happened and at which game time, and the tests compare that list with the expected one. Each
// test makes its own Engine first, because mark() reads the time from Engine::instance().
class Waiter : public Component {
public:
    std::vector<std::pair<std::string, std::int64_t>> events;  // what happened at which game time (ns)
    int ticks = 0;
    bool flag = false;

    // Times are kept as whole nanoseconds, so tests can compare them with == and need no
    // tolerance.
    void mark(const std::string& what) { events.emplace_back(what, Engine::instance().timeNs()); }
    void tick() {
        ++ticks;
        mark("tick");
    }

    Routine inner() {
        mark("inner begins");
        co_await waitSeconds(0.05f);
        mark("inner ends");
    }
    // Goes through each kind of wait in turn, including a nested routine that has to finish before
    // this one goes on. It stays at the last wait until a test sets flag. The condition captures
    // this, so the Waiter has to exist while it is being polled.
    Routine sequence() {
        mark("begin");
        co_await waitSeconds(0.1f);
        mark("after 0.1 s");
        co_await nextFrame();
        mark("next frame");
        co_await inner();
        mark("after inner");
        co_await waitUntil([this] { return flag; });
        mark("flag seen");
    }
    Routine failing() {
        // Waiting first moves the throw out of startRoutine and into a later frame.
        co_await nextFrame();
        throw std::runtime_error("routine broke");
    }

    static void describe(ComponentDescription<Waiter>& d);
};

TOV_COMPONENT(Waiter, "test: waits on the clock");
void Waiter::describe(ComponentDescription<Waiter>& d) {
    // Registering tick is what lets invoke find it by name.
    d.method("tick", &Waiter::tick);
}

// Widens before multiplying: as a 32-bit int the product would overflow from 2148 ms on.
constexpr std::int64_t ms(int v) { return std::int64_t(v) * 1'000'000; }

TEST(Routines, ResumeAtExactGameTimes) {
    Engine engine;
    auto* w = GameObject::create("W")->addComponent<Waiter>();
    engine.step(0.02f);  // t = 20 ms
    w->startRoutine(w->sequence());
    // Twelve steps take the clock from 20 to 260 ms. The routine reaches its last wait at 200 ms
    // and finds flag still false until the step to 280 ms.
    for (int i = 0; i < 12; ++i) engine.step(0.02f);
    w->flag = true;  // seen by the wait after the next frame's updates
    engine.step(0.02f);
    std::vector<std::pair<std::string, std::int64_t>> expected = {
        {"begin", ms(20)},          // runs at once up to its first wait
        {"after 0.1 s", ms(120)},   // the first frame at least 0.1 s later
        {"next frame", ms(140)},
        {"inner begins", ms(140)},
        {"inner ends", ms(200)},    // 140 + 50 = 190 is between frames: the next one is at 200
        {"after inner", ms(200)},
        {"flag seen", ms(280)},
    };
    EXPECT_EQ(w->events, expected);
}

TEST(Routines, ZeroWaitStillLastsIntoTheNextFrame) {
    Engine engine;
    auto* w = GameObject::create("W")->addComponent<Waiter>();
    // The Waiter is passed as a parameter, not captured. Parameters are copied into the
    // coroutine's frame, while captures stay in the lambda object, which is gone by the time the
    // routine resumes.
    w->startRoutine([](Waiter* self) -> Routine {
        co_await waitSeconds(0.f);
        self->mark("resumed");
    }(w));
    EXPECT_TRUE(w->events.empty());
    engine.step(0.02f);
    EXPECT_EQ(w->events.size(), 1u);
}

TEST(Routines, TimedCallsByNameAndFunctionFireOnTime) {
    Engine engine;
    auto* w = GameObject::create("W")->addComponent<Waiter>();
    w->invoke("tick", 2.f);
    // Scheduled second but due first, so the order of events shows that calls fire by due time.
    w->invoke([w] { w->mark("lambda"); }, 0.5f, "lambda");
    EXPECT_TRUE(w->isInvoking("tick"));
    engine.advance(3.f, 0.1f);
    ASSERT_EQ(w->events.size(), 2u);
    EXPECT_EQ(w->events[0], std::make_pair(std::string("lambda"), ms(500)));
    EXPECT_EQ(w->events[1], std::make_pair(std::string("tick"), ms(2000)));
    EXPECT_FALSE(w->isInvoking());

    w->invokeRepeating("tick", 0.1f, 0.25f);  // at 3.1, 3.35, 3.6, 3.85
    engine.advance(1.f, 0.05f);
    // One tick from the first call plus four repeats; the next would come at 4.1 s, after this
    // advance ends at 4 s.
    EXPECT_EQ(w->ticks, 5);
    w->cancelInvoke("tick");
    engine.advance(1.f, 0.05f);
    EXPECT_EQ(w->ticks, 5);
}

TEST(Routines, UnknownOperationByNameIsLogged) {
    Engine engine;
    auto* w = GameObject::create("W")->addComponent<Waiter>();
    LogCapture log;
    // The switch is global, so it is turned back on straight after the call that is expected to
    // log an error.
    Log::setStderrEnabled(false);
    w->invoke("noSuchThing", 1.f);
    Log::setStderrEnabled(true);
    // The clock hasn't moved, so the name is checked when invoke is called and not a second later.
    EXPECT_TRUE(log.has(LogLevel::Error, "Trying to Invoke method: Waiter.noSuchThing couldn't be called."));
    EXPECT_FALSE(w->isInvoking());
}

TEST(Routines, EndWithTheirOwner) {
    Engine engine;
    GameObject* go = GameObject::create("W");
    auto* w = go->addComponent<Waiter>();
    bool resumed = false, called = false;
    w->startRoutine([](bool* r) -> Routine {
        co_await waitSeconds(1.f);
        *r = true;
    }(&resumed));
    w->invoke([&called] { called = true; }, 1.f);
    // Stops well before the 1 s mark, so both the routine and the timed call are still pending
    // when their owner is destroyed.
    engine.step(0.1f);
    destroy(go);
    engine.advance(2.f, 0.1f);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(called);
}

TEST(Routines, StopWhenTheirObjectIsDeactivated) {
    Engine engine;
    GameObject* go = GameObject::create("W");
    auto* w = go->addComponent<Waiter>();
    w->startRoutine(w->sequence());
    engine.step(0.02f);
    // Switching off and on again must end the routine, not pause it: the following second is far
    // longer than its 0.1 s wait.
    go->setActive(false);
    go->setActive(true);
    engine.advance(1.f, 0.02f);
    EXPECT_EQ(w->events.size(), 1u);  // only "begin"
    // A routine can't start on an inactive object.
    go->setActive(false);
    LogCapture log;
    Log::setStderrEnabled(false);
    // An id of 0 means that no routine was started.
    EXPECT_EQ(w->startRoutine(w->sequence()), 0u);
    Log::setStderrEnabled(true);
    EXPECT_TRUE(log.contains("is inactive"));
}

TEST(Routines, AFailingRoutineIsLoggedAndEnds) {
    Engine engine;
    auto* w = GameObject::create("W")->addComponent<Waiter>();
    w->startRoutine(w->failing());
    LogCapture log;
    Log::setStderrEnabled(false);
    // The exception must not leave run(), or the test would fail here.
    engine.run(3, 0.02f);
    Log::setStderrEnabled(true);
    EXPECT_TRUE(log.contains("routine broke"));
}

TEST(Routines, StopRoutineFromOutside) {
    Engine engine;
    auto* w = GameObject::create("W")->addComponent<Waiter>();
    RoutineId id = w->startRoutine(w->sequence());
    // Halfway through the 0.1 s wait, so "begin" is the one event there can be.
    engine.step(0.05f);
    w->stopRoutine(id);
    engine.advance(1.f, 0.05f);
    EXPECT_EQ(w->events.size(), 1u);
}

} // namespace
} // namespace tov
