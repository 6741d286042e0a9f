/*
 * Drives a run frame by frame: step() moves the clock on, runs the systems' phases and the
 * components' hooks, then deletes what was destroyed and swaps scenes. Raw pointers to objects and
 * components circulate in tick lists, queues and hook loops, so destroying only sets flags and
 * queues; deleteMarked() frees the memory once the lists are purged. The flags awoken_,
 * enableCalled_, started_, destroyRequested_ and dying_ decide which hooks a component still gets.
 * New scenes and templates are built inactive beside the old objects and woken together by
 * finishBuilding(). Time is kept in whole nanoseconds.
 */
#include "platform/Engine.h"

#include "BuildPaths.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneLoader.h"
#include "platform/ScenePreload.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tov {

namespace {
// Engines form a chain through previous_: the constructor puts the new one on top and the
// destructor puts back the one it found. Engines must therefore end in the reverse order of their
// creation.
Engine* g_current = nullptr;

// Durations arrive as 32-bit floats (0.1f is 0.100000001 s): rounding them to whole microseconds
// keeps sums of frame times and waits exact, so a 0.1 s wait after five 0.02 s frames is due.
std::int64_t toNs(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e6)) * 1000; }

// The mask bit at the phase's own enum position; attachSystem() tests a system's mask against it,
// one phase at a time.
constexpr unsigned phaseBit(SystemPhase p) { return 1u << static_cast<unsigned>(p); }

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a phase added
// without a name. Count is only the number of phases and answers "?".
const char* systemPhaseName(SystemPhase phase) {
    switch (phase) {
    case SystemPhase::FrameStart: return "frameStart";
    case SystemPhase::BeforeUpdate: return "beforeUpdate";
    case SystemPhase::PhysicsStep: return "physicsStep";
    case SystemPhase::Update: return "update";
    case SystemPhase::LateUpdate: return "lateUpdate";
    case SystemPhase::Render: return "render";
    case SystemPhase::FrameEnd: return "frameEnd";
    case SystemPhase::Count: break;
    }
    return "?";
}

namespace detail {
// One counter serves the whole process, not one engine, so an index means the same type in every
// engine. An engine that lacks some of the types has null gaps in its systemTable_.
std::size_t nextSystemTypeIndex() {
    static std::size_t next = 0;
    return next++;
}

// __cxa_demangle returns a malloc'ed buffer that the caller must free, so the text is copied into
// `name` first. When demangling fails the mangled name is used, and freeing the null pointer does
// nothing.
std::string systemTypeName(const char* mangled) {
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return name;
}
} // namespace detail

std::string Engine::defaultAssetDir() {
    const char* env = std::getenv("TOVALINN_ASSETS");
    // A variable that is set but empty counts as unset.
    return env && *env ? env : TOVALINN_ASSET_DIR;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    if (config_.assetDir.empty()) config_.assetDir = defaultAssetDir();
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Let everything say goodbye (onDisable / onDestroy), like the end of a run.
    for (auto& o : objects_)
        if (!o->transform_.parent()) destroy(o.get());
    // The hooks run while g_current is still this engine and all systems exist, so onDisable and
    // onDestroy may use both.
    flushDestroyed();
    // Coroutine frames still left go before the objects, because their local variables may refer
    // to objects or components.
    for (auto& t : tasks_)
        if (t->top) t->top.destroy();
    tasks_.clear();
    objects_.clear();
    // The systems go after every object (a component may still tell its system goodbye), the
    // last added first.
    for (auto& list : phaseLists_) list.clear();
    sceneWatchers_.clear();
    attachWatchers_.clear();
    while (!systems_.empty()) {
        // Taken out of systems_ and out of the table before it is deleted: find<T>() no longer
        // gives the system being destroyed, while those added before it can still be found from
        // its destructor.
        std::unique_ptr<System> last = std::move(systems_.back());
        systems_.pop_back();
        std::replace(systemTable_.begin(), systemTable_.end(), last.get(), static_cast<System*>(nullptr));
        last.reset();
    }
    // Comes last so that Engine::instance() still answers with this engine in the destructors
    // above.
    g_current = previous_;
}

Engine& Engine::instance() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

Engine* Engine::current() { return g_current; }

// ----------------------------------------------------------------------------------- clock

