// The order in which the engine calls components, deferred destruction, activation and scene
// changes that keep persistent objects.

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// Points to the log of the running test and is null between tests, in which case the recorders
// stay silent. It is global so that recorders created from scene files reach it too.
std::vector<std::string>* g_calls = nullptr;

/// Records every call it gets as "<label>.<hook>".
class Recorder : public Component {
public:
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
    // Runs after "update" has been logged, so whatever it triggers at once appears later in the
    // log. In the test that adds a component during update, b.awake therefore follows a.update.
    std::function<void(Recorder&)> onUpdate;

    void rec(const char* hook) {
        if (g_calls) g_calls->push_back(label + "." + hook);
    }
    void awake() override { rec("awake"); }
    void onEnable() override { rec("onEnable"); }
    void start() override { rec("start"); }
    void fixedUpdate() override { rec("fixedUpdate"); }
    void update() override {
        rec("update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { rec("lateUpdate"); }
    void onDisable() override { rec("onDisable"); }
    void onDestroy() override { rec("onDestroy"); }

    static void describe(ComponentDescription<Recorder>& d);
};

/// Overrides only start: it must never be ticked.
class StartOnly : public Component {
public:
    // start is not a ticking hook, so this class has an empty hook mask and is still started once.
    void start() override {
        if (g_calls) g_calls->push_back("s.start");
    }
};

TOV_COMPONENT(Recorder, "test: records its lifecycle calls");
void Recorder::describe(ComponentDescription<Recorder>& d) {
    // Lets scene files set the label. SceneLoadKeepsPersistentObjectsOnly relies on it to tell
    // "old" from "new".
    d.field("label", &Recorder::label);
}

// Each test gets its own log. An Engine is a local of the test body, so it is gone before TearDown
// clears the pointer and before calls is destroyed.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    Recorder* recorder(GameObject* go, const std::string& label) {
        return go->addComponent<Recorder>(label);
    }
    std::vector<std::string> calls;
};

TEST_F(LifecycleTest, FirstFramesRunInOrder) {
    Engine engine;
    GameObject* go = GameObject::create("A");
    go->addComponent<Recorder>();  // label "r": awake and onEnable run at once
    EXPECT_EQ(calls, (std::vector<std::string>{"r.awake", "r.onEnable"}));
    calls.clear();
    engine.step(0.02f);  // exactly one physics step fits
    // start comes before the first physics step, so fixedUpdate can rely on it having run.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.start", "r.fixedUpdate", "r.update", "r.lateUpdate"}));
    calls.clear();
    engine.step(0.01f);  // no physics step this time
    EXPECT_EQ(calls, (std::vector<std::string>{"r.update", "r.lateUpdate"}));
    calls.clear();
    engine.step(0.05f);  // 0.03 + 0.05 = 0.08: steps at 0.04, 0.06 and 0.08
    EXPECT_EQ(calls, (std::vector<std::string>{"r.fixedUpdate", "r.fixedUpdate", "r.fixedUpdate", "r.update",
                                               "r.lateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    Engine engine;
    engine.setFixedDeltaTime(100.f);  // no physics steps in this test
    GameObject* a = GameObject::create("A");
    GameObject* b = GameObject::create("B");
    Recorder* ra = recorder(a, "a");
    ra->onUpdate = [&](Recorder& self) {
        // Without the frame check, every later update of a would add another recorder to b.
        if (Time::frameCount() == 1) recorder(b, "b");
    };
    engine.step(0.01f);
    engine.step(0.01f);
    // b wakes inside a's update but gets no lateUpdate in that frame. Its start opens the second
    // frame, even ahead of a's update.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.awake", "a.onEnable", "a.start", "a.update", "b.awake", "b.onEnable",
                                               "a.lateUpdate", "b.start", "a.update", "b.update", "a.lateUpdate",
                                               "b.lateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyWhenEnabled) {
    Engine engine;
    engine.setFixedDeltaTime(100.f);  // no physics steps in this test
    GameObject* go = GameObject::create("A");
    auto* r = go->addComponent<Recorder>();
    // The component was awake and enabled as soon as it was added, so this calls onDisable at
    // once. The start that was still due is held back over all three frames.
    r->setEnabled(false);
    engine.run(3, 0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.awake", "r.onEnable", "r.onDisable"}));
    calls.clear();
    // onEnable runs again but awake does not, and the held-back start comes with the next step.
    r->setEnabled(true);
    engine.step(0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.onEnable", "r.start", "r.update", "r.lateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
    Engine engine;
    engine.setFixedDeltaTime(100.f);  // no physics steps in this test
    GameObject* parent = GameObject::create("P");
    GameObject* child = GameObject::create("C", &parent->transform());
    // The parent is switched off before the recorder is added; the other way round, awake would
    // already have run.
    parent->setActive(false);
    recorder(child, "c");
    engine.step(0.01f);
    EXPECT_TRUE(calls.empty());
    // The child's own flag was never changed: an inactive ancestor is enough.
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    engine.step(0.01f);
    // No step follows, so c.onDisable in the expected list must come from this call itself.
    parent->setActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.awake", "c.onEnable", "c.start", "c.update", "c.lateUpdate",
                                               "c.onDisable"}));
}

TEST_F(LifecycleTest, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
    Engine engine;
    engine.setFixedDeltaTime(100.f);  // no physics steps in this test
    GameObject* victim = GameObject::create("Victim");
    GameObject* child = GameObject::create("Child", &victim->transform());
    recorder(victim, "v");
    recorder(child, "c");
    GameObject* killer = GameObject::create("Killer");
    // The lambda and the checks go through a Ref because the object disappears during the test,
    // and a raw pointer would be left dangling.
    Ref<GameObject> victimRef(victim);
    bool aliveRightAfter = false;
    recorder(killer, "k")->onUpdate = [&](Recorder&) {
        // The first frame only gets the start calls out of the way; they are cleared before the
        // second frame, in which the destruction is requested.
        if (Time::frameCount() != 2) return;
        destroy(victimRef.get());
        aliveRightAfter = static_cast<bool>(victimRef);
    };
    engine.step(0.01f);
    calls.clear();
    engine.step(0.01f);
    EXPECT_TRUE(aliveRightAfter);  // still there until the frame ends
    EXPECT_FALSE(victimRef);
    EXPECT_TRUE(victimRef.isStale());
    // Destroying an object takes its children along, although only the victim was named. In the
    // log below the parent's hooks finish before the child's begin.
    EXPECT_EQ(GameObject::find("Child"), nullptr);
    // The victim updated before the killer ran; after the destroy request nothing ticks it again.
    EXPECT_EQ(calls, (std::vector<std::string>{"v.update", "c.update", "k.update", "k.lateUpdate", "v.onDisable",
                                               "v.onDestroy", "c.onDisable", "c.onDestroy"}));
    calls.clear();
    engine.step(0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"k.update", "k.lateUpdate"}));
}

