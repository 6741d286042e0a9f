// What the player sees, drawn by the real renderer off screen (SDL's offscreen driver on Mesa):
// the in-level interface during a round, the game-over panel at 470, the level selection and
// the selected-level panel. Each picture is saved under the test's temporary folder (and, when
// TOVALINN_SCREENSHOT_DIR is set, there too, for looking at them) and checked where the layout
// puts its panels.

#include "app/Systems.h"
#include "hunt/LevelManager.h"
#include "hunt/UIHandler.h"
#include "menu/MainMenu.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/render/GLRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "state/ApplicationState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace tov {
namespace {

class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions wo;
        wo.width = 1280;
        wo.height = 720;
        wo.vsync = false;
        std::string error;
        window = Window::open(wo, error);
        if (window) renderer = GLRenderer::create(error);
        if (!window || !renderer) GTEST_SKIP() << "no OpenGL context can be made here: " << error;
        // a store on disk that saves, as in the game: no "not being saved" banner in the pictures
        ASSERT_TRUE(Prefs::open(profile.path()));
        Input::reset();
        Device::setLanguageOverride(SystemLanguage::English);
        Random::initState(3);
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
    }
    void TearDown() override {
        engine.reset();
        renderer.reset();
        window.reset();
        Prefs::store().openInMemory();
        Device::setLanguageOverride(std::nullopt);
        Log::setStderrEnabled(true);
    }
    void step(float seconds) {
        engine->advance(seconds, 1.f / 60.f);
    }
    Image shoot(const std::string& name) {
        engine->step(1.f / 60.f);  // lays the interface out for the current screen
        renderer->render(&uiDrawList());
        Image img;
        EXPECT_TRUE(renderer->capture(img));
        img.savePng(dir.path() + "/" + name + ".png");
        if (const char* keep = std::getenv("TOVALINN_SCREENSHOT_DIR")) img.savePng(std::string(keep) + "/" + name + ".png");
        return img;
    }
    static int distinctColours(const Image& img) {
        std::set<std::uint32_t> colours;
        for (int y = 0; y < img.height; y += 4)
            for (int x = 0; x < img.width; x += 4) {
                const std::uint8_t* p = img.pixel(x, y);
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return static_cast<int>(colours.size());
    }
    /// Average colour of the screen rectangle of an interface object (bottom-left pixel origin).
    static Vec3 average(const Image& img, GameObject& go, float inset = 6.f) {
        PixelRect r = go.getComponent<RectTransform>()->screenRect();
        Vec3 sum(0.f);
        int n = 0;
        for (int y = static_cast<int>(r.y + inset); y < static_cast<int>(r.y + r.height - inset); y += 2)
            for (int x = static_cast<int>(r.x + inset); x < static_cast<int>(r.x + r.width - inset); x += 2) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const std::uint8_t* p = img.pixel(x, img.height - 1 - y);
                sum += Vec3(p[0], p[1], p[2]);
                ++n;
            }
        return n ? sum / static_cast<float>(n) : Vec3(-1.f);
    }
    void startRound() {
        ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
        ApplicationState::NO_AR = true;
        ASSERT_TRUE(engine->loadSceneNow("House"));
        for (int i = 0; i < 600 && !(LevelManager::singleton && LevelManager::singleton->currentTarget); ++i)
            engine->step(1.f / 60.f);
        ASSERT_TRUE(LevelManager::singleton && LevelManager::singleton->currentTarget);
        step(1.f);
    }

    test::TempDir dir;
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
    test::TempDir profile;
    std::unique_ptr<Engine> engine;
};

