// Scenes read ahead (ScenePreload): the read on a worker thread gives what the game thread would
// read, the engine takes it for the scene it loads and for no other, and whatever did not read
// ahead (a missing or damaged file) is read again and reported exactly as without reading ahead.

#include "TestSupport.h"
#include "audio/SoundFiles.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "platform/ScenePreload.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Image.h"
#include "platform/render/Mesh.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <optional>

namespace tov {
namespace {

// The parts of a description the engine builds from, compared field by field.
void expectSameObjects(const std::vector<ObjectDescription>& a, const std::vector<ObjectDescription>& b,
                       const std::string& where) {
    ASSERT_EQ(a.size(), b.size()) << where;
    for (size_t i = 0; i < a.size(); ++i) {
        const ObjectDescription &x = a[i], &y = b[i];
        const std::string at = where + "/" + x.name;
        EXPECT_EQ(x.name, y.name) << at;
        EXPECT_EQ(x.tag, y.tag) << at;
        EXPECT_EQ(x.layer, y.layer) << at;
        EXPECT_EQ(x.active, y.active) << at;
        EXPECT_EQ(x.position, y.position) << at;
        EXPECT_EQ(x.rotation, y.rotation) << at;
        EXPECT_EQ(x.scale, y.scale) << at;
        EXPECT_EQ(x.templateName, y.templateName) << at;
        ASSERT_EQ(x.components.size(), y.components.size()) << at;
        for (size_t c = 0; c < x.components.size(); ++c) {
            EXPECT_EQ(x.components[c].type, y.components[c].type) << at;
            EXPECT_EQ(x.components[c].info, y.components[c].info) << at;
            EXPECT_EQ(x.components[c].enabled, y.components[c].enabled) << at;
            EXPECT_TRUE(x.components[c].fields == y.components[c].fields) << at << " " << x.components[c].type;
        }
        expectSameObjects(x.children, y.children, at);
    }
}

template <class List>
bool holds(const List& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == name; });
}

void clearCaches() {
    ScenePreload::cancel();
    Sprites::clear();
    AudioClips::clear();
    Meshes::clear();
}

TEST(ScenePreload, ReadsAheadWhatTheGameThreadReadsForTheRealScenes) {
    clearCaches();
    const std::string dir = Engine::defaultAssetDir();
    for (const char* scene : {"MainMenu", "House"}) {
        SCOPED_TRACE(scene);
        ScenePreload::start(scene);
        EXPECT_TRUE(ScenePreload::pending());
        auto r = ScenePreload::take(scene, dir);
        ASSERT_TRUE(r);
        EXPECT_FALSE(ScenePreload::pending());
        ASSERT_TRUE(r->parsed);
        SceneDescription fresh;
        std::string error;
        ASSERT_TRUE(parseSceneFile(dir + "/scenes/" + scene + ".json", fresh, error)) << error;
        expectSameObjects(r->description.objects, fresh.objects, scene);
        // every template read is the file as the engine reads it
        for (const auto& [name, t] : r->templates) {
            SceneDescription file;
            ASSERT_TRUE(parseSceneFile(dir + "/templates/" + name + ".json", file, error)) << error;
            expectSameObjects(t->objects, file.objects, name);
        }
        // and every picture is the file decoded
        ASSERT_FALSE(r->pictures.empty());
        for (const auto& [name, img] : r->pictures) {
            Image file;
            ASSERT_TRUE(Image::load(dir + "/sprites/" + name + ".png", file, error)) << error;
            EXPECT_EQ(img->width, file.width) << name;
            EXPECT_TRUE(img->rgba == file.rgba) << name;
        }
    }
}

