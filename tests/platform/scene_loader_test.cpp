// Scene and template files: fields and references are set, templates are instantiated, and a
// bad file is refused with a message naming the file, the object and the problem.

#include "BuildPaths.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneLoader.h"
#include "Isolated.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// Writes scene and template files into a temporary directory, loads them through an Engine and
// checks either the objects that result or the logged error. Fields is the component those files
// fill in: its values, references and actions show what the loader set. For a refused file the
// tests also check that the scene loaded before it is untouched. Files that could exhaust the
// stack or memory are loaded in a child process, and the last tests load files just inside and
// just outside the limits.
class Fields : public Component {
public:
    int count = 0;
    float speed = 1.f;
    std::string title;
    bool on = false;
    Vec3 offset{0.f};
    Color tint;
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> targets;
    Template prefab;
    Ref<Fields> peer;
    ActionList onClick;
    int clicks = 0;
    std::string lastArg;
    void click() { ++clicks; }
    void named(std::string s) { lastArg = s; }

    static void describe(ComponentDescription<Fields>& d);
};

TOV_COMPONENT(Fields, "test: one field of every kind");
// The names given here are the keys the JSON files use. "type" and "enabled" also appear beside
// them in the files but are not fields of this component.
void Fields::describe(ComponentDescription<Fields>& d) {
    d.field("count", &Fields::count)
        .field("speed", &Fields::speed)
        .field("title", &Fields::title)
        .field("on", &Fields::on)
        .field("offset", &Fields::offset)
        .field("tint", &Fields::tint)
        .field("target", &Fields::target)
        .field("targets", &Fields::targets)
        .field("prefab", &Fields::prefab)
        .field("peer", &Fields::peer)
        .field("onClick", &Fields::onClick)
        .method("click", &Fields::click)
        .method("named", &Fields::named);
}

// GoogleTest makes a new fixture for each test, so each starts with a directory that holds the
// Crate template and nothing else.
class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // "Crate/Lid" is a path inside the template. It has to lead to the Lid of each instance,
        // even when the instance has another name.
        assets.write("templates/Crate.json", R"({"objects": [
            {"name": "Crate", "tag": "Box", "children": [{"name": "Lid"}],
             "components": [{"type": "Fields", "target": "Crate/Lid", "count": 7}]}]})");
    }
    test::TempDir assets;
};

