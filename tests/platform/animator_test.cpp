// Animation controllers: parameters drive transitions, clips move and show parts, and state
// behaviours hear when their state is left.

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/animation/Animator.h"

#include "Isolated.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// Shared log for RecordingBehaviour. It is global because a state's behaviours are named in the
// controller's JSON, so the test never holds a pointer to one. A test that reads it must clear it
// first.
std::vector<std::string> g_behaviourCalls;

class RecordingBehaviour : public StateMachineBehaviour {
public:
    // The name is read from the animator during the call, so the log also shows which state is
    // current at that moment. The expected "exit Count" means the exit hook has to run before the
    // animator switches its name to the next state.
    void onStateEnter(Animator& a) override { g_behaviourCalls.push_back("enter " + a.currentStateName()); }
    void onStateExit(Animator& a) override { g_behaviourCalls.push_back("exit " + a.currentStateName()); }
};
// Registers the class under the name that "behaviours" uses in kCountdown. A name without a
// registration is refused by parse, as the "Nobody" case below shows.
TOV_STATE_BEHAVIOUR(RecordingBehaviour);

class Beeper : public Component {
public:
    int beeps = 0;
    void beep() { ++beeps; }

    static void describe(ComponentDescription<Beeper>& d);
};
TOV_COMPONENT(Beeper, "test: counts animation events");
void Beeper::describe(ComponentDescription<Beeper>& d) {
    // Clip events find their method by this string, so it must match "method": "beep" in
    // kCountdown.
    d.method("beep", &Beeper::beep);
}

// Three is shown from 0 s to 1 s, Two from 1 s to 2 s, and the scale grows linearly from 1 to 4
// over 3 s, which makes it 1 + t. The exitTime of 1.0 is a share of the clip's length, not
// seconds: the test still expects Count at 1.5 s and Idle only after 3 s.
const char* kCountdown = R"({
  "parameters": {"run": false},
  "entry": "Idle",
  "states": [
    {"name": "Idle", "transitions": [{"to": "Count", "when": {"run": true}}]},
    {"name": "Count", "behaviours": ["RecordingBehaviour"],
     "clip": {"length": 3.0, "tracks": [
        {"path": "Three", "property": "active", "keys": [[0, 1], [1, 0]]},
        {"path": "Two", "property": "active", "keys": [[0, 0], [1, 1], [2, 0]]},
        {"path": "", "property": "localScale", "keys": [[0, 1, 1, 1], [3, 4, 4, 4]]}],
      "events": [{"time": 0.0, "method": "beep"}, {"time": 1.0, "method": "beep"}, {"time": 2.0, "method": "beep"}]},
     "transitions": [{"to": "Idle", "exitTime": 1.0}]}
  ]})";