TEST_F(Screens, InLevelInterfaceDuringARound) {
    startRound();
    Image img = shoot("in_level_round");
    EXPECT_GT(distinctColours(img), 200);
    UIHandler& ui = *UIHandler::singleton;
    // The clock panel (dark) at the top, the preview card (white frame) at the bottom left.
    Vec3 clock = average(img, ui.scoreText->gameObject().transform().parent()->gameObject());
    EXPECT_LT(clock.x + clock.y + clock.z, 3 * 150.f) << "the clock panel is dark";
    GameObject* card = GameObject::find("Follow Me Panel/Card");
    ASSERT_NE(card, nullptr);
    PixelRect cardRect = card->getComponent<RectTransform>()->screenRect();
    EXPECT_LT(cardRect.x, 100.f);
    EXPECT_LT(cardRect.y, 100.f);
    // The preview shows the target on its light background: more than one colour inside.
    GameObject* preview = GameObject::find("Follow Me Panel/Card/Preview");
    ASSERT_NE(preview, nullptr);
    Vec3 inside = average(img, *preview, 20.f);
    Vec3 bg(0.93f * 255, 0.95f * 255, 255.f);
    EXPECT_GT(glm::distance(inside, bg), 8.f) << "the preview shows its camera's picture of the target";
}

TEST_F(Screens, SinglePlayerGameOverAt470) {
    startRound();
    UIHandler::singleton->showGameOverSinglePlayer(470.f);
    Image img = shoot("game_over_470");
    GameObject* card = GameObject::find("Game Over Panel/Card");
    ASSERT_NE(card, nullptr);
    Vec3 c = average(img, *card, 60.f);
    EXPECT_GT(c.x, 180.f) << "the cream card is in the middle";
    EXPECT_EQ(UIHandler::singleton->finalScoreText->text, "470");
    // The seventh medal shows and is the unlocked picture.
    EXPECT_TRUE(UIHandler::singleton->medal470->gameObject().activeInHierarchy());
    Vec3 medal = average(img, UIHandler::singleton->medal470->gameObject(), 20.f);
    EXPECT_GT(medal.x, medal.z) << "a gold medal, warmer than blue";
}

TEST_F(Screens, StartMenuShowsTheLogoAndThePlayButton) {
    Prefs::setInt("PLAYER_PREFS_PRIVACY_CONSENT", 1);
    ASSERT_TRUE(engine->loadSceneNow("MainMenu"));
    step(0.2f);
    Image img = shoot("start_menu");
    EXPECT_GT(distinctColours(img), 200);
    GameObject* play = GameObject::find("Start Menu Panel/Play Button");
    ASSERT_NE(play, nullptr);
    Vec3 c = average(img, *play, 20.f);
    EXPECT_GT(c.y, c.x + 20.f) << "the play button is green";
    EXPECT_TRUE(MainMenu::singleton->mainLogoNOAR->activeInHierarchy());
}

TEST_F(Screens, LevelSelectionPageAndSelectedLevel) {
    Prefs::setInt("PLAYER_PREFS_PRIVACY_CONSENT", 1);  // no consent dialog over the menu
    Prefs::setInt("LEVEL_HIGHSCORE_House", 470);
    ASSERT_TRUE(engine->loadSceneNow("MainMenu"));
    step(0.2f);
    MainMenu& menu = *MainMenu::singleton;
    menu.OnSinglePlayerTapped();
    Image page = shoot("level_selection_page0");
    EXPECT_GT(distinctColours(page), 200);
    // Six panels on page 0; House (all medals) is green.
    for (SingleLevelOption* o : {menu.firstOption.get(), menu.secondOption.get(), menu.sixthOption.get()})
        EXPECT_TRUE(o->gameObject().activeInHierarchy());
    Vec3 first = average(page, menu.firstOption->gameObject(), 4.f);
    EXPECT_GT(first.y, first.x) << "the all-medals panel is green";
    menu.showSelectedLevel(0);
    Image selected = shoot("selected_level");
    GameObject* card = GameObject::find("Selected Level Panel/Card");
    ASSERT_NE(card, nullptr);
    EXPECT_GT(average(selected, *card, 100.f).x, 120.f);
    EXPECT_TRUE(menu.startGameButton->activeInHierarchy());
}

} // namespace
} // namespace tov