float Engine::deltaTime() const {
    // Inside a fixed step this is the physics step, so the same component code can use it in
    // fixedUpdate and update. The division is done in double and only the result narrowed:
    // 20'000'000 ns gives 0.02f.
    return static_cast<float>(static_cast<double>(inFixedStep_ ? fixedStepNs_ : deltaNs_) * 1e-9);
}

float Engine::time() const { return static_cast<float>(timeAsDouble()); }

double Engine::timeAsDouble() const { return static_cast<double>(timeNs()) * 1e-9; }

void Engine::setFixedDeltaTime(float seconds) {
    // Zero, negative and NaN values fail the test and leave the step as it was.
    if (seconds > 0.f) fixedStepNs_ = toNs(seconds);
}

// ----------------------------------------------------------------------------------- frames

void Engine::step(float dt) {
    // Written as a negation so that NaN, for which every comparison is false, also becomes 0.
    if (!(dt >= 0.f)) dt = 0.f;
    if (dt > 1.f / 3.f) dt = 1.f / 3.f;  // a long stall must not run hundreds of physics steps
    // Runs before the clock moves: frameStart() still sees the time, frame count and frame
    // duration of the previous frame.
    runPhase(SystemPhase::FrameStart);

    deltaNs_ = toNs(dt);
    timeNs_ += deltaNs_;
    ++frameCount_;
    runPhase(SystemPhase::BeforeUpdate);

    // Runs before the loop as well, so these start() calls see the frame's time and not a physics
    // step's.
    runPendingStarts();
    // The physics clock follows the frame clock without passing it, and the remainder carries
    // over. With 0.02 s steps, a first frame of 0.05 s runs steps at 0.02 and 0.04; a second one
    // reaches 0.10 and runs three, at 0.06, 0.08 and 0.10.
    while (fixedTimeNs_ + fixedStepNs_ <= timeNs_) {
        // From here timeNs() and deltaTime() answer with the physics clock, so it must be set
        // before any hook of the step runs and cleared after the last one.
        inFixedStep_ = true;
        fixedTimeNs_ += fixedStepNs_;
        // Components created or enabled by the previous step's fixedUpdate() get their start()
        // before this step ticks them.
        runPendingStarts();
        tick(kHookFixedUpdate);
        runPhase(SystemPhase::PhysicsStep);
        inFixedStep_ = false;
    }
    // Catches what the physics steps created, so that start() comes before the first update() in
    // the same frame.
    runPendingStarts();
    tick(kHookUpdate);
    runPhase(SystemPhase::Update);
    runScheduled();
    tick(kHookLateUpdate);
    runPhase(SystemPhase::LateUpdate);
    runPhase(SystemPhase::Render);
    runPhase(SystemPhase::FrameEnd);
    // Objects destroyed during the frame stay in memory up to here, which keeps the pointers held
    // by the passes above valid. The scene load follows, when no tick list is being walked.
    flushDestroyed();
    performSceneLoad();
}

// A quit request is looked at between frames only: the frame in which quit() is called runs to its
// end.
void Engine::run(int frames, float dt) {
    for (int i = 0; i < frames && !quitRequested_; ++i) step(dt);
}

// Whole frames only, so the clock may pass the target: 0.1 s in frames of 0.03 s takes four and
// ends at 0.12. `dt` has to be above zero, since a frame of no length brings the target no nearer.
void Engine::advance(float seconds, float dt) {
    std::int64_t target = timeNs_ + toNs(seconds);
    while (timeNs_ < target && !quitRequested_) step(dt);
}

// ----------------------------------------------------------------------------------- systems

void Engine::runPhase(SystemPhase phase) {
    // A system added during the phase takes part from the next one on.
    const std::vector<System*>& list = phaseLists_[static_cast<int>(phase)];
    // The size is fixed up front, and the list is indexed rather than iterated because adding a
    // system may reallocate it. Exceptions from systems are not caught here, unlike those from
    // component hooks.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        System* s = list[i];
        switch (phase) {
        case SystemPhase::FrameStart: s->frameStart(); break;
        case SystemPhase::BeforeUpdate: s->beforeUpdate(); break;
        case SystemPhase::PhysicsStep: s->physicsStep(); break;
        case SystemPhase::Update: s->update(); break;
        case SystemPhase::LateUpdate: s->lateUpdate(); break;
        case SystemPhase::Render: s->render(); break;
        case SystemPhase::FrameEnd: s->frameEnd(); break;
        case SystemPhase::Count: break;
        }
    }
}