TEST(ScenePreload, FollowsTemplatesNamedByAFieldAndWhatTheyName) {
    clearCaches();
    // The level's settings name its interface template by a field; the interface names pictures
    // the level scene itself does not.
    const std::string dir = Engine::defaultAssetDir();
    auto r = ScenePreload::readNow("House");
    ASSERT_TRUE(r->parsed);
    std::string uiTemplate;
    std::vector<ObjectDescription> stack = r->description.objects;
    while (!stack.empty() && uiTemplate.empty()) {
        ObjectDescription o = std::move(stack.back());
        stack.pop_back();
        for (const ComponentEntry& c : o.components)
            if (c.type == "LevelSettings")
                for (const auto& [field, value] : c.fields)
                    if (field == "LevelUIPrefab" && value.isString()) uiTemplate = value.asString();
        for (auto& child : o.children) stack.push_back(std::move(child));
    }
    ASSERT_FALSE(uiTemplate.empty()) << "House has no LevelSettings with an interface template";
    ASSERT_TRUE(holds(r->templates, uiTemplate));
    std::vector<std::string> inScene, inTemplate;
    collectFieldTexts(r->description.objects, inScene);
    for (const auto& [name, t] : r->templates)
        if (name == uiTemplate) collectFieldTexts(t->objects, inTemplate);
    bool found = false;
    for (const std::string& text : inTemplate)
        if (std::find(inScene.begin(), inScene.end(), text) == inScene.end() &&
            std::filesystem::exists(dir + "/sprites/" + text + ".png")) {
            found = true;
            EXPECT_TRUE(holds(r->pictures, text)) << text << " (named only inside " << uiTemplate << ")";
        }
    EXPECT_TRUE(found) << "the interface template names no picture of its own";
    EXPECT_FALSE(r->meshes.empty()) << "House's models";
    EXPECT_FALSE(r->sounds.empty()) << "House's music and effects";
}

// A small asset folder: a scene with a picture, a sound and a template instance.
class ScenePreloadFolder : public ::testing::Test {
protected:
    void SetUp() override {
        clearCaches();
        picture("red", 3);
        picture("deep", 2);
        assets.write("sounds/tone.wav", test::makeToneWav(0.25));
        assets.write("templates/Crate.json", R"({"objects": [{"name": "Crate", "children": [
            {"name": "Label", "components": [{"type": "Image", "sprite": "deep"}]}]}]})");
        assets.write("scenes/Hall.json", R"({"objects": [
            {"name": "Canvas", "children": [
                {"name": "Swatch", "components": [{"type": "Image", "sprite": "red"}]},
                {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "tone"}]},
                {"template": "Crate", "name": "Crate"}]}]})");
    }
    void TearDown() override { clearCaches(); }
    void picture(const std::string& name, int size) {
        Image img;
        img.width = img.height = size;
        img.rgba.assign(static_cast<size_t>(size) * size * 4, 200);
        std::filesystem::create_directories(assets.path() + "/sprites");
        ASSERT_TRUE(img.savePng(assets.path() + "/sprites/" + name + ".png"));
    }
    // What a load of `scene` in a fresh engine logs (errors and warnings only) and whether it
    // loaded, read ahead or not.
    struct Load {
        bool ok = false;
        std::vector<std::string> problems;
    };
    Load load(const std::string& scene, bool ahead) {
        clearCaches();
        if (ahead) ScenePreload::start(scene, assets.path());
        Engine engine({assets.path()});
        LogCapture log;
        Load l;
        l.ok = engine.loadSceneNow(scene);
        for (const LogLine& line : log.lines())
            if (line.level != LogLevel::Info) l.problems.push_back(line.text);
        return l;
    }

    test::TempDir assets;
};