TEST_F(SceneFiles, FieldsReferencesAndTemplatesAreSet) {
    // A refers to B and C, which come later in the file, so references can't be resolved while the
    // objects are still being read one by one. The scene also covers the short forms: one number
    // for a scale and a hex string for a colour.
    assets.write("scenes/Good.json", R"({"objects": [
        {"name": "Root", "layer": "Target", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
         "children": [
            {"name": "A", "components": [{"type": "Fields", "count": 3, "speed": 0.25, "title": "hello",
                "on": true, "offset": [0, 20, 20], "tint": "#ff8000", "target": "Root/B",
                "targets": ["Root/A", "Root/B"], "prefab": "Crate", "peer": "Root/C",
                "onClick": [{"target": "Root/C", "component": "Fields", "method": "click"},
                            {"target": "Root/C", "component": "Fields", "method": "named", "arg": "x"}]}]},
            {"name": "B", "active": false},
            {"name": "C", "components": [{"type": "Fields", "enabled": false}]},
            {"template": "Crate", "name": "My Crate", "position": [5, 0, 0]}
         ]}]})");
    Engine engine({assets.path()});
    ASSERT_TRUE(engine.loadSceneNow("Good"));
    GameObject* root = GameObject::find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->layer, 8);
    EXPECT_EQ(root->transform().localScale(), Vec3(2.f));
    auto* a = GameObject::find("Root/A")->getComponent<Fields>();
    EXPECT_EQ(a->count, 3);
    EXPECT_FLOAT_EQ(a->speed, 0.25f);
    EXPECT_EQ(a->title, "hello");
    EXPECT_TRUE(a->on);
    EXPECT_EQ(a->offset, Vec3(0, 20, 20));
    // 0x80 is 128, hence 128 / 255 for green; with six digits the alpha is 1.
    EXPECT_EQ(a->tint, (Color{1.f, 128 / 255.f, 0.f, 1.f}));
    EXPECT_EQ(a->target.get(), &root->transform().find("B")->gameObject());  // inactive objects can be referenced
    ASSERT_EQ(a->targets.size(), 2u);
    EXPECT_EQ(a->targets[0].get(), &a->gameObject());
    EXPECT_EQ(a->prefab.name, "Crate");
    auto* c = GameObject::find("Root/C")->getComponent<Fields>();
    EXPECT_EQ(a->peer.get(), c);
    EXPECT_FALSE(c->enabled());
    // Both actions go to C, one without an argument and one with "x". They run although C's
    // component is disabled.
    a->onClick.invoke();
    EXPECT_EQ(c->clicks, 1);
    EXPECT_EQ(c->lastArg, "x");

    // The scene's entry overrides the name and position, while the tag, the child and the
    // component come from the template.
    GameObject* crate = GameObject::find("Root/My Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag, "Box");
    EXPECT_EQ(crate->transform().localPosition(), Vec3(5, 0, 0));
    auto* cf = crate->getComponent<Fields>();
    EXPECT_EQ(cf->count, 7);
    // The instance is called "My Crate", so looking up "Crate/Lid" literally in the scene would
    // not find this Lid.
    EXPECT_EQ(cf->target.get(), &crate->transform().find("Lid")->gameObject());

    // A template can also be instantiated at run time through a Template field. No new name is
    // given, so it stays "Crate", and its reference must lead to its own Lid and not to that of
    // "My Crate".
    GameObject* spawned = instantiate(a->prefab, &root->transform());
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->name, "Crate");
    EXPECT_EQ(spawned->getComponent<Fields>()->target.get(), &spawned->transform().find("Lid")->gameObject());
}

struct BadCase {
    const char* label;
    const char* text;
    std::vector<const char*> expected;  // fragments the error must contain
};