// Expects a type this engine does not hold yet; add() checks that before it constructs the system.
// systems_ owns it, and the table and the lists hold plain pointers that the destructor clears
// first.
void Engine::attachSystem(std::unique_ptr<System> system, std::size_t typeIndex, unsigned phases) {
    System* raw = system.get();
    systems_.push_back(std::move(system));
    // Type indices are shared by all engines, so the table may have to grow by more than one:
    // index 3 in an empty table makes four entries, the first three null.
    if (systemTable_.size() <= typeIndex) systemTable_.resize(typeIndex + 1, nullptr);
    systemTable_[typeIndex] = raw;
    for (int p = 0; p < static_cast<int>(SystemPhase::Count); ++p)
        if (phases & phaseBit(static_cast<SystemPhase>(p))) phaseLists_[p].push_back(raw);
    if (phases & kSystemSceneLoaded) sceneWatchers_.push_back(raw);
    if (phases & kSystemComponentAttached) attachWatchers_.push_back(raw);
}

std::vector<System*> Engine::systems() const {
    std::vector<System*> out;
    out.reserve(systems_.size());
    for (auto& s : systems_) out.push_back(s.get());
    return out;
}

// get<T>() has no return after this call and relies on it to throw.
void Engine::missingSystem(const char* mangledName) {
    const std::string name = detail::systemTypeName(mangledName);
    throw std::logic_error("this engine has no " + name + " system: add it with engine.add<" + name +
                           ">() when the engine is set up (the game does it in installSystems)");
}

// Thrown before the second system is constructed, so the first one stays in use untouched.
void Engine::duplicateSystem(const char* mangledName) {
    const std::string name = detail::systemTypeName(mangledName);
    throw std::logic_error("this engine already has a " + name + " system: each system is added once");
}

void Engine::runPendingStarts() {
    // Starting one component may enable or create others: the list grows while we walk it.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        // Copied out of the list, since start() may append to it and move its storage.
        Component* c = pendingStarts_[i];
        if (c->started_ || c->dying_ || c->destroyRequested_) continue;
        if (!c->enabled_ || !c->owner_->activeInHierarchy()) continue;
        // Set before the call, so a start() that throws is logged once and not tried again every
        // frame.
        c->started_ = true;
        safeCall(*c, "start", [c] { c->start(); });
    }
    // An entry passed over above stays only if a later start() has meanwhile enabled it or
    // activated its object. Others leave with startQueued_ cleared, which lets activateComponent()
    // queue them again at their next enabling.
    std::erase_if(pendingStarts_, [](Component* c) {
        bool keep = !c->started_ && !c->dying_ && !c->destroyRequested_ && c->enabled_ &&
                    c->owner_->activeInHierarchy();
        if (!keep) c->startQueued_ = false;
        return !keep;
    });
}

void Engine::tick(unsigned hook) {
    std::vector<Component*>& list =
        hook == kHookUpdate ? updateList_ : hook == kHookFixedUpdate ? fixedList_ : lateList_;
    const size_t n = list.size();  // components added during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Destroyed components stay in the lists until deleteMarked(), so they are passed over
        // here. Demanding started_ keeps update() from coming before start(), for example for a
        // component enabled by an earlier hook of this same pass.
        if (!c->started_ || !c->enabled_ || c->destroyRequested_ || c->dying_ || c->owner_->destroyRequested_) continue;
        if (!c->owner_->activeInHierarchy()) continue;
        switch (hook) {
        case kHookUpdate: safeCall(*c, "update", [c] { c->update(); }); break;
        case kHookFixedUpdate: safeCall(*c, "fixedUpdate", [c] { c->fixedUpdate(); }); break;
        default: safeCall(*c, "lateUpdate", [c] { c->lateUpdate(); }); break;
        }
    }
}

// ----------------------------------------------------------------------------------- objects

GameObject* Engine::createObject(std::string name, Transform* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* raw = obj.get();
    // Serial numbers are not used twice, while the slots below are.
    raw->serial_ = nextSerial_++;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[slot].object = raw;
    raw->id_ = ObjectId{slot, slots_[slot].generation};
    objects_.push_back(std::move(obj));
    if (parent) raw->transform_.setParent(parent, false);
    // Asked only after the parent is set, because an inactive parent makes the new object inactive
    // too.
    raw->everActive_ = raw->activeInHierarchy();
    return raw;
}

