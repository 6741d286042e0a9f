// Scene and template files: fields and references are set, templates are instantiated, and a
// bad file is refused with a message naming the file, the object and the problem.

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneLoader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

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

class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        assets.write("templates/Crate.json", R"({"objects": [
            {"name": "Crate", "tag": "Box", "children": [{"name": "Lid"}],
             "components": [{"type": "Fields", "target": "Crate/Lid", "count": 7}]}]})");
    }
    test::TempDir assets;
};

TEST_F(SceneFiles, FieldsReferencesAndTemplatesAreSet) {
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
    EXPECT_EQ(a->tint, (Color{1.f, 128 / 255.f, 0.f, 1.f}));
    EXPECT_EQ(a->target.get(), &root->transform().find("B")->gameObject());  // inactive objects can be referenced
    ASSERT_EQ(a->targets.size(), 2u);
    EXPECT_EQ(a->targets[0].get(), &a->gameObject());
    EXPECT_EQ(a->prefab.name, "Crate");
    auto* c = GameObject::find("Root/C")->getComponent<Fields>();
    EXPECT_EQ(a->peer.get(), c);
    EXPECT_FALSE(c->enabled());
    a->onClick.invoke();
    EXPECT_EQ(c->clicks, 1);
    EXPECT_EQ(c->lastArg, "x");

    GameObject* crate = GameObject::find("Root/My Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag, "Box");
    EXPECT_EQ(crate->transform().localPosition(), Vec3(5, 0, 0));
    auto* cf = crate->getComponent<Fields>();
    EXPECT_EQ(cf->count, 7);
    EXPECT_EQ(cf->target.get(), &crate->transform().find("Lid")->gameObject());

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
        Engine engine({assets.path()});
        ASSERT_TRUE(engine.loadSceneNow("Good"));
        LogCapture log;
        Log::setStderrEnabled(false);
        EXPECT_FALSE(engine.loadSceneNow("Bad"));
        Log::setStderrEnabled(true);
        ASSERT_FALSE(log.lines().empty());
        std::string all;
        for (auto& l : log.lines()) all += l.text + "\n";
        for (const char* f : c.expected) EXPECT_NE(all.find(f), std::string::npos) << "missing '" << f << "' in:\n" << all;
        // The old scene is still there and nothing of the bad one was left behind.
        EXPECT_NE(GameObject::find("Survivor"), nullptr);
        EXPECT_EQ(SceneManager::activeSceneName(), "Good");
        EXPECT_EQ(engine.allObjects().size(), 1u);
    }
}

TEST_F(SceneFiles, MissingSceneIsReportedAndTheGameGoesOn) {
    Engine engine({assets.path()});
    LogCapture log;
    Log::setStderrEnabled(false);
    SceneManager::loadScene("Nowhere");
    engine.step(0.02f);
    Log::setStderrEnabled(true);
    EXPECT_TRUE(log.contains("Scene 'Nowhere' couldn't be loaded"));
}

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

} // namespace
} // namespace tov