TEST(AnimatorTest, ParameterStartsAClipThatEndsAtItsLength) {
    // The log outlives a test, so entries from an earlier run in the same process would break the
    // exact comparisons below.
    g_behaviourCalls.clear();
    std::string error;
    auto controller = AnimatorControllers::parse(kCountdown, "countdown", error);
    ASSERT_TRUE(controller) << error;
    Engine engine;
    GameObject* root = GameObject::create("Countdown");
    // Track paths are matched against child names, so "Three" and "Two" must be spelled as in the
    // clip. The empty path of the scale track means the animator's own object.
    GameObject* three = GameObject::create("Three", &root->transform());
    GameObject* two = GameObject::create("Two", &root->transform());
    auto* beeper = root->addComponent<Beeper>();
    auto* anim = root->addComponent<Animator>();
    anim->setController({"countdown", controller});
    EXPECT_EQ(anim->currentStateName(), "Idle");
    engine.advance(1.f, 0.1f);
    EXPECT_EQ(anim->currentStateName(), "Idle");

    anim->setBool("run", true);
    // Entering the state uses up no clip time. After this step and another 0.5 s the scale must be
    // 1.5; if the entering step counted, it would be 1.6.
    engine.step(0.1f);  // the transition happens in this frame's update
    EXPECT_EQ(anim->currentStateName(), "Count");
    EXPECT_EQ(g_behaviourCalls, (std::vector<std::string>{"enter Count"}));
    // Without this reset, Idle would meet its condition again once the clip has ended, and the
    // countdown could restart before the final check for Idle.
    anim->setBool("run", false);
    engine.advance(0.5f, 0.1f);  // 0.5 s into the clip
    EXPECT_TRUE(three->activeSelf());
    EXPECT_FALSE(two->activeSelf());
    EXPECT_NEAR(root->transform().localScale().x, 1.5f, 1e-4f);
    engine.advance(1.f, 0.1f);  // 1.5 s
    EXPECT_FALSE(three->activeSelf());
    EXPECT_TRUE(two->activeSelf());
    EXPECT_EQ(anim->currentStateName(), "Count");
    // The events at 0 s and 1 s have fired, so an event on the clip's very first instant counts
    // too. The one at 2 s is still ahead.
    EXPECT_EQ(beeper->beeps, 2);

    // 1.5 s + 1.6 s = 3.1 s, a little beyond the end, so the checks do not depend on rounding at
    // exactly 3 s.
    engine.advance(1.6f, 0.1f);  // past 3 s: the state is left, the behaviour hears it
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_EQ(g_behaviourCalls, (std::vector<std::string>{"enter Count", "exit Count"}));
    EXPECT_EQ(beeper->beeps, 3);
    // The last key's value must be applied although the final step overshoots the clip, and Idle
    // has no clip that would change it afterwards.
    EXPECT_NEAR(root->transform().localScale().x, 4.f, 1e-4f);
}

TEST(AnimatorTest, DisabledAnimatorHoldsItsPoseAndSwapsControllers) {
    std::string error;
    // The angles have to be interpolated as numbers. As orientations, 0 and 360 degrees are the
    // same, and blending between those would not turn the object at all.
    auto a = AnimatorControllers::parse(R"({"states": [{"name": "Walk", "clip": {"length": 1, "loop": true,
        "tracks": [{"path": "", "property": "localEulerAngles", "keys": [[0, 0, 0, 0], [1, 0, 360, 0]]}]}}]})", "walk", error);
    auto b = AnimatorControllers::parse(R"({"states": [{"name": "Stand"}]})", "stand", error);
    ASSERT_TRUE(a && b) << error;
    Engine engine;
    // A fixed step far longer than the test keeps physics steps out of it.
    engine.setFixedDeltaTime(100.f);
    GameObject* go = GameObject::create("Person");
    auto* anim = go->addComponent<Animator>();
    anim->setController({"walk", a});
    engine.advance(0.25f, 0.05f);
    // A quarter of the 1 s clip gives 0.25 * 360 = 90 degrees.
    EXPECT_NEAR(go->transform().localEulerAngles().y, 90.f, 0.5f);
    anim->setEnabled(false);
    // If the disabled animator still advanced, the clip would reach 0.75 s and the angle 270
    // degrees.
    engine.advance(0.5f, 0.05f);
    EXPECT_NEAR(go->transform().localEulerAngles().y, 90.f, 0.5f);
    anim->setEnabled(true);
    // The new controller's state is current at once; no frame is stepped before the check.
    anim->setController({"stand", b});
    EXPECT_EQ(anim->currentStateName(), "Stand");
    EXPECT_EQ(anim->runtimeAnimatorController().name, "stand");
}

TEST(AnimatorTest, BadControllersAreRefusedNamingTheProblem) {
    // Each text pairs one mistake with a fragment of the message it must cause. Only the fragment
    // is compared, so the wording around it may change.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"states": [{"name": "A", "transitions": [{"to": "B"}]}]})", "unknown state 'B'"},
        {R"({"states": [{"name": "A", "behaviours": ["Nobody"]}]})", "unknown state behaviour 'Nobody'"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A", "when": {"x": true}}]}]})", "unknown parameter 'x'"},
        {R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [{"property": "colour", "keys": [[0, 1]]}]}}]})", "unknown track property 'colour'"},
        {R"({"states": [{"name": "A", "clip": "no_such_clip"}]})", "no animation clip 'no_such_clip'"},
        {R"({"states": )", "malformed JSON"},
    };
    for (auto& [text, fragment] : cases) {
        // A fresh string for each case, so that a message left by an earlier case cannot satisfy
        // the search.
        std::string error;
        EXPECT_FALSE(AnimatorControllers::parse(text, "bad", error));
        EXPECT_NE(error.find(fragment), std::string::npos) << error;
    }
}