TEST_F(SceneFiles, BadFilesAreRefusedWithFileObjectAndProblem) {
    const std::vector<BadCase> cases = {
        {"unknown component", R"({"objects": [{"name": "Root", "children": [{"name": "Kid",
            "components": [{"type": "NoSuchThing"}]}]}]})",
         {"Bad.json", "object 'Root/Kid'", "unknown component 'NoSuchThing'"}},
        {"unknown field", R"({"objects": [{"name": "Root", "components": [{"type": "Fields", "cuont": 1}]}]})",
         {"Bad.json", "object 'Root'", "component 'Fields'", "unknown field 'cuont'", "count"}},
        {"wrong type", R"({"objects": [{"name": "Root", "components": [{"type": "Fields", "count": "three"}]}]})",
         {"Bad.json", "object 'Root'", "field 'count'", "expected a whole number, got a string"}},
        {"fraction for an int", R"({"objects": [{"name": "Root", "components": [{"type": "Fields", "count": 2.5}]}]})",
         {"object 'Root'", "field 'count'", "whole number"}},
        {"dangling reference", R"({"objects": [{"name": "Root", "components": [{"type": "Fields", "target": "Root/Gone"}]}]})",
         {"Bad.json", "object 'Root'", "field 'target'", "dangling reference", "Root/Gone"}},
        {"unknown template", R"({"objects": [{"name": "Root", "components": [{"type": "Fields", "prefab": "Nope"}]}]})",
         {"Bad.json", "object 'Root'", "field 'prefab'", "no template 'Nope'"}},
        {"instance of an unknown template", R"({"objects": [{"template": "Missing", "name": "M"}]})",
         {"Bad.json", "object 'M'", "no template 'Missing'"}},
        {"bad action", R"({"objects": [{"name": "Root", "components": [{"type": "Fields",
            "onClick": [{"target": "Root", "component": "Fields", "method": "fly"}]}]}]})",
         {"object 'Root'", "field 'onClick'", "has no operation 'fly'"}},
        {"unknown layer", R"({"objects": [{"name": "Root", "layer": "Ceiling"}]})",
         {"object 'Root'", "unknown layer 'Ceiling'"}},
        {"unknown key", R"({"objects": [{"name": "Root", "positon": [0, 0, 0]}]})",
         {"object 'Root'", "unknown key 'positon'"}},
        {"malformed JSON", "{\"objects\": [\n  {\"name\": \"Root\",,}\n]}", {"Bad.json", "malformed JSON", "line 2"}},
        {"not a scene", R"([1, 2, 3])", {"Bad.json", "\"objects\""}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        assets.write("scenes/Good.json", R"({"objects": [{"name": "Survivor"}]})");
        assets.write("scenes/Bad.json", c.text);
        // A new engine for each case keeps one refused load from affecting the next.
        Engine engine({assets.path()});
        ASSERT_TRUE(engine.loadSceneNow("Good"));
        LogCapture log;
        Log::setStderrEnabled(false);
        EXPECT_FALSE(engine.loadSceneNow("Bad"));
        Log::setStderrEnabled(true);
        ASSERT_FALSE(log.lines().empty());
        std::string all;
        // The log lines are joined, so the fragments may be spread over several of them.
        for (auto& l : log.lines()) all += l.text + "\n";
        for (const char* f : c.expected) EXPECT_NE(all.find(f), std::string::npos) << "missing '" << f << "' in:\n" << all;
        // The old scene is still there and nothing of the bad one was left behind.
        EXPECT_NE(GameObject::find("Survivor"), nullptr);
        EXPECT_EQ(SceneManager::activeSceneName(), "Good");
        // Survivor alone: objects created before the problem was found must be gone again.
        EXPECT_EQ(engine.allObjects().size(), 1u);
    }
}

TEST_F(SceneFiles, MissingSceneIsReportedAndTheGameGoesOn) {
    Engine engine({assets.path()});
    LogCapture log;
    Log::setStderrEnabled(false);
    SceneManager::loadScene("Nowhere");
    // The request is given to SceneManager and the log is read after one frame, so the load may
    // happen during that step.
    engine.step(0.02f);
    Log::setStderrEnabled(true);
    EXPECT_TRUE(log.contains("Scene 'Nowhere' couldn't be loaded"));
}

// Parses the real asset files without creating an engine or any objects. A folder that doesn't
// exist is skipped, and files other than .json are ignored.
TEST_F(SceneFiles, EveryShippedSceneAndTemplateLoads) {
    namespace fs = std::filesystem;
    std::string shipped = TOVALINN_ASSET_DIR;
    for (const char* kind : {"scenes", "templates"}) {
        if (!fs::exists(shipped + "/" + kind)) continue;
        for (auto& entry : fs::directory_iterator(shipped + "/" + kind)) {
            if (entry.path().extension() != ".json") continue;
            SCOPED_TRACE(entry.path().string());
            SceneDescription desc;
            std::string error;
            EXPECT_TRUE(parseSceneFile(entry.path().string(), desc, error)) << error;
        }
    }
}

// ----------------------------------------------------------------------------- hostile files

