// The main menu: the start sequence, the settings switches, the consent dialog, and the level
// catalogue's medals, panels and pages.

#include "app/Systems.h"
#include "menu/MainMenu.h"
#include "platform/Advertising.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "state/ApplicationState.h"

#include <gtest/gtest.h>

#include <memory>

namespace tov {
namespace {

// The fixture leaves the preferences empty, so a test begins like a first start, consent dialog
// included, unless it stores something before openMenu(). The tests mostly call the handlers of
// MainMenu directly and read back preferences, sprites and recorded sounds; the last one goes
// through scripted input.
class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        // Each test gets a new store, but it outlives the engine: engine.reset() followed by
        // openMenu() therefore acts as a restart of the game with its saved data.
        Prefs::store().openInMemory();
        Screen::setSize(1280, 720);
        Input::reset();
        Device::setLanguageOverride(SystemLanguage::English);
        Device::setPlatform(PlatformKind::Desktop);
    }
    void TearDown() override {
        // The engine, and the menu with it, goes before the device and the language are put back,
        // so no living menu sees the change.
        engine.reset();
        Device::setLanguageOverride(std::nullopt);
        Log::setStderrEnabled(false);
        ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
        Log::setStderrEnabled(true);
    }
    // Not part of SetUp, because the menu reads language, name and high scores as it starts; a
    // test has to set them before this call.
    void openMenu() {
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        ASSERT_TRUE(engine->loadSceneNow("MainMenu"));
        engine->step(1.f / 60.f);
        ASSERT_TRUE(MainMenu::singleton);
    }
    // Valid only between openMenu() and engine.reset(). After a restart the reference has to be
    // fetched again.
    MainMenu& menu() { return *MainMenu::singleton; }
    static std::string spriteOf(GameObject* go) {
        auto* img = go ? go->getComponent<UiImage>() : nullptr;
        return img && img->sprite.sprite ? img->sprite.sprite->name : "<none>";
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(Menu, FirstStartOnAGermanDevice) {
    // No language is stored in the empty preferences, so the device's language decides, and it has
    // to be set before the menu starts.
    Device::setLanguageOverride(SystemLanguage::German);
    openMenu();
    EXPECT_EQ(ApplicationState::selectedLanguage, SelectedLanguage::GERMAN);
    // The default player name is itself a localized text, "Spieler" here and "Player" on an
    // English device.
    EXPECT_EQ(ApplicationState::playerName, "Spieler");
    ASSERT_TRUE(menu().adConsentDialog);
    EXPECT_TRUE(menu().adConsentDialog->gameObject().activeSelf());
    // The yes box is ticked beforehand, which is why pressing Done without touching anything
    // counts as consent.
    EXPECT_TRUE(menu().adConsentDialog->consent);
    EXPECT_EQ(menu().adConsentDialog->checkboxButtonYes->sprite.name, "button_checkmark_checked");
    EXPECT_TRUE(menu().musicOnButton->activeSelf());
    EXPECT_FALSE(menu().musicOffButton->activeSelf());
    EXPECT_TRUE(menu().volumeOnButton->activeSelf());
    EXPECT_EQ(menu().soundEffectVolume, 1.f);
    EXPECT_EQ(ApplicationState::controlType, ControlType::TAP);
    // The counter is missing before the first start, so 0 + 1 = 1.
    EXPECT_EQ(Prefs::getInt("countStarts", 0), 1);
    // The labels of the visible start menu are German too.
    GameObject* play = GameObject::find("Play Button/Caption");
    ASSERT_NE(play, nullptr);
    // Compared with the German table itself and not through the current language, so a wrongly
    // selected language cannot agree with itself.
    EXPECT_EQ(play->getComponent<TextLabel>()->text, ApplicationState::germanStrings.at("play_button"));
    // Desktop has no AR: the no-AR logo, no AR switch, every level on screen.
    EXPECT_FALSE(ApplicationState::SUPPORTS_AR);
    EXPECT_TRUE(ApplicationState::NO_AR);
    EXPECT_TRUE(menu().mainLogoNOAR->activeSelf());
    EXPECT_FALSE(menu().mainLogo->activeSelf());
    EXPECT_FALSE(menu().AROnButton->activeSelf());
    EXPECT_FALSE(menu().AROffButton->activeSelf());
    EXPECT_TRUE(menu().ARNotAvailableText->activeSelf());
}

TEST_F(Menu, BlankStoredNameCountsAsNoNameAndTheFieldStoresANewOne) {
    // The name is stored but holds only spaces; the menu falls back to the default as if there
    // were none.
    Prefs::setString("PLAYER_NAME", "   ");
    openMenu();
    EXPECT_EQ(ApplicationState::playerName, "Player");
    menu().setName("Ana");
    EXPECT_EQ(Prefs::getString("PLAYER_NAME", ""), "Ana");
    EXPECT_EQ(ApplicationState::playerName, "Ana");
    // The second start has only the preferences to go by: the name must come from there, and the
    // start counter rises to 2.
    engine.reset();
    openMenu();
    EXPECT_EQ(ApplicationState::playerName, "Ana");
    EXPECT_EQ(menu().playerNameInputField->text, "Ana");
    EXPECT_EQ(Prefs::getInt("countStarts", 0), 2);
}

TEST_F(Menu, ConsentDoneWithoutTouchingTheBoxesStoresOneAndHandsTrue) {
    openMenu();
    menu().adConsentDialog->doneButtonClicked();
    // The fallback of -1 tells "never stored" from a stored refusal, which is 0.
    EXPECT_EQ(Prefs::getInt("PLAYER_PREFS_PRIVACY_CONSENT", -1), 1);
    EXPECT_EQ(Advertising::metaData("gdpr", "consent"), std::optional<std::string>("true"));
    EXPECT_FALSE(menu().adConsentDialog->gameObject().activeSelf());
    engine.reset();
    openMenu();
    EXPECT_FALSE(menu().adConsentDialog->gameObject().activeSelf());  // it opens only until answered
    // Once answered, the dialog opens only on request. The second answer must replace both the
    // stored 1 and the value handed to advertising.
    menu().privacyButtonClicked();
    menu().adConsentDialog->checkboxNoTapped();
    EXPECT_EQ(menu().adConsentDialog->checkboxButtonNo->sprite.name, "button_checkmark_checked");
    menu().adConsentDialog->doneButtonClicked();
    EXPECT_EQ(Prefs::getInt("PLAYER_PREFS_PRIVACY_CONSENT", -1), 0);
    EXPECT_EQ(Advertising::metaData("gdpr", "consent"), std::optional<std::string>("false"));
}

TEST_F(Menu, SecondMenuIsRefused) {
    openMenu();
    // The capture has to exist before the second menu is made, or the error would be logged
    // unseen.
    LogCapture log;
    GameObject* extra = GameObject::create("Another Menu");
    extra->addComponent<MainMenu>();
    engine->step(1.f / 60.f);
    EXPECT_TRUE(log.has(LogLevel::Error, "MainMenu ALREADY EXISTS!"));
    // The refusal is judged by the singleton: it must still belong to the first object after the
    // second had its step.
    EXPECT_NE(&menu().gameObject(), extra);
}

TEST_F(Menu, SwitchesStoreTheirValues) {
    openMenu();
    // A known starting value: from AIM the first toggle gives TAP, stored as 0, and the second
    // gives AIM again, stored as 1.
    ApplicationState::controlType = ControlType::AIM;
    menu().toggleControlModeButton();
    EXPECT_EQ(ApplicationState::controlType, ControlType::TAP);
    EXPECT_EQ(Prefs::getInt("CONTROL_TYPE", -1), 0);
    menu().toggleControlModeButton();
    EXPECT_EQ(ApplicationState::controlType, ControlType::AIM);
    EXPECT_EQ(Prefs::getInt("CONTROL_TYPE", -1), 1);

    // Sounds from opening the menu are dropped, so that back() below is the click of the switch
    // itself.
    clearAudioEvents();
    menu().toggleVolumeButton();  // off: its own click is silent
    EXPECT_EQ(Prefs::getInt("SOUND_ON", -1), 0);
    ASSERT_FALSE(audioEvents().empty());
    EXPECT_EQ(audioEvents().back().clip, "click");
    // The click is still recorded when sound is off, only at volume 0, so the test looks at the
    // volume and not for a missing event. Switched on again, the click is already heard at 1.
    EXPECT_EQ(audioEvents().back().volume, 0.f);
    menu().toggleVolumeButton();
    EXPECT_EQ(audioEvents().back().volume, 1.f);

    menu().toggleMusicButton();
    EXPECT_EQ(Prefs::getInt("MUSIC_ON", -1), 0);
    EXPECT_EQ(menu().audioSource->playingClip(), nullptr);
}

TEST_F(Menu, MedalsPanelsAndPages) {
    // Regular levels at 470 (seven medals) and a seasonal one at 500.
    const char* regular[] = {"House", "Eat Pray Hunt", "Plimsa_1", "Big Map", "North_Pole",
                             "com.quillfen.tovalinn.westernsmall", "PirateBay", "com.quillfen.tovalinn.tortuga",
                             "com.quillfen.tovalinn.rubyvillage", "com.quillfen.tovalinn.samurailevel",
                             "com.quillfen.tovalinn.westerncity", "CloudsNeighborhood"};
    // All twelve regular levels get 470 first and three are then overwritten with 469, 100 and 99,
    // scores next to the medal limits. This has to happen before openMenu().
    for (const char* s : regular) Prefs::setInt(std::string("LEVEL_HIGHSCORE_") + s, 470);
    Prefs::setInt("LEVEL_HIGHSCORE_Eat Pray Hunt", 469);
    Prefs::setInt("LEVEL_HIGHSCORE_Plimsa_1", 100);
    Prefs::setInt("LEVEL_HIGHSCORE_Big Map", 99);
    Prefs::setInt("LEVEL_HIGHSCORE_Christmas free", 500);
    openMenu();
    // Twelve regular levels and four others. With six cards to a page that makes 6 + 6 + 4, so the
    // pages run from 0 to 2.
    ASSERT_EQ(menu().levels.size(), 16u);
    // A limit belongs to its medal: 99 gives none and 100 the first; 469 gives six and 470 all
    // seven.
    EXPECT_EQ(medalsForScore(99), 0);
    EXPECT_EQ(medalsForScore(100), 1);
    EXPECT_EQ(medalsForScore(469), 6);
    EXPECT_EQ(medalsForScore(470), 7);
    // A copy, so the high scores in the menu stay as stored. All 16 levels are raised to 470, yet
    // the four outside the regular twelve must add nothing.
    std::vector<Level> allAt470 = menu().levels;
    for (Level& l : allAt470) l.highScore = 470;
    EXPECT_EQ(tov::totalMedalScore(allAt470), 84);  // twelve regular levels x 7

    menu().OnSinglePlayerTapped();
    // 9 levels at 7, one at 6, one at 1, one at 0; the seasonal 500 adds nothing.
    EXPECT_EQ(menu().totalMedalScore, 9 * 7 + 6 + 1 + 0);
    // 63 + 6 + 1 + 0 = 70.
    EXPECT_EQ(menu().totalMedalScoreText->text, "x70");
    EXPECT_EQ(menu().levelSelectPage, 0);
    EXPECT_FALSE(menu().levelSelectPreviousButton->activeSelf());
    EXPECT_TRUE(menu().levelSelectForwardButton->activeSelf());
    // The six cards are filled anew for each page. This same object shows House now and the
    // Christmas level on page 2.
    auto* first = menu().firstOption.get();
    EXPECT_EQ(spriteOf(&first->gameObject()), "level_panel_green");  // House at 470 on a page
    EXPECT_EQ(spriteOf(first->medal470.get()), "medal_470_unlocked");
    auto* second = menu().secondOption.get();  // Eat Pray Hunt at 469
    // One point short of the last medal: the card stays white, with the 450 medal unlocked and the
    // 470 one locked.
    EXPECT_EQ(spriteOf(&second->gameObject()), "level_panel_white");
    EXPECT_EQ(spriteOf(second->medal450.get()), "medal_450_unlocked");
    EXPECT_EQ(spriteOf(second->medal470.get()), "medal_450_locked_tiny");
    auto* fourth = menu().fourthOption.get();  // Big Map at 99
    EXPECT_EQ(spriteOf(fourth->medal100.get()), "medal_100_locked_tiny");

    // The selected-level panel never turns green.
    menu().showSelectedLevel(0);
    EXPECT_EQ(menu().levelNameText->text, "GARDENING");
    EXPECT_EQ(menu().levelDifficultyText->text, "EASY LEVEL");
    EXPECT_TRUE(menu().startGameButton->activeSelf());
    // The details use the same SingleLevelOption class as the cards. House has all seven medals
    // and its card is green, so white here shows that the panel is treated differently.
    SingleLevelOption* big = menu().selectedLevelPanel->getComponentInChildren<SingleLevelOption>();
    EXPECT_EQ(spriteOf(&big->gameObject()), "level_panel_white");
    menu().closeSelectedLevel();

    // Two pages forward, from 0 to 2, the last one: the forward button goes, and cards five and
    // six have no level to show.
    menu().selectLevelForward();
    menu().selectLevelForward();
    EXPECT_EQ(menu().levelSelectPage, 2);
    EXPECT_TRUE(menu().levelSelectPreviousButton->activeSelf());
    EXPECT_FALSE(menu().levelSelectForwardButton->activeSelf());
    EXPECT_FALSE(menu().fifthOption->gameObject().activeSelf());
    EXPECT_FALSE(menu().sixthOption->gameObject().activeSelf());
    // Page 2 starts with the seasonal Christmas morning: yellow, seven themed medals.
    EXPECT_EQ(spriteOf(&first->gameObject()), "level_panel_yellow");
    EXPECT_EQ(spriteOf(first->medal470.get()), "medal_any_unlocked_tiny_xmas");
    auto* halloween = menu().thirdOption.get();
    // No score is stored for this level, so even its first medal is locked, drawn in its own
    // theme.
    EXPECT_EQ(spriteOf(halloween->medal100.get()), "medal_any_locked_tiny_halloween");
}

TEST_F(Menu, LockedLevelShowsWhatItNeeds) {
    openMenu();
    // Level is copied, so the raised requirement does not touch the catalogue. The 5 passed below
    // is the number of medals owned, against 12 needed.
    Level locked = menu().levels[3];
    locked.medalsRequiredForUnlock = 12;
    SingleLevelOption* page = menu().firstOption.get();
    menu().levelMenuPanel->setActive(true);
    page->updateSingleLevelOptionState(locked, 5);
    EXPECT_EQ(spriteOf(&page->gameObject()), "level_panel_red");
    EXPECT_TRUE(page->bigMedalRequired->activeSelf());
    EXPECT_FALSE(page->medal100->activeSelf());
    // The small card shows just the number, while the details panel, given the same level, writes
    // the whole sentence.
    EXPECT_EQ(page->amountOfMedalsRequiredText->getComponent<TextLabel>()->text, "x12");
    menu().selectedLevelPanel->setActive(true);
    SingleLevelOption* big = menu().selectedLevelPanel->getComponentInChildren<SingleLevelOption>();
    big->updateSingleLevelOptionState(locked, 5);
    EXPECT_EQ(big->amountOfMedalsRequiredText->getComponent<TextLabel>()->text, "You need 12 medals to unlock this level");
    EXPECT_FALSE(isPlayable(locked, 5));
}

// Every level's name fits the dark band of its card on one line, however long it is, and a short
// name shown after a long one on the same card is drawn at the designed size again.
TEST_F(Menu, EveryLevelNameFitsItsCardsBand) {
    openMenu();
    menu().levelMenuPanel->setActive(true);
    SingleLevelOption* card = menu().firstOption.get();
    ASSERT_TRUE(card->levelNameLabel);
    TextLabel& name = *card->levelNameLabel;
    // Size and band are taken before the loop, because filling the card may shrink the font. Both
    // are the measure for all levels that follow.
    const float designed = name.fontSize;
    const Rect band = uiRectInCanvas(name.gameObject());
    bool someShrank = false;
    for (const Level& level : menu().levels) {
        // 1000 medals are far above the 84 that the twelve regular levels can give together.
        card->updateSingleLevelOptionState(level, 1000);
        // The half pixel leaves room for rounding in the text measurement.
        EXPECT_LE(name.preferredWidth(), band.width + 0.5f) << level.levelName;
        EXPECT_LE(name.preferredHeight(), band.height + 0.5f) << level.levelName;
        EXPECT_LE(name.fontSize, designed);
        // Remembers whether any name needed shrinking; if none did, the fitting checks would pass
        // without testing it.
        someShrank = someShrank || name.fontSize < designed;
    }
    EXPECT_TRUE(someShrank) << "TROUBLE IN THE CLOUDS is too long for the band at the designed size";
    card->updateSingleLevelOptionState(menu().levels[0], 1000);
    // Equal and not merely close: the size has to come back to the designed value after the long
    // names, not be carried over from the last one.
    EXPECT_EQ(name.fontSize, designed);

    // the selected-level panel's title, one line above the difficulty
    menu().selectedLevelPanel->setActive(true);
    TextLabel& title = *menu().levelNameText;
    const float titleSize = title.fontSize;
    const Rect line = uiRectInCanvas(title.gameObject());
    for (int i = 0; i < static_cast<int>(menu().levels.size()); ++i) {
        // showSelectedLevel() counts cards on the current page, so the page is set first: level 15
        // is on page 15 / 6 = 2 as card 15 % 6 = 3.
        menu().levelSelectPage = i / 6;
        menu().showSelectedLevel(i % 6);
        EXPECT_LE(title.preferredHeight(), line.height + 0.5f) << title.text;
    }
    menu().levelSelectPage = 0;
    menu().showSelectedLevel(0);
    EXPECT_EQ(title.fontSize, titleSize);
}

TEST_F(Menu, StartButtonLoadsTheLevelScene) {
    openMenu();
    menu().OnSinglePlayerTapped();
    // Cards count from 0, so 1 is the second level of the first page.
    menu().showSelectedLevel(1);
    menu().startGame();
    EXPECT_EQ(ApplicationState::selectedLevelIdentifier, std::optional<std::string>("Eat Pray Hunt"));
    // The chosen identifier is set at once, but the scene is checked only after a step has had the
    // chance to load it.
    engine->step(1.f / 60.f);
    EXPECT_EQ(engine->activeSceneName(), "Eat Pray Hunt");
}

} // namespace
} // namespace tov