// Each of these once ended the game (an exception nobody caught, or a stack overflow); they run
// in a child process so that a regression fails the test instead of the test program.
TEST(AnimatorTest, HostileControllersAreRefusedNamingTheFile) {
    // The brackets are balanced and the JSON is well formed, so its depth is the only reason to
    // refuse it.
    std::string deep = R"({"states": [{"name": "A", "clip": )" + std::string(10000, '[') + std::string(10000, ']') + "}]}";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"states": [{"name": "A", "speed": 1e400}]})", "hostile.json: malformed JSON"},
        {R"({"states": [{"name": "A", "clip": {"length": 1e400}}]})", "number overflow"},
        {deep, "hostile.json: nested deeper than 64 levels"},
        {R"({"states": [{"name": "A", "speed": "fast"}]})", "hostile.json: "},
        {R"({"states": [{"name": "A", "behaviours": [1]}]})", "type must be string"},
        {R"({"states": [{"name": 7}]})", "hostile.json: "},
        {R"({"states": [3]})", "hostile.json: "},
        {R"({"states": [], "entry": 5})", "hostile.json: "},
        {R"({"parameters": [true], "states": []})", "hostile.json: "},
        {R"({"parameters": {"run": false}, "states": [{"name": "A", "transitions": [{"to": "A", "when": {"run": "yes"}}]}]})",
         "hostile.json: "},
        {R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [{"property": "active", "keys": [["x", 1]]}]}}]})",
         "type must be number"},
        {R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [7]}}]})", "hostile.json: "},
        {R"({"states": [{"name": "A", "clip": {"length": 1, "events": [{"time": "soon"}]}}]})", "hostile.json: "},
    };
    for (auto& [text, fragment] : cases) {
        // The deep case is over 20000 characters long, so the trace shows just the start of the
        // text.
        SCOPED_TRACE(text.substr(0, 120));
        // The child returns 0 only if the text is refused and the message holds the fragment. The
        // comma expressions print the reason and then yield 1 as the exit value.
        auto child = test::runIsolated([&] {
            std::string error;
            if (AnimatorControllers::parse(text, "hostile.json", error)) return std::printf("accepted\n"), 1;
            if (error.find(fragment) == std::string::npos) return std::printf("error: %s\n", error.c_str()), 1;
            return 0;
        });
        EXPECT_TRUE(child.ok()) << "child ended with " << child.code;
    }
}

TEST(AnimatorTest, AClipFileThatNamesItselfIsRefused) {
    test::TempDir assets;
    // The file's whole content is the string "self". In the place of a clip a string names a clip
    // file, so following it would lead back to this file without end.
    assets.write("animations/clips/self.json", R"("self")");
    assets.write("animations/clips/big.json", R"({"length": 1e400})");
    for (const char* clip : {"self", "big"}) {
        SCOPED_TRACE(clip);
        auto child = test::runIsolated([&] {
            Engine engine({assets.path()});
            AnimatorControllers::clear();
            std::string error;
            // The clip name is spliced between the quotes, giving "clip": "self" or "clip": "big".
            std::string text = std::string(R"({"states": [{"name": "A", "clip": ")") + clip + "\"}]}";
            if (AnimatorControllers::parse(text, "c.json", error)) return 1;
            // The message must name the clip's own file, such as "self.json: ", and not just the
            // controller "c.json" that refers to it.
            if (error.find(std::string(clip) + ".json: ") == std::string::npos) return std::printf("error: %s\n", error.c_str()), 1;
            return 0;
        });
        EXPECT_TRUE(child.ok()) << "child ended with " << child.code;
    }
}

} // namespace
} // namespace tov