// The generation tells the present user of a slot from earlier ones. An object in slot 4 with
// generation 1 has id {4, 1}; after its deletion the slot goes to generation 2, and {4, 1} gives
// nullptr even when a new object sits there.
GameObject* Engine::findObject(ObjectId id) const {
    if (!id.valid() || id.index >= slots_.size()) return nullptr;
    const ObjectSlot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

void Engine::componentAttached(Component& c) {
    // The watching systems hear of the component before its awake() can run. Indexing with a fresh
    // size check allows a watcher to be added meanwhile.
    for (size_t i = 0; i < attachWatchers_.size(); ++i) attachWatchers_[i]->componentAttached(c);
    if (c.hooks_ & kHookUpdate) updateList_.push_back(&c);
    if (c.hooks_ & kHookFixedUpdate) fixedList_.push_back(&c);
    if (c.hooks_ & kHookLateUpdate) lateList_.push_back(&c);
    if (c.owner_->building_) return;  // the scene builder activates everything at the end
    if (c.owner_->activeInHierarchy()) activateComponent(c);
}

// May be called again at any time: the flags make awake() happen once in a component's life and
// onEnable() once per enabling. A disabled component on an active object gets awake() but neither
// onEnable() nor start().
void Engine::activateComponent(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        safeCall(c, "awake", [&c] { c.awake(); });
    }
    // awake() may have destroyed the component, disabled it or deactivated its object, so
    // everything is asked again before onEnable().
    if (c.dying_ || c.destroyRequested_) return;
    if (c.enabled_ && !c.enableCalled_ && c.owner_->activeInHierarchy()) {
        c.enableCalled_ = true;
        safeCall(c, "onEnable", [&c] { c.onEnable(); });
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStarts_.push_back(&c);
        }
    }
}

void Engine::deactivateComponent(Component& c) {
    // onDisable() answers an earlier onEnable(); without one, nothing is called. The flag is
    // cleared first, so a hook that ends up here again does not cause a second call.
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        safeCall(c, "onDisable", [&c] { c.onDisable(); });
    }
    stopRoutinesOf(c);  // routines end when their object goes inactive
}

// Expects c.enabled_ to hold the new value already, since activateComponent() reads it. Disabling
// leaves the component's routines running, whereas deactivating its object stops them. During
// building nothing is called, as finishBuilding() goes by the flags at the end.
void Engine::setComponentEnabled(Component& c, bool on) {
    if (c.owner_->building_) return;
    if (on) {
        if (c.owner_->activeInHierarchy()) activateComponent(c);
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        safeCall(c, "onDisable", [&c] { c.onDisable(); });
    }
}

void Engine::finishBuilding(const std::vector<GameObject*>& objects) {
    // Cleared for all objects before the first awake(), so that every awake() can find the other
    // new objects whatever their order.
    for (GameObject* o : objects) o->building_ = false;
    for (GameObject* o : objects) {
        if (o->dying_ || o->destroyRequested_ || !o->activeInHierarchy()) continue;
        o->everActive_ = true;
        // A copy, because awake() may add components to the object. Those are activated by
        // componentAttached(), as the object is no longer building.
        std::vector<Component*> comps;
        for (auto& c : o->components_) comps.push_back(c.get());
        for (Component* c : comps)
            if (!c->destroyRequested_) activateComponent(*c);
    }
}

void Engine::discardObjects(const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) {
        // A parent outside the list lives on and must not keep a child that is about to be freed.
        o->transform_.detachFromParent();
        o->dying_ = true;
        for (auto& c : o->components_) c->dying_ = true;
        markedDying_ = true;
    }
    deleteMarked();
}

void Engine::destroy(Object* target) {
    if (!target || !target->isAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        if (go->destroyRequested_) return;
        // The whole subtree is marked at once, so its components stop ticking in this very frame.
        // Only the top object is queued, and destroyNow() takes the rest along.
        std::vector<GameObject*> stack{go};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->destroyRequested_ = true;
            for (Transform* ch : o->transform_.children()) stack.push_back(&ch->gameObject());
        }
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (c->destroyRequested_) return;
        c->destroyRequested_ = true;
    } else {
        return;
    }
    // The token outlives the object, so flushDestroyed() can tell whether the pointer may still be
    // used.
    destroyQueue_.emplace_back(target, target->lifeToken());
}