TEST_F(ScenePreloadFolder, TheEngineTakesTheReadForItsSceneAndKeepsWhatItHolds) {
    ScenePreload::start("Hall", assets.path());
    Engine engine({assets.path()});
    // what a load takes is in hand: the files can go
    auto r = ScenePreload::take("Hall", assets.path());
    ASSERT_TRUE(r && r->parsed);
    EXPECT_TRUE(holds(r->pictures, "red"));
    EXPECT_TRUE(holds(r->pictures, "deep")) << "named inside the template";
    EXPECT_TRUE(holds(r->templates, "Crate"));
    ASSERT_EQ(r->sounds.size(), 1u);
    EXPECT_EQ(r->sounds[0].name, "tone");
    ScenePreload::start("Hall", assets.path());  // again, for the engine to take
    ScenePreload::wait();
    std::filesystem::remove_all(assets.path() + "/sprites");
    std::filesystem::remove(assets.path() + "/templates/Crate.json");
    ASSERT_TRUE(engine.loadSceneNow("Hall"));
    EXPECT_FALSE(ScenePreload::pending());
    LogCapture log;
    ASSERT_TRUE(Sprites::loaded("red"));
    EXPECT_EQ(Sprites::get("red")->image->width, 3);
    EXPECT_EQ(Sprites::get("deep")->image->width, 2);
    EXPECT_TRUE(engine.templateCached("Crate"));
    EXPECT_TRUE(engine.instantiateTemplate("Crate", nullptr)) << "from the read, the file being gone";
    EXPECT_TRUE(AudioClips::loaded("tone"));
    EXPECT_TRUE(log.lines().empty()) << log.texts().front();
    // A picture cached before the read is kept: the read's copy goes.
    auto red = Sprites::get("red");
    picture("red", 5);
    ScenePreload::start("Hall", assets.path());
    ASSERT_TRUE(engine.loadSceneNow("Hall"));
    EXPECT_EQ(Sprites::get("red"), red);
}

TEST_F(ScenePreloadFolder, AReadForAnotherSceneOrFolderIsLeftAlone) {
    test::TempDir other;
    struct Case {
        const char* name;
        std::string scene, folder;
    } cases[] = {
        {"another scene", "Lobby", assets.path()},
        {"another asset folder", "Hall", other.path()},
    };
    assets.write("scenes/Lobby.json", R"({"objects": [{"name": "Empty"}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCaches();
        ScenePreload::start(c.scene, c.folder);
        Engine engine({assets.path()});
        ASSERT_TRUE(engine.loadSceneNow("Hall"));
        EXPECT_TRUE(ScenePreload::pending()) << "not taken";
        EXPECT_TRUE(Sprites::loaded("red")) << "read by the load itself";
        ScenePreload::cancel();
        EXPECT_FALSE(ScenePreload::pending());
    }
}

TEST_F(ScenePreloadFolder, WhatDoesNotReadAheadFailsAsItWouldWithoutReadingAhead) {
    struct Case {
        const char* name;
        std::function<void(test::TempDir&)> damage;
        bool loads;
        const char* reported;  // a fragment of the problem logged
    } cases[] = {
        {"a scene file that is not JSON", [](test::TempDir& d) { d.write("scenes/Hall.json", "{\"objects\": [ {"); },
         false, "Scene 'Hall' couldn't be loaded"},
        {"no scene file", [](test::TempDir& d) { std::filesystem::remove(d.file("scenes/Hall.json")); }, false,
         "there is no scene file"},
        {"a damaged picture", [](test::TempDir& d) { d.write("sprites/red.png", "not a picture at all"); }, false,
         "red"},
        {"a damaged template", [](test::TempDir& d) { d.write("templates/Crate.json", "{\"objects\": 7}"); }, false,
         "Crate"},
        {"a template with two roots",
         [](test::TempDir& d) { d.write("templates/Crate.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})"); },
         false, "exactly one root object"},
        {"a damaged sound", [](test::TempDir& d) { d.write("sounds/tone.wav", "RIFF and nothing"); }, false, "tone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.damage(assets);
        const Load plain = load("Hall", false);
        const Load ahead = load("Hall", true);
        EXPECT_EQ(plain.ok, c.loads);
        EXPECT_EQ(ahead.ok, plain.ok);
        EXPECT_EQ(ahead.problems, plain.problems);
        ASSERT_FALSE(plain.problems.empty());
        EXPECT_NE(plain.problems.front().find(c.reported), std::string::npos) << plain.problems.front();
    }
}

// With the real mixer on SDL's dummy driver: samples decoded ahead are the samples a first play
// decodes, and a clip waits for (or lets go of) samples still on their way.
class SoundsReadAhead : public ScenePreloadFolder {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) oldDriver = old;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        shutdownAudio();
        ScenePreloadFolder::SetUp();
        installAudio(false);
        if (audioIsSilent()) GTEST_SKIP() << "SDL's dummy audio driver could not be opened here";
    }
    void TearDown() override {
        ScenePreloadFolder::TearDown();
        shutdownAudio();
        if (oldDriver) ::setenv("SDL_AUDIODRIVER", oldDriver->c_str(), 1);
        else ::unsetenv("SDL_AUDIODRIVER");
    }
    static std::string bytes(Mix_Chunk* c) {
        return c ? std::string(reinterpret_cast<const char*>(c->abuf), c->alen) : std::string();
    }
    std::string decodedAtPlay(const std::string& name) {
        std::string error;
        Mix_Chunk* c = decodeForDevice(assets.file("sounds/" + name + ".wav"), error);
        std::string b = bytes(c);
        freeDeviceChunk(c);
        return b;
    }
    std::optional<std::string> oldDriver;
};