std::string repeat(std::string_view part, int n) {
    std::string out;
    // n must not be negative: the cast would turn it into a huge size and reserve would throw.
    out.reserve(part.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += part;
    return out;
}

/// Children nested `levels` deep under one top object.
std::string nestedChildren(int levels) {
    // Each level opens one object and one array, so it adds two to the nesting depth; the closing
    // "]}" is repeated equally often.
    return R"({"objects": [)" + repeat(R"({"name": "n", "children": [)", levels) + R"({"name": "leaf"})" +
           repeat("]}", levels) + "]}";
}

// Uses std::string where BadCase has const char*, because many of these texts are put together at
// run time.
struct HostileCase {
    std::string label;
    std::string scene;
    std::vector<std::pair<std::string, std::string>> templates;  // name, text
    std::vector<std::string> expected;                            // fragments the error must contain
};

// Each of these once crashed the game or filled its memory. Run in a child process, so that a
// regression fails here instead of ending the test program; the child checks that the load was
// refused with the file and the problem named, and that the scene before it is untouched.
TEST_F(SceneFiles, HostileFilesAreRefusedAndTheSceneStays) {
    // 1e400 is beyond the largest double, about 1.8e308, and has to be refused, not read as
    // infinity. The template cycles come in two shapes: Loop leads to one further instance each
    // time and must meet the depth limit, while Tree and the Ping and Pong pair branch three ways
    // and must meet the object budget.
    const std::vector<HostileCase> cases = {
        {"number too large for a double in a field",
         R"({"objects": [{"name": "Root", "components": [{"type": "Fields", "speed": 1e400}]}]})", {},
         {"Hostile.json", "malformed JSON", "1e400"}},
        {"number too large for a double in a pose", R"({"objects": [{"name": "Root", "position": [0, -1e400, 0]}]})", {},
         {"Hostile.json", "malformed JSON"}},
        {"number too large in a template", R"({"objects": [{"template": "Huge"}]})",
         {{"Huge", R"({"objects": [{"name": "Huge", "scale": 1e999}]})"}},
         {"Huge.json", "malformed JSON"}},
        {"children nested 10,000 deep", nestedChildren(10000), {}, {"Hostile.json", "nested deeper than 128 levels"}},
        {"field value nested 50,000 arrays deep",
         R"({"objects": [{"name": "Root", "components": [{"type": "Fields", "title": )" + repeat("[", 50000) +
             repeat("]", 50000) + "}]}]}",
         {}, {"Hostile.json", "nested deeper than 128 levels (line 1)"}},
        {"template nested 10,000 deep", R"({"objects": [{"template": "Deep"}]})",
         {{"Deep", nestedChildren(10000)}}, {"Deep.json", "nested deeper"}},
        {"template that is an instance of itself", R"({"objects": [{"template": "Loop"}]})",
         {{"Loop", R"({"objects": [{"name": "Loop", "template": "Loop"}]})"}}, {"Loop.json", "nested too deep"}},
        {"template whose children instantiate it three times", R"({"objects": [{"template": "Tree"}]})",
         {{"Tree", R"({"objects": [{"name": "Tree", "children": [
             {"template": "Tree"}, {"template": "Tree"}, {"template": "Tree"}]}]})"}},
         {"Tree.json", "more than 100000 objects"}},
        {"two templates holding each other", R"({"objects": [{"template": "Ping"}]})",
         {{"Ping", R"({"objects": [{"name": "Ping", "children": [{"template": "Pong"}, {"template": "Pong"}, {"template": "Pong"}]}]})"},
          {"Pong", R"({"objects": [{"name": "Pong", "children": [{"template": "Ping"}, {"template": "Ping"}, {"template": "Ping"}]}]})"}},
         {"more than 100000 objects"}},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.label);
        assets.write("scenes/Good.json", R"({"objects": [{"name": "Survivor"}]})");
        assets.write("scenes/Hostile.json", c.scene);
        for (auto& [name, text] : c.templates) assets.write("templates/" + name + ".json", text);
        // The body runs in another process, so it reports through its exit code and printed text,
        // not through EXPECT. 0 means the file was refused as it should be, 1 that a check failed,
        // and 2 that even the good scene didn't load.
        auto child = test::runIsolated([&] {
            Engine engine({assets.path()});
            if (!engine.loadSceneNow("Good")) return 2;
            LogCapture log;
            Log::setStderrEnabled(false);
            bool loaded = engine.loadSceneNow("Hostile");
            Log::setStderrEnabled(true);
            std::string all;
            for (auto& l : log.lines()) all += l.text + "\n";
            int problems = 0;
            if (loaded) std::printf("loaded\n"), ++problems;
            for (auto& f : c.expected)
                if (all.find(f) == std::string::npos) std::printf("missing '%s' in:\n%.2000s\n", f.c_str(), all.c_str()), ++problems;
            // Bounds the message, so that an error about 50,000 brackets or 10,000 nested names
            // doesn't repeat them all in the log.
            if (all.size() > 20000) std::printf("the error is %zu bytes long\n", all.size()), ++problems;
            if (!GameObject::find("Survivor") || SceneManager::activeSceneName() != "Good" ||
                engine.allObjects().size() != 1u)
                std::printf("the old scene did not stay\n"), ++problems;
            return problems == 0 ? 0 : 1;
        });
        EXPECT_TRUE(child.ok()) << "child ended with " << child.code;
        // Templates have different names from case to case, so they are removed to keep them out
        // of the next one; the two scene files are simply overwritten.
        for (auto& [name, text] : c.templates) std::filesystem::remove(assets.path() + "/templates/" + name + ".json");
    }
}