// Runs the goodbye hooks for a subtree, parents before their children, and marks it dying; the
// memory is freed later by deleteMarked(). The subtree is gathered afresh, so a child attached
// after destroy() is included.
void Engine::destroyNow(GameObject* go) {
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->dying_) continue;
        subtree.push_back(o);
        o->destroyRequested_ = true;
        for (Transform* ch : o->transform_.children()) stack.push_back(&ch->gameObject());
    }
    for (GameObject* o : subtree) {
        std::vector<Component*> comps;
        for (auto& c : o->components_) comps.push_back(c.get());
        for (Component* c : comps) {
            if (c->dying_) continue;
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                safeCall(*c, "onDisable", [c] { c->onDisable(); });
            }
            // A component that was never awake, say on an object that was never active, gets no
            // onDestroy() either.
            if (c->awoken_) safeCall(*c, "onDestroy", [c] { c->onDestroy(); });
            c->dying_ = true;
        }
        o->dying_ = true;
        markedDying_ = true;
    }
    // Only the top is cut off from its parent, which may live on. The links within the subtree go
    // when it is deleted.
    go->transform_.detachFromParent();
}

void Engine::flushDestroyed() {
    // The hooks may destroy more objects. Those requests land in the emptied destroyQueue_ while
    // `queue` is walked, and the loop repeats until none are left.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& [obj, token] : queue) {
            if (!token->alive) continue;
            if (auto* go = dynamic_cast<GameObject*>(obj)) {
                if (!go->dying_) destroyNow(go);
            } else if (auto* c = dynamic_cast<Component*>(obj)) {
                if (c->dying_) continue;
                if (c->enableCalled_) {
                    c->enableCalled_ = false;
                    safeCall(*c, "onDisable", [c] { c->onDisable(); });
                }
                if (c->awoken_) safeCall(*c, "onDestroy", [c] { c->onDestroy(); });
                c->dying_ = true;
                markedDying_ = true;
            }
        }
    }
    deleteMarked();
}

void Engine::deleteMarked() {
    // Most frames destroy nothing: no pass over every object then.
    if (!markedDying_) return;
    // Reset before the work, so that whatever is marked from here on asks for another pass.
    markedDying_ = false;
    bool any = false;
    auto dyingComp = [](Component* c) { return c->dying_; };
    for (auto& o : objects_) {
        for (auto& c : o->components_)
            if (c->dying_) {
                any = true;
                stopRoutinesOf(*c);
                cancelCalls(*c, std::nullopt);
            }
        if (o->dying_) any = true;
    }
    if (!any) return;
    // Every list of plain component pointers is purged before the components themselves are freed
    // below.
    std::erase_if(updateList_, dyingComp);
    std::erase_if(fixedList_, dyingComp);
    std::erase_if(lateList_, dyingComp);
    std::erase_if(pendingStarts_, dyingComp);
    // Destroys the stopped coroutine frames while their owners still exist, so destructors of
    // their locals can reach them.
    compactTasks();
    std::erase_if(calls_, [](const ScheduledCall& c) { return c.cancelled; });
    for (auto& o : objects_)
        if (!o->dying_) std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->dying_; });
    // Children of dying objects are dying too: detach them first so no transform points at freed memory.
    for (auto& o : objects_)
        if (o->dying_) {
            o->transform_.children_.clear();
            // The slot is free again, under a new generation: the old id finds nothing.
            ObjectSlot& slot = slots_[o->id_.index];
            slot.object = nullptr;
            // On overflow the count goes from its maximum to 1, so no object is given generation
            // 0.
            if (++slot.generation == 0) slot.generation = 1;
            freeSlots_.push_back(o->id_.index);
        }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->dying_; });
}

void Engine::markPersistent(GameObject* object) {
    // A scene change spares persistent roots only; under a parent that goes, the object would be
    // destroyed along with it.
    if (object->transform_.parent()) {
        Log::warning("DontDestroyOnLoad only works for root objects: '" + object->name + "' is detached from its parent");
        object->transform_.setParent(nullptr, true);
    }
    object->persistent_ = true;
}

