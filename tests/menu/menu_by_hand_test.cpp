// The menu played as a person plays it: clicks on the buttons where they are drawn and keys on the
// keyboard, through the scripted input and the real event handling. Escape goes back one panel at
// a time and asks before quitting; the level cards and details; the egg reset's question; the
// accessibility page and its key list; the name field's caret keys.

#include "app/Systems.h"
#include "hunt/EasterEgg.h"
#include "menu/AccessibilityPanel.h"
#include "menu/MainMenu.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"
#include "state/KeyBindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tov {
namespace {

// The tests go through click() and key(), which feed the scripted input and step the engine, so
// layout, hit testing and event handling all take part. MainMenu is mostly read to see which
// panels are shown; some tests open a panel by hand when reaching it would need a network game.
class MenuByHand : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Prefs::store().openInMemory();
        // Without a stored answer the consent dialog would open over the start menu and keep
        // Escape for itself.
        Prefs::setInt("PLAYER_PREFS_PRIVACY_CONSENT", 1);
        // The found eggs are static and would carry over from test to test. Cleared here and in
        // TearDown, they have to come from the foundEggsDict of the current test.
        EasterEggController::foundEasterEggs.reset();
        Screen::setSize(1280, 720);
        Input::reset();
        Device::setLanguageOverride(SystemLanguage::English);
        Device::setPlatform(PlatformKind::Desktop);
    }
    void TearDown() override {
        engine.reset();
        EasterEggController::foundEasterEggs.reset();
        // The text scale is global as well, and the accessibility test changes it; left larger, it
        // would alter the layout of later tests.
        setUiTextScale(1.f);
        Device::setLanguageOverride(std::nullopt);
        Device::setPlatform(PlatformKind::Desktop);
        ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
        Input::reset();
        Log::setStderrEnabled(true);
    }
    // Preferences and platform have to be set before this call. The three steps give the layout
    // time to settle, since click() relies on where things are drawn.
    void openMenu() {
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        ASSERT_TRUE(engine->loadSceneNow("MainMenu"));
        steps(3);
        ASSERT_TRUE(MainMenu::singleton);
    }
    MainMenu& menu() { return *MainMenu::singleton; }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine->step(1.f / 60.f);
    }
    /// Clicks the middle of the object at `path` under the menu canvas, where it is drawn.
    void click(const std::string& path) {
        GameObject* go = GameObject::find("MainMenuCanvas/" + path);
        ASSERT_NE(go, nullptr) << path;
        // A hidden object can still have a rectangle, and clicking there would hit whatever is
        // drawn in its place. Stopping here names the path instead.
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not shown";
        PixelRect r = uiScreenRect(*go);
        Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        Input::simulateMouseMove(at);
        // Press and release are queued together; the three steps then let the click be handled and
        // the newly opened panel be laid out, ready for the next click.
        Input::simulateMouseButton(0, true);
        Input::simulateMouseButton(0, false);
        steps(3);
    }
    // Also a press and release in one go, so one call is one key press however many steps follow.
    void key(Key k) {
        Input::simulateKey(k, true);
        Input::simulateKey(k, false);
        steps(2);
    }
    // Asks for the whole chain of parents: a panel that is active itself but lies in a hidden one
    // does not count as shown.
    static bool shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    static std::string textAt(const std::string& path) {
        GameObject* go = GameObject::find("MainMenuCanvas/" + path);
        auto* label = go ? go->getComponent<TextLabel>() : nullptr;
        // A wrong path gives a text that names it, so the comparison fails with the cause in its
        // message.
        return label ? label->text : "<no label at " + path + ">";
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(MenuByHand, EscapeGoesBackOnePanelAtATimeAndAsksBeforeQuitting) {
    openMenu();
    // The way in is start menu, game types, level cards, details; the Escapes below have to undo
    // it in the opposite order.
    click("Start Menu Panel/Play Button");
    ASSERT_TRUE(shown(menu().gameTypePanel));
    click("Game Type Panel/Single Player Button");
    ASSERT_TRUE(shown(menu().levelMenuPanel));
    click("Level Menu Panel/Card/Grid/Single level panel 2");
    ASSERT_TRUE(shown(menu().selectedLevelPanel));

    key(Key::Escape);
    EXPECT_FALSE(shown(menu().selectedLevelPanel));
    EXPECT_TRUE(shown(menu().levelMenuPanel));
    key(Key::Escape);
    EXPECT_FALSE(shown(menu().levelMenuPanel));
    EXPECT_TRUE(shown(menu().gameTypePanel));
    key(Key::Escape);
    EXPECT_FALSE(shown(menu().gameTypePanel));
    EXPECT_TRUE(shown(menu().startMenuPanel));
    // The key press that closes the game types must not also be taken by the start menu it
    // uncovers, which would ask at once.
    EXPECT_FALSE(shown(menu().quitQuestionPanel)) << "one panel per Escape";

    key(Key::Escape);
    EXPECT_TRUE(shown(menu().quitQuestionPanel));
    key(Key::Escape);  // Escape on the question is its "no"
    EXPECT_FALSE(shown(menu().quitQuestionPanel));
    // The engine only notes the wish to quit, so the test can go on and check both answers.
    EXPECT_FALSE(engine->quitRequested());

    click("Start Menu Panel/Quit Button");
    ASSERT_TRUE(shown(menu().quitQuestionPanel));
    click("Quit Question Panel/Card/No Button");
    EXPECT_FALSE(engine->quitRequested());
    click("Start Menu Panel/Quit Button");
    click("Quit Question Panel/Card/Yes Button");
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(MenuByHand, EscapeLeavesEveryPageForTheOneItCameFrom) {
    openMenu();
    // settings -> accessibility -> keys, then back the same way
    click("Start Menu Panel/Settings Button");
    ASSERT_TRUE(shown(menu().settingsPanel));
    click("Settings Panel/Card/Accessibility Button");
    ASSERT_TRUE(shown(menu().accessibilityPanel));
    // The accessibility page replaces the settings instead of lying over them, so going back has
    // to show them again.
    EXPECT_FALSE(shown(menu().settingsPanel));
    click("Accessibility Panel/Card/Keys Button");
    GameObject* keys = GameObject::find("MainMenuCanvas/Key Bindings Panel");
    ASSERT_TRUE(keys && keys->activeSelf());
    key(Key::Escape);
    EXPECT_FALSE(keys->activeSelf());
    EXPECT_TRUE(shown(menu().accessibilityPanel));
    key(Key::Escape);
    EXPECT_TRUE(shown(menu().settingsPanel));
    key(Key::Escape);
    EXPECT_TRUE(shown(menu().startMenuPanel));

    for (const char* button : {"Start Menu Panel/Legal Button", "Start Menu Panel/Credits Button"}) {
        SCOPED_TRACE(button);
        click(button);
        // Both texts take the place of the start menu. After Escape both panels are checked in
        // either round, whichever button was pressed.
        EXPECT_FALSE(shown(menu().startMenuPanel));
        key(Key::Escape);
        EXPECT_TRUE(shown(menu().startMenuPanel));
        EXPECT_FALSE(shown(menu().impressumPanel));
        EXPECT_FALSE(shown(menu().creditsPanel));
    }

    // a lobby list and a lobby notice go back to the game types by their own back buttons
    for (GameObject* lobby : {menu().gamesListPanel.get(), menu().waitForHostToStartGamePanel.get()}) {
        SCOPED_TRACE(lobby->name);
        // Opened by hand, without a network game. The start menu is hidden too, so the lobby panel
        // is the one that Escape has to deal with.
        lobby->setActive(true);
        menu().startMenuPanel->setActive(false);
        steps(1);
        key(Key::Escape);
        EXPECT_FALSE(lobby->activeSelf());
        EXPECT_TRUE(shown(menu().gameTypePanel));
        // Escape has just opened the game types; they are closed again so that the next panel
        // starts from the same state.
        menu().gameTypePanel->setActive(false);
    }

    // a card without a way back keeps Escape: nothing below it moves
    menu().adConsentDialog->gameObject().setActive(true);
    steps(1);
    key(Key::Escape);
    EXPECT_TRUE(menu().adConsentDialog->gameObject().activeSelf());
    EXPECT_FALSE(shown(menu().quitQuestionPanel));
}

TEST_F(MenuByHand, EscapeLeavesEveryLobbyPanel) {
    struct Case {
        // Pointers to members and not to objects: each case runs on a new menu, and they can be
        // applied to whichever one is current.
        Ref<GameObject> MainMenu::*panel;
        Ref<GameObject> MainMenu::*under;  // what it was opened over, shown again after Escape
    };
    const Case cases[] = {
        {&MainMenu::gamesListPanel, &MainMenu::gameTypePanel},
        {&MainMenu::clientsListPanel, &MainMenu::gameTypePanel},
        {&MainMenu::waitForHostToStartGamePanel, &MainMenu::gameTypePanel},
        {&MainMenu::waitForHostToSetupARPanel, &MainMenu::gameTypePanel},
        {&MainMenu::hostStartBlockerPanel, &MainMenu::gameTypePanel},
        {&MainMenu::networkHelpPanel, &MainMenu::gamesListPanel},
    };
    for (const Case& c : cases) {
        openMenu();
        GameObject* panel = (menu().*c.panel).get();
        ASSERT_NE(panel, nullptr);
        SCOPED_TRACE(panel->name);
        menu().startMenuPanel->setActive(false);
        // The help lies over the games list, so the list has to be open below it. For the other
        // panels the game types are not opened here; Escape itself must bring them up.
        if (c.under == &MainMenu::gamesListPanel) menu().gamesListPanel->setActive(true);
        panel->setActive(true);
        steps(1);
        key(Key::Escape);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_TRUE(shown(menu().*c.under));
        EXPECT_FALSE(shown(menu().quitQuestionPanel));
        // The old engine goes before openMenu() makes the next one, so two menus never exist side
        // by side.
        engine.reset();
    }
}

TEST_F(MenuByHand, SettingsOpenedFromTheHostsListCloseBackToIt) {
    openMenu();
    // the host's player list as hosting shows it
    menu().startMenuPanel->setActive(false);
    menu().clientsListPanel->setActive(true);
    steps(1);
    click("Clients List Panel/Card/Settings Button");
    // The settings have to remember which panel opened them; the rest of the test depends on that.
    ASSERT_TRUE(shown(menu().settingsPanel));
    EXPECT_FALSE(shown(menu().clientsListPanel));
    click("Settings Panel/Card/Back Button");
    EXPECT_FALSE(shown(menu().settingsPanel));
    EXPECT_TRUE(shown(menu().clientsListPanel)) << "back to the players, not to the start menu";
    EXPECT_FALSE(shown(menu().startMenuPanel));

    // The longer way round: the accessibility page in between must not make the settings forget
    // the players' list.
    click("Clients List Panel/Card/Settings Button");
    click("Settings Panel/Card/Accessibility Button");
    key(Key::Escape);  // accessibility -> settings
    EXPECT_TRUE(shown(menu().settingsPanel));
    key(Key::Escape);  // settings -> the list
    EXPECT_TRUE(shown(menu().clientsListPanel));
    EXPECT_FALSE(shown(menu().startMenuPanel));

    // opened from the start menu, they close to the start menu as before
    menu().clientsListPanel->setActive(false);
    menu().startMenuPanel->setActive(true);
    steps(1);
    click("Start Menu Panel/Settings Button");
    click("Settings Panel/Card/Back Button");
    EXPECT_TRUE(shown(menu().startMenuPanel));
    EXPECT_FALSE(shown(menu().clientsListPanel));
}

TEST_F(MenuByHand, OnAPhoneThereIsNoQuitButtonAndAnIphoneNeverAsks) {
    // The platform is chosen before the menu is built, and again before the second one below.
    Device::setPlatform(PlatformKind::IosSim);
    openMenu();
    EXPECT_FALSE(shown(menu().quitButton));
    key(Key::Escape);
    EXPECT_FALSE(shown(menu().quitQuestionPanel));
    engine.reset();
    Device::setPlatform(PlatformKind::AndroidSim);
    openMenu();
    EXPECT_FALSE(shown(menu().quitButton));
    // Android shows no quit button either, yet the key still leads to the question, while iOS
    // ignores it on the start menu.
    key(Key::Escape);  // the back key
    EXPECT_TRUE(shown(menu().quitQuestionPanel));
}

TEST_F(MenuByHand, LevelCardsAndTheDetailsShowNameBestMedalsAndEggs) {
    Prefs::setInt("LEVEL_HIGHSCORE_House", 352);
    // Two eggs, separated by commas, with one after the last. Only the first is hidden in House,
    // so its details must say 1 of 3 and not 2.
    Prefs::setString("foundEggsDict", "HOUSE_EGG_POND,NORTHPOLE_EGG_IGLOO,");
    openMenu();
    click("Start Menu Panel/Play Button");
    click("Game Type Panel/Single Player Button");
    // The number of the card is added to this prefix. It counts from 1, unlike the index that
    // showSelectedLevel() takes.
    const std::string card = "Level Menu Panel/Card/Grid/Single level panel ";
    EXPECT_EQ(textAt(card + "1/Name Band/Level name"), "GARDENING");
    EXPECT_EQ(textAt(card + "1/Best score"), "Best: 352");
    EXPECT_EQ(textAt(card + "2/Name Band/Level name"), "EAT, PRAY, HUNT!");
    EXPECT_EQ(textAt(card + "2/Best score"), "Best: 0");

    // the page dots: the first page dark, then the second
    auto dotColor = [&](int n) {
        GameObject* dot = GameObject::find("MainMenuCanvas/Level Menu Panel/Card/Page Dots/Dot " + std::to_string(n));
        return dot ? dot->getComponent<UiImage>()->color : Color{};
    };
    // Darker is read as less red. The dots are compared with each other and not with fixed
    // colours; if both were missing they would be equal and the check would fail.
    EXPECT_LT(dotColor(1).r, dotColor(2).r);
    click("Level Menu Panel/Card/Forward Button");
    EXPECT_LT(dotColor(2).r, dotColor(1).r);
    // The same first card now shows the seventh level, the first one of the second page.
    EXPECT_EQ(textAt(card + "1/Name Band/Level name"), "PIRATE BAY");
    click("Level Menu Panel/Card/Previous Button");

    click(card + "1");
    EXPECT_EQ(menu().levelBestScoreText->text, "Best: 352");
    // The stored 352 is shown as it is and also turned into medals, four of the seven.
    EXPECT_EQ(menu().levelMedalsText->text, "Medals: 4 of 7");
    EXPECT_EQ(menu().levelEggsText->text, "Eggs found: 1 / 3");
    click("Selected Level Panel/Card/Close Button");
    click(card + "2");  // three eggs hidden there, none found yet
    EXPECT_EQ(menu().levelEggsText->text, "Eggs found: 0 / 3");
    EXPECT_EQ(menu().levelMedalsText->text, "Medals: 0 of 7");
}

TEST_F(MenuByHand, TheEggResetSaysWhatItForgetsAndAsksFirst) {
    Prefs::setString("foundEggsDict", "HOUSE_EGG_POND,NORTHPOLE_EGG_IGLOO,");
    openMenu();
    click("Start Menu Panel/Settings Button");
    click("Settings Panel/Card/Reset Eggs Button");
    ASSERT_TRUE(shown(menu().eggResetQuestionPanel));
    // The number in the question comes from the two eggs stored above, counted over all levels.
    EXPECT_NE(menu().eggResetQuestionText->text.find("(2 found so far)"), std::string::npos)
        << menu().eggResetQuestionText->text;
    click("Egg Reset Question Panel/Card/No Button");
    EXPECT_FALSE(shown(menu().eggResetQuestionPanel));
    EXPECT_TRUE(EasterEggController::getEggIsFound("HOUSE_EGG_POND")) << "no means nothing is forgotten";
    // The stored entry is checked as well as the eggs in memory: after "no" both remain, after
    // "yes" the key is removed and not just emptied.
    EXPECT_TRUE(Prefs::hasKey("foundEggsDict"));

    click("Settings Panel/Card/Reset Eggs Button");
    click("Egg Reset Question Panel/Card/Yes Button");
    EXPECT_FALSE(shown(menu().eggResetQuestionPanel));
    EXPECT_FALSE(EasterEggController::getEggIsFound("HOUSE_EGG_POND"));
    EXPECT_FALSE(Prefs::hasKey("foundEggsDict"));
    EXPECT_TRUE(shown(menu().settingsPanel)) << "back on the settings";
}

TEST_F(MenuByHand, AccessibilityChoicesAreStoredAndTheKeyListRebindsByKeyPress) {
    openMenu();
    click("Start Menu Panel/Settings Button");
    click("Settings Panel/Card/Accessibility Button");
    const std::string page = "Accessibility Panel/Card/";
    EXPECT_EQ(textAt(page + "Text Size Button/Caption"), "100 %");
    click(page + "Text Size Button");
    // Stored as a whole percentage, 125, while the interface works with the factor 1.25. Two more
    // clicks lead back to 100, so the button goes round three sizes.
    EXPECT_EQ(Prefs::getInt("UI_TEXT_SCALE", -1), 125);
    EXPECT_EQ(textAt(page + "Text Size Button/Caption"), "125 %");
    EXPECT_FLOAT_EQ(uiTextScale(), 1.25f) << "the menu's texts grow at once";
    click(page + "Text Size Button");
    click(page + "Text Size Button");
    EXPECT_EQ(Prefs::getInt("UI_TEXT_SCALE", -1), 100);

    // Each switch is a pair of buttons named after the state they show. Clicking the Off button
    // therefore turns the setting on and stores 1, and the On button then stores 0.
    click(page + "Reduced Motion Off Button");
    EXPECT_EQ(Prefs::getInt("REDUCED_MOTION", -1), 1);
    click(page + "Reduced Motion On Button");
    EXPECT_EQ(Prefs::getInt("REDUCED_MOTION", -1), 0);
    click(page + "High Contrast Off Button");
    EXPECT_EQ(Prefs::getInt("HIGH_CONTRAST", -1), 1);

    click(page + "Keys Button");
    const std::string row = "Key Bindings Panel/Card/Rows/Key Row HINT/Key Button";
    EXPECT_EQ(textAt(row + "/Caption"), "H");
    click(row);
    // The question mark shows that the row is waiting; the next key pressed is taken as the new
    // binding.
    EXPECT_EQ(textAt(row + "/Caption"), "?");
    EXPECT_NE(textAt("Key Bindings Panel/Card/Prompt").find("Hint"), std::string::npos);
    key(Key::J);
    // The binding is stored under the name of the key, not as a number.
    EXPECT_EQ(Prefs::getString("KEY_BINDING_HINT"), "J");
    EXPECT_EQ(textAt(row + "/Caption"), "J");
    EXPECT_EQ(textAt("Key Bindings Panel/Card/Prompt"), "");

    // Escape while waiting keeps the old key and stays on the list
    click(row);
    // While a row waits, Escape only ends the waiting. Without that the same key would close the
    // list, as it does otherwise.
    key(Key::Escape);
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::HINT), Key::J);
    GameObject* keys = GameObject::find("MainMenuCanvas/Key Bindings Panel");
    EXPECT_TRUE(keys->activeSelf());
    // taking the jump key swaps it over
    click(row);
    // Hint had J and jumping had Space. Afterwards Hint has Space and FLY_TO_TARGET gets J, so no
    // action loses its key and no key serves both.
    key(Key::Space);
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::HINT), Key::Space);
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::FLY_TO_TARGET), Key::J);
    EXPECT_EQ(textAt("Key Bindings Panel/Card/Rows/Key Row FLY_TO_TARGET/Key Button/Caption"), "J");
    click("Key Bindings Panel/Card/Default Keys Button");
    EXPECT_EQ(textAt(row + "/Caption"), "H");
    // Going back to the defaults removes the stored entry instead of writing H into it.
    EXPECT_FALSE(Prefs::hasKey("KEY_BINDING_HINT"));
    // every action of the game's key table has its row
    for (const KeyActionInfo& a : KeyBindings::actions())
        EXPECT_NE(GameObject::find(std::string("MainMenuCanvas/Key Bindings Panel/Card/Rows/Key Row ") + a.name),
                  nullptr)
            << a.name;
}