TEST_F(SceneFiles, FilesWithinTheLimitsStillLoad) {
    // 60 levels of children are 122 brackets deep, under the limit of 128.
    assets.write("scenes/Deep.json", nestedChildren(60));
    Engine engine({assets.path()});
    ASSERT_TRUE(engine.loadSceneNow("Deep"));
    // The path goes through 60 objects named "n" down to the leaf, which shows that the innermost
    // object was built and not just parsed.
    EXPECT_NE(GameObject::find(repeat("n/", 60) + "leaf"), nullptr);
    // One bracket more than the limit is refused, naming the line of that bracket.
    SceneDescription desc;
    std::string error;
    EXPECT_FALSE(parseSceneText("{\"objects\": [\n" + repeat("[", 127) + repeat("]", 127) + "]}", "Edge.json", desc, error));
    EXPECT_EQ(error, "Edge.json: nested deeper than 128 levels (line 2)");
}

TEST_F(SceneFiles, TheObjectBudgetCountsTemplateInstances) {
    // A row is 1 + 999 objects; the scene's root and 99 rows fit in the budget, 100 rows do not.
    std::string row = R"({"objects": [{"name": "Row", "children": [)";
    // The comma goes before each entry but the first, since JSON allows none after the last.
    for (int i = 0; i < 999; ++i) row += std::string(i ? "," : "") + R"({"name": "c"})";
    assets.write("templates/Row.json", row + "]}]}");
    auto rows = [](int n) {
        std::string s = R"({"objects": [{"name": "Root", "children": [)";
        for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + R"({"template": "Row"})";
        return s + "]}]}";
    };
    // The row counts below are worked out from this limit, so a change to it stops the build here
    // and doesn't show up as a puzzling failure.
    static_assert(SceneBuilder::kMaxObjectsPerLoad == 100000);
    assets.write("scenes/Fits.json", rows(99));
    assets.write("scenes/TooMany.json", rows(100));
    Engine engine({assets.path()});
    ASSERT_TRUE(engine.loadSceneNow("Fits"));
    // 1 root + 99 rows of 1000 objects is 99,001, within the budget.
    EXPECT_EQ(engine.allObjects().size(), 1u + 99u * 1000u);
    LogCapture log;
    Log::setStderrEnabled(false);
    // 100 rows make 1 + 100 * 1000 = 100,001 objects, exactly one too many. It is therefore a
    // child of the last row that fails, and the message names the template file and the path
    // inside it.
    EXPECT_FALSE(engine.loadSceneNow("TooMany"));
    Log::setStderrEnabled(true);
    EXPECT_TRUE(log.contains("Scene 'TooMany' couldn't be loaded"));
    EXPECT_TRUE(log.contains("Row.json: object 'Row/c': this load would create more than 100000 objects"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Fits");
    // The refused load came close to the full budget before it failed, and the earlier scene must
    // still have exactly its own objects.
    EXPECT_EQ(engine.allObjects().size(), 1u + 99u * 1000u);
}

} // namespace
} // namespace tov
