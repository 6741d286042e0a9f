// A person's road through the game: the menu, single player, a level page, a level, start; the
// round; leaving the level returns to the menu, which shows the new best score's medals.

#include "app/PlayerBot.h"
#include "app/Systems.h"
#include "hunt/LevelManager.h"
#include "hunt/UIHandler.h"
#include "menu/MainMenu.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(PlayerRoad, MenuToLevelAndBackWithTheNewMedals) {
    Log::setStderrEnabled(false);
    Prefs::store().openInMemory();
    Prefs::setInt("PLAYER_PREFS_PRIVACY_CONSENT", 1);
    Screen::setSize(1280, 720);
    Input::reset();
    Engine engine;
    installSystems(engine, SystemsConfig::headless());
    GameObject* bot = GameObject::create("Player Bot");
    bot->addComponent<PlayerBot>();
    dontDestroyOnLoad(bot);

    ASSERT_TRUE(engine.loadSceneNow("Boot"));
    engine.run(3, 1.f / 60.f);
    ASSERT_EQ(engine.activeSceneName(), "MainMenu");
    MainMenu* menu = MainMenu::singleton.get();
    ASSERT_NE(menu, nullptr);
    menu->showGameTypeMenu();
    menu->OnSinglePlayerTapped();
    EXPECT_EQ(ApplicationState::mode, ApplicationMode::SINGLE_PLAYER);
    menu->firstOption->chooseLevel();  // GARDENING
    ASSERT_TRUE(menu->startGameButton->activeSelf());
    menu->startGame();
    engine.step(1.f / 60.f);
    ASSERT_EQ(engine.activeSceneName(), "House");

    // The bot plays the round through the real input.
    for (int i = 0; i < 60 * 120 && !(UIHandler::singleton && UIHandler::singleton->gameOverPanel->activeSelf()); ++i)
        engine.step(1.f / 60.f);
    ASSERT_TRUE(UIHandler::singleton->gameOverPanel->activeSelf());
    int best = Prefs::getInt("LEVEL_HIGHSCORE_House", 0);
    EXPECT_GT(best, 400);

    UIHandler::singleton->quitGame();
    engine.step(1.f / 60.f);  // the menu scene loads at the end of this frame
    ASSERT_EQ(engine.activeSceneName(), "MainMenu");
    engine.step(1.f / 60.f);  // and starts in the next
    menu = MainMenu::singleton.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->levels[0].highScore, best);
    menu->OnSinglePlayerTapped();
    auto* medal400 = menu->firstOption->medal400->getComponent<UiImage>();
    EXPECT_EQ(medal400->sprite.sprite->name, "medal_400_unlocked");
    EXPECT_EQ(menu->totalMedalScoreText->text, "x" + std::to_string(medalsForScore(best)));
    Log::setStderrEnabled(true);
}

} // namespace
} // namespace tov