// An object destroyed in this frame is still listed until flushDestroyed() marks it dying. Objects
// under construction are left out until finishBuilding().
std::vector<GameObject*> Engine::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform_.parent() && !o->building_ && !o->dying_) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Engine::allObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->building_ && !o->dying_) out.push_back(o.get());
    return out;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') == std::string_view::npos) {
        for (auto& o : objects_)
            if (!o->building_ && !o->dying_ && o->name == nameOrPath && o->activeInHierarchy()) return o.get();
        return nullptr;
    }
    // "A/B/C" finds C below B below an A anywhere in the hierarchy; "/A/B/C" only from a root A.
    std::string_view path = nameOrPath;
    bool fromRoot = !path.empty() && path.front() == '/';
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // For "/A/B/C" the leading slash is gone by now and fromRoot is set: `first` is "A" and `rest`
    // is "B/C".
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Several objects may be called `first`. One that has no such path below it, or whose target
    // is inactive, does not end the search.
    for (auto& o : objects_) {
        if (o->building_ || o->dying_ || o->name != first) continue;
        if (fromRoot && o->transform_.parent()) continue;
        Transform* t = o->transform_.find(rest);
        if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->building_ && !o->dying_ && o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->building_ && !o->dying_ && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

// ----------------------------------------------------------------------------------- scenes

void Engine::loadScene(std::string name) { pendingScene_ = std::move(name); }

void Engine::performSceneLoad() {
    if (!pendingScene_) return;
    // Taken out before loading, so a loadScene() call from an awake() of the new scene is kept and
    // served at the end of the next frame.
    std::string name = std::move(*pendingScene_);
    pendingScene_.reset();
    loadSceneNow(name);
}

bool Engine::loadSceneNow(const std::string& name) {
    std::string path = config_.assetDir + "/scenes/" + name + ".json";
    if (!std::filesystem::exists(path)) {
        Log::error("Scene '" + name + "' couldn't be loaded: there is no scene file " + path);
        return false;
    }
    SceneDescription desc;
    std::string error;
    // The scene's file and templates and the pictures, meshes and sounds they name: read ahead
    // (at launch, while the window opened), or read now with the decoding spread over a few
    // threads. A file that did not read is read again below or by its cache, which report it.
    std::unique_ptr<ScenePreload::Result> read = ScenePreload::take(name, config_.assetDir);
    if (read)
        Log::info("Scene '" + name + "' was read ahead (" + std::to_string(read->pictures.size()) + " pictures, " +
                  std::to_string(read->sounds.size()) + " sounds, " + std::to_string(read->meshes.size()) + " models)");
    else
        read = ScenePreload::readNow(name, config_.assetDir, {}, this);
    if (std::optional<SceneDescription> parsed = ScenePreload::adopt(*this, *read)) {
        desc = std::move(*parsed);
    } else if (!parseSceneFile(path, desc, error)) {
        Log::error("Scene '" + name + "' couldn't be loaded: " + error);
        return false;
    }
    // The name asked for replaces whatever the file gave; sceneLoaded() and activeSceneName() use
    // this one.
    desc.name = name;
    // Systems see the description before any of its objects exist. They must not add systems from
    // here, as that could invalidate the loop's iterators.
    for (auto& system : systems_) system->sceneDescribed(desc);
    return loadSceneFromDescription(desc);
}

bool Engine::loadSceneFromDescription(const SceneDescription& desc) {
    Log::info("Loading scene '" + desc.name + "'");
    // The new objects are built beside the old scene, so a failed build can be discarded while the
    // current scene carries on.
    SceneBuilder builder(*this);
    std::vector<GameObject*> roots;
    std::string error;
    if (!builder.build(desc, nullptr, roots, error)) {
        Log::error("Scene '" + desc.name + "' couldn't be loaded: " + error);
        builder.discard();
        return false;
    }
    // The old scene goes, except what was kept alive.
    for (auto& o : objects_)
        if (!o->transform_.parent() && !o->persistent_ && !o->building_) destroy(o.get());
    // The old scene's onDestroy() hooks finish, still under the old scene name, before the first
    // awake() of the new scene.
    flushDestroyed();
    sceneName_ = desc.name;
    finishBuilding(builder.created());
    Log::info("Scene '" + desc.name + "' loaded");
    // The size is read on each turn, so a watcher added by another's sceneLoaded() is told about
    // this scene too.
    for (size_t i = 0; i < sceneWatchers_.size(); ++i) sceneWatchers_[i]->sceneLoaded(sceneName_);
    return true;
}

// Only successes are cached: after a missing or bad file the next call reads it again. The
// description is shared and const, so one copy serves all instances.
std::shared_ptr<const SceneDescription> Engine::templateDescription(const std::string& name, std::string& error) {
    auto it = templateCache_.find(name);
    if (it != templateCache_.end()) return it->second;
    std::string path = config_.assetDir + "/templates/" + name + ".json";
    if (!std::filesystem::exists(path)) {
        error = "there is no template '" + name + "' (" + path + ")";
        return nullptr;
    }
    auto desc = std::make_shared<SceneDescription>();
    if (!parseSceneFile(path, *desc, error)) return nullptr;
    if (desc->objects.size() != 1) {
        error = path + ": a template holds exactly one root object, this one has " +
                std::to_string(desc->objects.size());
        return nullptr;
    }
    desc->name = name;
    templateCache_[name] = desc;
    return desc;
}

bool Engine::templateCached(const std::string& name) const { return templateCache_.count(name) > 0; }

void Engine::adoptTemplate(const std::string& name, std::shared_ptr<const SceneDescription> description) {
    // try_emplace leaves an existing entry alone, so descriptions already in use are not replaced;
    // a null description is ignored.
    if (description) templateCache_.try_emplace(name, std::move(description));
}

GameObject* Engine::instantiateTemplate(const std::string& name, Transform* parent) {
    std::string error;
    auto desc = templateDescription(name, error);
    if (!desc) {
        Log::error("Can't create template '" + name + "': " + error);
        return nullptr;
    }
    SceneBuilder builder(*this);
    std::vector<GameObject*> roots;
    if (!builder.build(*desc, parent, roots, error)) {
        Log::error("Can't create template '" + name + "': " + error);
        builder.discard();
        return nullptr;
    }
    // awake() and onEnable() have run by the time the caller gets the object, while start() waits
    // for the next runPendingStarts().
    finishBuilding(builder.created());
    return roots.empty() ? nullptr : roots.front();
}

GameObject* instantiate(const Template& t, Transform* parent) {
    if (!t) {
        Log::error("Can't create an instance of an unset template");
        return nullptr;
    }
    return Engine::instance().instantiateTemplate(t.name, parent);
}

// Position and rotation are set after the instance has been woken, so its awake() and onEnable()
// still see the placement the template gave.
GameObject* instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
    GameObject* o = instantiate(t, parent);
    if (o) {
        o->transform().setPosition(position);
        o->transform().setRotation(rotation);
    }
    return o;
}