TEST_F(MenuByHand, TheNameFieldTakesCaretKeysAndEscapeEndsOnlyTheEdit) {
    openMenu();
    click("Start Menu Panel/Settings Button");
    click("Settings Panel/Card/Name Field");
    InputField& field = *menu().playerNameInputField;
    ASSERT_TRUE(field.isFocused());
    Input::simulateText("Ana");
    steps(1);
    // The caret moves to the start, so J lands before the text: "Ana" becomes "JAna". End takes it
    // behind the last letter, and "!" makes "JAna!".
    key(Key::Home);
    Input::simulateText("J");
    steps(1);
    key(Key::End);
    Input::simulateText("!");
    steps(1);
    EXPECT_EQ(field.text, "JAna!");
    key(Key::Return);
    EXPECT_EQ(Prefs::getString("PLAYER_NAME"), "JAna!");
    EXPECT_EQ(ApplicationState::playerName, "JAna!");

    click("Settings Panel/Card/Name Field");
    // 26 letters are typed at once; the field stops at 20 and shows the note as the reason.
    Input::simulateText("abcdefghijklmnopqrstuvwxyz");
    steps(1);
    EXPECT_EQ(field.text.size(), 20u);
    GameObject* note = GameObject::find("MainMenuCanvas/Settings Panel/Card/Name Limit Note");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->activeSelf());
    EXPECT_EQ(note->getComponent<TextLabel>()->text, "At most 20 characters");
    // The focused field takes the first Escape, which also hides the note. Only the second one
    // reaches the settings page and closes it.
    key(Key::Escape);
    EXPECT_FALSE(field.isFocused());
    EXPECT_TRUE(shown(menu().settingsPanel)) << "that Escape only ended the edit";
    EXPECT_FALSE(note->activeSelf());
    key(Key::Escape);
    EXPECT_TRUE(shown(menu().startMenuPanel));
}

} // namespace
} // namespace tov
