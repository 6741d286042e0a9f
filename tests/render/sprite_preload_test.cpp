// Pictures read ahead: Sprites::preload and the render system reading what a scene names.

#include "TestSupport.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tov {
namespace {

// Both tests work the same way: write small pictures, trigger the reading ahead, delete the
// sprites folder, then ask Sprites::get for names. With the files gone, a sprite that comes back
// must have been loaded earlier. Sprites is reached through static calls and outlives a fixture,
// so it is cleared before and after each test.
class SpritePreload : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"red", "green", "blue", "deep"}) picture(name, 3);
        // The name "deep" appears only in this template, so a scene reaches it only by using
        // Crate.
        assets.write("templates/Crate.json", R"({"objects": [{"name": "Crate", "children": [
            {"name": "Label", "components": [{"type": "Image", "sprite": "deep"}]}]}]})");
        engine = std::make_unique<Engine>(EngineConfig{assets.path()});
        Sprites::clear();
    }
    void TearDown() override { Sprites::clear(); }
    void picture(const std::string& name, int size) {
        Image img;
        img.width = img.height = size;
        img.rgba.assign(static_cast<size_t>(size) * size * 4, 200);
        std::filesystem::create_directories(assets.path() + "/sprites");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(img.savePng(assets.path() + "/sprites/" + name + ".png"));
    }
    // Takes the files away: what get() finds now was read before.
    void removePictures() { std::filesystem::remove_all(assets.path() + "/sprites"); }

    test::TempDir assets;
    std::unique_ptr<Engine> engine;
};

TEST_F(SpritePreload, ReadsEachNamedPictureOnceAndLeavesTheRestToGet) {
    // The list mixes a duplicate, a missing file, a path leading out of the folder and an empty
    // name; "blue" comes last to show that none of them stops the rest.
    Sprites::preload({"red", "green", "red", "no_such_picture", "../red", "", "blue"});
    removePictures();
    for (const char* name : {"red", "green", "blue"}) {
        SCOPED_TRACE(name);
        auto s = Sprites::get(name);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->image->width, 3);
        EXPECT_EQ(s->image->rgba.size(), 3u * 3u * 4u);
        EXPECT_EQ(Sprites::get(name), s) << "one sprite per name";
    }
    EXPECT_NE(Sprites::get("red")->id, Sprites::get("green")->id);
    // Capturing starts after preload, so the message found must come from get().
    LogCapture log;
    EXPECT_FALSE(Sprites::get("no_such_picture"));
    EXPECT_TRUE(log.contains("There is no picture 'no_such_picture'")) << "get() still reports a missing one";
    // An already loaded sprite is kept as it is.
    auto red = Sprites::get("red");
    // The file on disk is now 5 wide, so a width of 3 below rules out a second read.
    picture("red", 5);
    Sprites::preload({"red"});
    EXPECT_EQ(Sprites::get("red"), red);
    EXPECT_EQ(Sprites::get("red")->image->width, 3);
}

TEST_F(SpritePreload, ARenderSystemReadsThePicturesASceneAndItsTemplatesName) {
    auto& render = engine->add<RenderSystem>(std::make_unique<NullRenderer>());
    SceneDescription desc;
    std::string error;
    ASSERT_TRUE(parseSceneText(R"({"objects": [
        {"name": "Canvas", "children": [
            {"name": "Swatch", "components": [{"type": "Image", "sprite": "green"}]},
            {"template": "Crate", "name": "Crate"}]}]})",
                               "pictures.json", desc, error))
        << error;
    render.sceneDescribed(desc);
    removePictures();
    EXPECT_TRUE(Sprites::get("green")) << "named by a field of the scene";
    EXPECT_TRUE(Sprites::get("deep")) << "named inside a template the scene uses";
    LogCapture log;
    // red.png still existed when sceneDescribed ran, so its absence here shows that the folder is
    // not loaded wholesale.
    EXPECT_FALSE(Sprites::get("red")) << "not named: not read";
}

} // namespace
} // namespace tov