// ----------------------------------------------------------------------------------- routines

RoutineId Engine::startRoutine(Component& owner, Routine routine) {
    // 0 means no routine: nextId_ starts at 1 and also numbers the timed calls.
    if (!routine.valid()) return 0;
    if (!owner.gameObject().activeInHierarchy()) {
        Log::error("Coroutine couldn't be started because the game object '" + owner.gameObject().name +
                   "' is inactive!");
        return 0;
    }
    auto task = std::make_unique<RoutineTask>();
    task->id = nextId_++;
    task->owner = &owner;
    task->ownerToken = owner.lifeToken();
    // The task takes over the coroutine frame, which compactTasks() or the engine's destructor
    // destroys.
    task->top = routine.release();
    task->current = task->top;
    task->top.promise().task = task.get();
    // The task sits behind a unique_ptr, so this pointer stays good when the routine starts others
    // and tasks_ grows.
    RoutineTask* raw = task.get();
    tasks_.push_back(std::move(task));
    resumeTask(raw);  // runs up to its first wait right now
    return raw->id;
}

void Engine::resumeTask(RoutineTask* t) {
    t->wait = RoutineWait::None;
    // A routine may start another one while it runs, hence a stack: when the inner one suspends,
    // runningTask_ goes back to the outer one, which the awaitables ask for.
    runningStack_.push_back(t);
    runningTask_ = t;
    t->current.resume();
    runningStack_.pop_back();
    runningTask_ = runningStack_.empty() ? nullptr : runningStack_.back();
    if (t->finished) {
        if (auto err = t->top.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                Log::error("A routine of " + t->owner->className() + " on '" + t->owner->gameObject().name +
                           "' failed: " + e.what());
            } catch (...) {
                Log::error("A routine of " + t->owner->className() + " failed");
            }
        }
    }
}

// Only marks the task, so a routine can stop itself; its frame goes at a later compactTasks(). An
// unknown id does nothing.
void Engine::stopRoutine(RoutineId id) {
    for (auto& t : tasks_)
        if (t->id == id) t->cancelled = true;
}

void Engine::stopRoutinesOf(const Component& owner) {
    for (auto& t : tasks_)
        if (t->owner == &owner) t->cancelled = true;
}