TEST_F(LifecycleTest, DestroyedComponentReadsAsGoneAndItsObjectStays) {
    Engine engine;
    GameObject* go = GameObject::create("A");
    Ref<Recorder> r(recorder(go, "r"));
    destroy(r.get());
    // Destroying a component is deferred like destroying an object, so the reference holds until
    // the step below ends.
    EXPECT_TRUE(r);
    engine.step(0.01f);
    EXPECT_FALSE(r);
    EXPECT_EQ(go->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::find("A"), go);
    // Using a reference whose target is gone throws instead of reading freed memory. The cast to
    // void only marks the value as deliberately unused.
    EXPECT_THROW((void)r->label, MissingReference);
}

TEST_F(LifecycleTest, OnlyComponentsThatOverrideAHookAreTicked) {
    // The mask covers just update, fixedUpdate and lateUpdate. Recorder also overrides awake,
    // start and the others, yet these add no bits in the next check.
    EXPECT_EQ(componentHooksOf<StartOnly>(), 0u);
    EXPECT_EQ(componentHooksOf<Recorder>(), kHookUpdate | kHookFixedUpdate | kHookLateUpdate);
    Engine engine;
    GameObject::create("S")->addComponent<StartOnly>();
    engine.run(3, 0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"s.start"}));
}

TEST_F(LifecycleTest, AFailingHookIsLoggedAndTheFrameGoesOn) {
    Engine engine;
    GameObject* go = GameObject::create("Broken");
    // The exception leaves update after the call has been logged.
    recorder(go, "b")->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    // Created after the broken object, so its update comes after the failure and shows that the
    // loop went on.
    recorder(GameObject::create("Fine"), "f");
    LogCapture log;
    // Keeps the expected error out of the test output; the capture still receives it. It is
    // switched back on right after the step so that other tests keep their output.
    Log::setStderrEnabled(false);
    engine.step(0.01f);
    Log::setStderrEnabled(true);
    // The message must give the component type, the hook, the object's name and the exception's
    // text.
    EXPECT_TRUE(log.contains("Recorder.update on 'Broken' failed: boom"));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "f.update"), calls.end());
}

TEST_F(LifecycleTest, FindsActiveObjectsByNamePathAndTag) {
    Engine engine;
    GameObject* canvas = GameObject::create("Canvas");
    GameObject* panel = GameObject::create("Panel", &canvas->transform());
    GameObject* button = GameObject::create("Button", &panel->transform());
    button->tag = "Player";
    GameObject* other = GameObject::create("Other");
    other->tag = "Player";
    EXPECT_EQ(GameObject::find("Canvas/Panel/Button"), button);
    EXPECT_EQ(GameObject::find("/Canvas/Panel"), panel);
    EXPECT_EQ(GameObject::find("Button"), button);
    EXPECT_EQ(GameObject::find("Panel/Button"), button);  // a path may start anywhere
    EXPECT_EQ(GameObject::find("/Panel/Button"), nullptr);  // unless it starts with '/'
    EXPECT_EQ(GameObject::find("Canvas/Button"), nullptr);  // a path names every step
    // Two objects carry the tag; the single lookup returns the one created first.
    EXPECT_EQ(GameObject::findWithTag("Player"), button);
    EXPECT_EQ(GameObject::findGameObjectsWithTag("Player").size(), 2u);
    // Only the panel is switched off, yet the button below it can no longer be found, because the
    // lookups ask whether the whole chain of parents is active.
    panel->setActive(false);
    EXPECT_EQ(GameObject::find("Canvas/Panel/Button"), nullptr);
    EXPECT_EQ(GameObject::find("Button"), nullptr);
    EXPECT_EQ(GameObject::findGameObjectsWithTag("Player"), (std::vector<GameObject*>{other}));
    // Transform::find sees inactive children.
    EXPECT_EQ(canvas->transform().find("Panel/Button"), &button->transform());
}