TEST_F(SoundsReadAhead, TheSamplesAreThoseAFirstPlayDecodes) {
    assets.write("sounds/long.wav", test::makeToneWav(3.0));
    const std::string expected = decodedAtPlay("tone");
    ASSERT_FALSE(expected.empty());
    // read ahead at launch, for the open device
    ScenePreload::start("Hall", assets.path());
    Engine engine({assets.path()});
    ASSERT_TRUE(engine.loadSceneNow("Hall"));
    {
        auto clip = AudioClips::get("tone");
        ASSERT_TRUE(clip && clip->hasChunkOrDecoding());
        EXPECT_EQ(bytes(clip->chunk()), expected);
    }
    // decoded in the background after the load
    for (const char* name : {"tone", "long"}) {
        SCOPED_TRACE(name);
        AudioClips::clear();
        auto clip = AudioClips::get(name);
        ASSERT_TRUE(clip);
        clip->decodeAhead();
        EXPECT_TRUE(clip->hasChunkOrDecoding());
        EXPECT_EQ(bytes(clip->chunk()), decodedAtPlay(name));
    }
    // let go of while the worker still converts: the device closes only after it
    AudioClips::clear();
    {
        auto clip = AudioClips::get("long");
        AudioClips::decodeAhead({"long", "no_such_sound", "long"});
        ASSERT_TRUE(clip->hasChunkOrDecoding());
        AudioClips::clear();
    }  // the last holder goes: its destructor waits for the worker and frees the samples
    auto clip = AudioClips::get("long");
    clip->decodeAhead();
    shutdownAudio();  // waits too
    EXPECT_FALSE(clip->hasChunkOrDecoding());
    EXPECT_EQ(clip->chunk(), nullptr) << "no device, no samples";
}

TEST_F(SoundsReadAhead, ASoundThatDoesNotDecodeIsReportedAtItsFirstPlayAsBefore) {
    // a header that reads (an MPEG stream in a WAV, with its sample count) over samples the
    // mixer cannot decode
    std::string wav = "WAVE";
    wav += std::string("fmt ") + std::string("\x10\0\0\0", 4);
    test::putLe(wav, 0x55, 2);     // MPEG layer 3
    test::putLe(wav, 1, 2);        // mono
    test::putLe(wav, 22050, 4);    // frames per second
    test::putLe(wav, 4000, 4);     // bytes per second
    test::putLe(wav, 1, 2);        // block
    test::putLe(wav, 0, 2);        // bits
    wav += std::string("fact") + std::string("\x04\0\0\0", 4);
    test::putLe(wav, 100, 4);
    wav += std::string("data") + std::string("\x64\0\0\0", 4) + std::string(100, '\x33');
    std::string file = "RIFF";
    test::putLe(file, wav.size(), 4);
    assets.write("sounds/broken.wav", file + wav);
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "decoded ahead" : "decoded at play");
        Engine engine({assets.path()});
        AudioClips::clear();
        auto clip = AudioClips::get("broken");
        ASSERT_TRUE(clip) << "its header reads";
        if (ahead) clip->decodeAhead();
        LogCapture log;
        EXPECT_EQ(clip->chunk(), nullptr);
        EXPECT_EQ(clip->chunk(), nullptr);
        ASSERT_EQ(log.lines().size(), 1u) << "once";
        EXPECT_NE(log.lines()[0].text.find("Sound 'broken' couldn't be decoded"), std::string::npos);
    }
}

} // namespace
} // namespace tov