void Engine::compactTasks() {
    std::erase_if(tasks_, [this](const std::unique_ptr<RoutineTask>& t) {
        if (!(t->finished || t->cancelled)) return false;
        // A coroutine must not be destroyed while it executes, so a task on the running stack is
        // left for a later pass.
        if (std::find(runningStack_.begin(), runningStack_.end(), t.get()) != runningStack_.end()) return false;
        if (t->top) t->top.destroy();
        return true;
    });
}

void Engine::scheduleCall(Component& owner, std::string label, float delay, float repeat, std::function<void()> fn) {
    ScheduledCall call;
    call.id = nextId_++;
    call.owner = &owner;
    call.ownerToken = owner.lifeToken();
    call.label = std::move(label);
    // timeNs() is the physics clock inside a fixed step, so the delay counts from that step. A
    // negative delay counts as 0, and a call made in update() with no delay runs later in the same
    // frame.
    call.dueNs = timeNs() + toNs(std::max(0.f, delay));
    call.repeatNs = repeat > 0.f ? toNs(repeat) : 0;
    call.fn = std::move(fn);
    calls_.push_back(std::move(call));
}

// Without a label all calls of the owner are meant. They are marked and not erased, because
// runScheduled() may be going through calls_ by index.
void Engine::cancelCalls(const Component& owner, std::optional<std::string_view> label) {
    for (auto& c : calls_)
        if (c.owner == &owner && (!label || c.label == *label)) c.cancelled = true;
}

bool Engine::hasCalls(const Component& owner, std::optional<std::string_view> label) const {
    for (auto& c : calls_)
        if (!c.cancelled && c.owner == &owner && (!label || c.label == *label)) return true;
    return false;
}

void Engine::runScheduled() {
    // Timed calls that are due, earliest first (ties in the order they were made).
    std::vector<size_t> due;
    for (size_t i = 0; i < calls_.size(); ++i)
        if (!calls_[i].cancelled && calls_[i].dueNs <= timeNs_) due.push_back(i);
    std::stable_sort(due.begin(), due.end(), [this](size_t a, size_t b) { return calls_[a].dueNs < calls_[b].dueNs; });
    for (size_t idx : due) {
        ScheduledCall& call = calls_[idx];
        // An earlier call of this same round may have cancelled it.
        if (call.cancelled) continue;
        // The token is asked first: if the owner is gone, call.owner must not be followed.
        if (!call.ownerToken->alive || call.owner->destroyRequested_) {
            call.cancelled = true;
            continue;
        }
        // A copy, because the function may schedule calls and so move the storage it was kept in.
        std::function<void()> fn = call.fn;
        Component* owner = const_cast<Component*>(call.owner);
        // Counted from the due time and not from now, so repeats do not drift. A call runs at most
        // once a frame: due at 0.10 s and every 0.05 s, it runs at 0.12, then at 0.24, and is then
        // due at 0.20, which the next frame catches up.
        if (call.repeatNs > 0) call.dueNs += call.repeatNs;
        else call.cancelled = true;
        safeCall(*owner, "timed call", fn);  // may add calls: `call` is not used after this
    }
    std::erase_if(calls_, [](const ScheduledCall& c) { return c.cancelled; });

    // Routines whose wait is over.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineTask* t = tasks_[i].get();
        if (t->finished || t->cancelled) continue;
        if (!t->ownerToken->alive || t->owner->dying_) {
            t->cancelled = true;
            continue;
        }
        // A routine that suspended in this frame waits at least until the next: suspended in frame
        // 12, it is resumed in frame 13 at the earliest.
        if (frameCount_ <= t->suspendedFrame) continue;
        bool ready = false;
        switch (t->wait) {
        case RoutineWait::NextFrame: ready = true; break;
        case RoutineWait::Seconds: ready = timeNs_ >= t->resumeAtNs; break;
        case RoutineWait::Until:
            try {
                // The condition is evaluated once a frame; an empty one is never fulfilled, and
                // one that throws ends the routine.
                ready = t->until && t->until();
            } catch (const std::exception& e) {
                Log::error(std::string("A routine's wait condition failed: ") + e.what());
                t->cancelled = true;
            }
            break;
        case RoutineWait::None: break;
        }
        // The condition itself may have stopped the routine, so the flag is asked again.
        if (ready && !t->cancelled) resumeTask(t);
    }
    compactTasks();
}

// Sets flags only; run() and advance() stop before their next frame, and a direct step() call
// still runs.
void Engine::quit(int exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
}

} // namespace tov
