// The built-in player in the menus taps only the screen that will take the tap.

#include "app/MenuBot.h"
#include "app/Systems.h"
#include "menu/AdConsentDialog.h"
#include "menu/MainMenu.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Screen.h"

#include <gtest/gtest.h>

#include <memory>

namespace tov {
namespace {

class MenuBotTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Prefs::store().openInMemory();
        Screen::setSize(1280, 720);
        Input::reset();
        Device::setLanguageOverride(SystemLanguage::English);
        Device::setPlatform(PlatformKind::Desktop);
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        ASSERT_TRUE(engine->loadSceneNow("MainMenu"));
        engine->step(1.f / 60.f);
        ASSERT_TRUE(MainMenu::singleton);
        // the first start's consent dialog, answered as it is
        MainMenu::singleton->adConsentDialog->doneButtonClicked();
        engine->step(1.f / 60.f);
    }
    void TearDown() override {
        engine.reset();
        Input::reset();
        Device::setLanguageOverride(std::nullopt);
        Log::setStderrEnabled(true);
    }
    static bool shown(const Ref<GameObject>& panel) { return panel && panel->activeInHierarchy(); }
    std::unique_ptr<Engine> engine;
};

TEST_F(MenuBotTest, TapsNothingWhileTheSceneIsBeingReplaced) {
    MainMenu& before = *MainMenu::singleton;
    ASSERT_TRUE(shown(before.startMenuPanel));
    GameObject* go = GameObject::create("Menu Bot");
    dontDestroyOnLoad(go);
    auto* bot = go->addComponent<MenuBot>();
    bot->role = MenuBot::Role::JoinFirst;
    bot->tapPause = 0.f;

    // The scene is replaced at the end of this frame: a tap on its play button would land on the
    // play button of the next one.
    engine->loadScene("MainMenu");
    engine->step(1.f / 60.f);
    ASSERT_NE(MainMenu::singleton.get(), &before);
    bot->setEnabled(false);
    engine->step(1.f / 60.f);
    engine->step(1.f / 60.f);
    EXPECT_TRUE(shown(MainMenu::singleton->startMenuPanel));
    EXPECT_FALSE(shown(MainMenu::singleton->gameTypePanel));

    // with the new scene in place the bot goes on through it (and is stopped before it joins)
    bot->setEnabled(true);
    int frames = 0;
    while (!shown(MainMenu::singleton->gameTypePanel) && frames < 10) {
        engine->step(1.f / 60.f);
        ++frames;
    }
    bot->setEnabled(false);
    EXPECT_TRUE(shown(MainMenu::singleton->gameTypePanel)) << frames << " frames";
}

} // namespace
} // namespace tov