TEST_F(LifecycleTest, SceneLoadKeepsPersistentObjectsOnly) {
    test::TempDir assets;
    // The scene names its component by the registered type, and each label marks which scene a
    // logged call belongs to.
    assets.write("scenes/First.json",
                 R"({"objects": [{"name": "Old", "components": [{"type": "Recorder", "label": "old"}]}]})");
    assets.write("scenes/Second.json",
                 R"({"objects": [{"name": "New", "components": [{"type": "Recorder", "label": "new"}]}]})");
    Engine engine({assets.path()});
    engine.setFixedDeltaTime(100.f);  // no physics steps in this test
    ASSERT_TRUE(engine.loadSceneNow("First"));
    GameObject* keeper = GameObject::create("Keeper");
    recorder(keeper, "keep");
    // Keeper was created while First was active, so without this call it would go away with that
    // scene.
    dontDestroyOnLoad(keeper);
    Ref<GameObject> old(GameObject::find("Old"));
    engine.step(0.01f);
    // Drops the wake and start calls of the first frame, so the list below covers just the frame
    // with the scene change.
    calls.clear();

    SceneManager::loadScene("Second");  // happens at the end of the frame
    EXPECT_EQ(SceneManager::activeSceneName(), "First");
    engine.step(0.01f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Second");
    EXPECT_FALSE(old);
    ASSERT_NE(GameObject::find("New"), nullptr);
    EXPECT_EQ(GameObject::find("Keeper"), keeper);
    // Both objects finish the frame before the old scene is torn down, and the new one wakes only
    // after that. Keeper gets no onDisable or onDestroy, and new.start is absent because it waits
    // for the next frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"old.update", "keep.update", "old.lateUpdate", "keep.lateUpdate",
                                               "old.onDisable", "old.onDestroy", "new.awake", "new.onEnable"}));
}

TEST_F(LifecycleTest, TransformHierarchyKeepsWorldPoseOnReparent) {
    Engine engine;
    GameObject* a = GameObject::create("A");
    GameObject* b = GameObject::create("B");
    a->transform().setPosition({10, 0, 0});
    a->transform().setRotation(quatFromEuler({0, 90, 0}));
    a->transform().setLocalScale({2, 2, 2});
    b->transform().setPosition({10, 0, 5});
    // Reparenting keeps the world pose, so position, rotation and scale relative to the new parent
    // must be worked out anew.
    b->transform().setParent(&a->transform());
    EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(10, 0, 5)), 0.f, 1e-5f);
    // Under a parent of scale 2 the local scale has to become 0.5, since 0.5 * 2 = 1.
    EXPECT_NEAR(glm::distance(b->transform().lossyScale(), Vec3(1, 1, 1)), 0.f, 1e-5f);
    // +90 about y turns +z into +x, so the local offset (0, 0, 5) world is (-2.5, 0, 0) local.
    EXPECT_NEAR(glm::distance(b->transform().localPosition(), Vec3(-2.5f, 0, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(a->transform().forward(), Vec3(1, 0, 0)), 0.f, 1e-6f);
    a->transform().setPosition({0, 0, 0});
    // The parent moved by -10 in x and takes the child from (10, 0, 5) to (0, 0, 5).
    EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(0, 0, 5)), 0.f, 1e-5f);
    b->transform().lookAt(Vec3(0, 0, 0));
    // Forward is the local +z axis; from (0, 0, 5) the way to the origin is -z.
    EXPECT_NEAR(glm::distance(b->transform().forward(), Vec3(0, 0, -1)), 0.f, 1e-5f);
    b->transform().rotateAround(Vec3(0, 0, 0), vecUp(), 90.f);
    // A quarter turn about y carries +z to +x, so (0, 0, 5) becomes (5, 0, 0). The facing turns as
    // well, from -z to -x, which keeps the object looking at the origin.
    EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(5, 0, 0)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(b->transform().forward(), Vec3(-1, 0, 0)), 0.f, 1e-4f);
    // The round trip must give back the same three angles. A yaw of 200 may not return as the
    // equivalent -160.
    Vec3 e = eulerFromQuat(quatFromEuler({30, 200, 10}));
    EXPECT_NEAR(e.x, 30.f, 1e-3f);
    EXPECT_NEAR(e.y, 200.f, 1e-3f);
    EXPECT_NEAR(e.z, 10.f, 1e-3f);
}

} // namespace
} // namespace tov