namespace tov {
namespace {

TEST_F(Menu, TheNameFieldEditsAndStoresTheName) {
    Prefs::setInt("PLAYER_PREFS_PRIVACY_CONSENT", 1);  // no consent dialog over the settings
    openMenu();
    menu().showSettingsMenu();
    // A step after opening the settings lets the layout place the field before its rectangle is
    // read.
    engine->step(1.f / 60.f);
    PixelRect r = menu().playerNameInputField->gameObject().getComponent<RectTransform>()->screenRect();
    Vec2 centre(r.x + r.width / 2.f, r.y + r.height / 2.f);
    Input::simulateMouseMove(centre);
    // Press and release are fed in separate frames here, so the field sees a button held down and
    // then let go.
    Input::simulateMouseButton(0, true);
    engine->step(1.f / 60.f);
    Input::simulateMouseButton(0, false);
    engine->step(1.f / 60.f);
    ASSERT_TRUE(menu().playerNameInputField->isFocused());
    Input::simulateText("Jo");
    // Text and Return are queued together; the three steps that follow take the letters in first
    // and then let Return finish the edit and store the name.
    Input::simulateKey(Key::Return, true);
    Input::simulateKey(Key::Return, false);
    engine->run(3, 1.f / 60.f);
    EXPECT_EQ(Prefs::getString("PLAYER_NAME", ""), "Jo");
    EXPECT_EQ(ApplicationState::playerName, "Jo");
}

} // namespace
} // namespace tov
