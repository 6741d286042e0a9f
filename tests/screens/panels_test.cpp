// Every panel of the main menu and of the in-level interface, in English, German and Portuguese,
// drawn by the real renderer off screen. For each picture the layout of the same frame is checked:
// nothing drawn later covers a button the player can press, every caption fits on its button,
// every label's text fits its box and no two texts are written over each other. With TOVALINN_SCREENSHOT_DIR set the pictures are kept there
// ("<language>_<panel>.png") for looking at them.
//
// The banner that tells the player their progress is not being saved is shown here too, with the
// settings store made to fail the way a full disk fails, and gone again once the disk recovers.

#include "hunt/LevelManager.h"
#include "hunt/UIHandler.h"
#include "menu/AccessibilityPanel.h"
#include "menu/MainMenu.h"
#include "menu/ServerAnnouncementReader.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/FaultyVfs.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Window.h"
#include "platform/audio/Audio.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiSystem.h"
#include "screens/LayoutChecks.h"
#include "screens/Shots.h"
#include "state/Accessibility.h"
#include "state/ApplicationState.h"
#include "state/SaveStatusNotice.h"
#include "TestSupport.h"
#include "app/Systems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tov {
namespace {

// Pairs the two language settings a run needs: `system` goes to the device override in SetUp,
// before an engine exists, and `game` is set in freshEngine once the systems are installed. `name`
// ends up in picture file names and traces.
struct Language {
    const char* name;
    SystemLanguage system;
    SelectedLanguage game;
};

// Both parameterised suites and the banner text test at the end run over this table, so a new row
// adds runs to all of them. The names double as gtest parameter names: they must be unique and
// made of letters, digits or underscores.
const Language kLanguages[] = {
    {"en", SystemLanguage::English, SelectedLanguage::ENGLISH},
    {"de", SystemLanguage::German, SelectedLanguage::GERMAN},
    {"pt", SystemLanguage::Portuguese, SelectedLanguage::PORTUGUESE},
};

// gtest prints the language by its name
void PrintTo(const Language& l, std::ostream* os) { *os << l.name; }

// A null reference is skipped silently, so a panel that the scene does not have gives a picture
// without it instead of a crash.
void show(const Ref<GameObject>& go, bool on = true) {
    if (go) go->setActive(on);
}

/// The child of `parent` at `path` ("A/B"), active or not.
GameObject* childAt(GameObject& parent, const std::string& path) {
    GameObject* at = &parent;
    // `begin` marks the start of the next path segment. For "Countdown/Go" the first pass finds
    // the slash at 9, takes "Countdown" and moves `begin` to 10; the second finds no slash, takes
    // "Go" and leaves the loop.
    size_t begin = 0;
    while (at && begin <= path.size()) {
        size_t end = path.find('/', begin);
        std::string name = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        GameObject* next = nullptr;
        // There is no early exit, so among children with the same name the last one wins.
        for (Transform* c : at->transform().children())
            if (c->gameObject().name == name) next = &c->gameObject();
        // A segment without a match makes `at` null, which ends the loop and is returned as "not
        // found".
        at = next;
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return at;
}

// A panel of the menu: how to open it from a freshly started menu.
struct MenuPanel {
    // Used for the picture's file name and for the failure trace, so it has to be unique within
    // the list or a later picture overwrites an earlier one.
    const char* name;
    // An ASSERT inside one of these functions leaves that function alone: the failure is recorded,
    // and the caller still draws and checks whatever is open at that moment.
    std::function<void(MainMenu&)> open;
};

// Built on the first call and shared by the tests after that. The functions capture nothing and
// get the menu as an argument, so they hold no pointer into an engine that has since been
// replaced.
const std::vector<MenuPanel>& menuPanels() {
    static const std::vector<MenuPanel> panels = {
        {"start_menu", [](MainMenu&) {}},
        {"game_type", [](MainMenu& m) { m.showGameTypeMenu(); }},
        {"settings", [](MainMenu& m) { m.showSettingsMenu(); }},
        {"settings_ar_on_aim",
         [](MainMenu& m) {
             // as on a phone with AR: the switch instead of the note
             m.showSettingsMenu();
             // The note and the switch are set by hand, so the result does not depend on whether
             // the machine running the test has AR.
             show(m.ARNotAvailableText, false);
             show(m.AROnButton);
             m.toggleControlModeButton();
         }},
        {"settings_ar_off",
         [](MainMenu& m) {
             m.showSettingsMenu();
             show(m.ARNotAvailableText, false);
             show(m.AROffButton);
         }},
        {"legal", [](MainMenu& m) { m.showImpressumPage(); }},
        {"level_selection",
         [](MainMenu& m) {
             m.showGameTypeMenu();
             m.OnSinglePlayerTapped();
         }},
        {"selected_level",
         [](MainMenu& m) {
             m.showGameTypeMenu();
             m.OnSinglePlayerTapped();
             m.showSelectedLevel(0);
         }},
        {"selected_level_locked",
         [](MainMenu& m) {
             m.showGameTypeMenu();
             m.OnSinglePlayerTapped();
             m.showSelectedLevel(5);
         }},
        {"consent_dialog", [](MainMenu& m) { m.privacyButtonClicked(); }},
        {"announcement",
         [](MainMenu& m) {
             auto* reader = m.gameObject().getComponent<ServerAnnouncementReader>();
             ASSERT_NE(reader, nullptr);
             show(reader->serverAnnouncementPanel);
             reader->serverAnnouncementTitle->text = "Tovalinn AR";
             reader->serverAnnouncementDescription->text = "Two new levels are waiting for you.";
         }},
        {"games_list",
         [](MainMenu& m) {
             // The panel is opened without going through the start menu's own buttons. A start
             // menu left active would be drawn in the same picture, and its buttons and texts
             // would enter the layout checks.
             show(m.startMenuPanel, false);
             m.showGameListPanel();
             // One long and one short name, so the rows are checked with captions of clearly
             // different width.
             m.addGame("Maximiliane's Game", "192.168.178.120:7777");
             m.addGame("Bo's Game", "192.168.178.31:7777");
             ASSERT_TRUE(m.joinAddressInputField);
             m.joinAddressInputField->setText("192.168.178.120:7777");
         }},
        {"network_help",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             show(m.gamesListPanel);
             m.toggleNetworkHelpPanel();
         }},
        {"clients_list",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             m.showClientListPanel();
             for (const char* name : {"Hana", "Maximiliane", "Jun"}) m.addClient(name);
             m.tagetAmountSetNewValue(10);
             ASSERT_TRUE(m.hostAddressText);
             m.hostAddressText->text = replacePlaceholder(ApplicationState::getLocalizedString("lobby_your_address"),
                                                          "192.168.178.120, 10.0.0.7");
         }},
        {"clients_list_full",
         [](MainMenu& m) {
             // sixteen players: the list goes into columns and its cells get lower
             show(m.startMenuPanel, false);
             m.showClientListPanel();
             // Numbers divisible by three get the long name: 3, 6, 9, 12 and 15, so five long
             // names are spread among eleven short ones and do not all fall in neighbouring rows.
             for (int i = 1; i <= 16; ++i) m.addClient((i % 3 ? "Player " : "Maximiliane ") + std::to_string(i));
         }},
        {"wait_for_host_to_start",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             show(m.waitForHostToStartGamePanel);
         }},
        {"wait_for_host_to_setup_ar",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             show(m.waitForHostToSetupARPanel);
         }},
        {"host_start_blocker",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             show(m.hostStartBlockerPanel);
         }},
        {"client_connect_error",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             show(m.clientConnectErrorPanel);
         }},
        // the connection error's other reasons, over the panel each comes up on
        {"connection_lost_in_lobby",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             m.showWaitForHostToStartGame();
             m.showConnectionError("lobby_connection_lost");
         }},
        {"game_already_started",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             m.showWaitForHostToStartGame();
             m.showConnectionError("lobby_game_already_started");
         }},
        {"host_failed",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             m.showClientListPanel();
             m.showConnectionError("lobby_host_failed");
         }},
        {"address_invalid",
         [](MainMenu& m) {
             show(m.startMenuPanel, false);
             m.showGameListPanel();
             m.showConnectionError("lobby_address_invalid");
         }},
        {"credits", [](MainMenu& m) { m.showCreditsPage(); }},
        {"start_menu_pad_frame",
         [](MainMenu&) {
             // the frame a pad's first press shows, then one step down to the legal button
             UiNavigation* nav = UiNavigation::current();
             ASSERT_NE(nav, nullptr);
             nav->move(UiNavigation::Direction::Down);
             nav->move(UiNavigation::Direction::Down);
             ASSERT_TRUE(nav->frameShown());
         }},
        {"key_bindings_pad_frame",
         [](MainMenu& m) {
             m.showSettingsMenu();
             m.showAccessibilityPanel();
             m.gameObject().getComponent<AccessibilityPanel>()->showKeyBindings();
             UiNavigation::current()->focus(
                 GameObject::find("MainMenuCanvas/Key Bindings Panel/Card/Rows/Key Row ZOOM_IN/Key Button"));
         }},
        {"quit_question", [](MainMenu& m) { m.askToQuit(); }},
        {"egg_reset_question",
         [](MainMenu& m) {
             m.showSettingsMenu();
             m.askResetEggHunt();
         }},
        {"settings_name_at_limit",
         [](MainMenu& m) {
             m.showSettingsMenu();
             ASSERT_TRUE(m.playerNameInputField);
             // The field is activated before the text is set, so the name is laid out in a field
             // that is being edited. The text given is 22 characters long.
             m.playerNameInputField->activate();
             m.playerNameInputField->setText("Maximiliane Musterfrau");
         }},
        {"accessibility",
         [](MainMenu& m) {
             m.showSettingsMenu();
             m.showAccessibilityPanel();
         }},
        {"accessibility_all_on",
         [](MainMenu& m) {
             m.showSettingsMenu();
             m.showAccessibilityPanel();
             auto* page = m.gameObject().getComponent<AccessibilityPanel>();
             ASSERT_NE(page, nullptr);
             // These calls toggle rather than set, so the outcome depends on the state the page
             // starts from. The settings store stays open across the panels of a test, and what
             // one entry stores there can still be read by those after it.
             page->toggleReducedMotion();
             page->toggleHighContrast();
         }},
        {"key_bindings_waiting",
         [](MainMenu& m) {
             m.showSettingsMenu();
             m.showAccessibilityPanel();
             auto* page = m.gameObject().getComponent<AccessibilityPanel>();
             ASSERT_NE(page, nullptr);
             page->showKeyBindings();
             page->rebindKey("FLY_TO_TARGET");
         }},
    };
    return panels;
}

// A panel of the in-level interface: how to open it during a running round.
struct LevelPanel {
    const char* name;
    std::function<void(UIHandler&)> open;
};

// Same scheme as menuPanels: one shared list of functions without captures. Each function gets the
// handler of a round that already has a target, as startRound makes sure of.
const std::vector<LevelPanel>& levelPanels() {
    static const std::vector<LevelPanel> panels = {
        {"round", [](UIHandler&) {}},
        {"side_menu", [](UIHandler& ui) { ui.toggleSideMenu(); }},
        {"setup_ar_hint",
         [](UIHandler& ui) {
             // with AR, before placement, all three buttons showing (world sharing on iOS)
             show(ui.followMePanel, false);
             show(ui.setupARHintPanel);
             ui.enableSetupARButton();
             show(ui.ARWorldShareButton);
             show(ui.resetARSetupButton);
         }},
        {"world_share", [](UIHandler& ui) { ui.toggleARWorldSharePanel(); }},
        {"help", [](UIHandler& ui) { ui.toggleHelpARScanPanel(); }},
        {"big_preview", [](UIHandler& ui) { ui.toggleBigFollowCamPreviewPanel(); }},
        {"confirm_skip", [](UIHandler& ui) { ui.skipButtonPressed(); }},
        {"confirm_exit", [](UIHandler& ui) { ui.toggleConfirmExitPanel(); }},
        {"accept_skip_vote", [](UIHandler& ui) { show(ui.acceptSkipVotePanel); }},
        {"found_it", [](UIHandler& ui) { show(ui.FoundItUI); }},
        {"other_player_faster",
         [](UIHandler& ui) {
             show(ui.OtherPlayerFasterUI);
             // Takes a label found among the panel's children and replaces its text with the
             // translated sentence, with a long player name in place of the placeholder, so that
             // the fit is checked on a wide text.
             auto* label = ui.OtherPlayerFasterUI->getComponentInChildren<TextLabel>();
             ASSERT_NE(label, nullptr);
             label->text = replacePlaceholder(ApplicationState::getLocalizedString("game_action_another_player_found"),
                                              "Maximiliane");
         }},
        {"found_egg",
         [](UIHandler& ui) {
             show(ui.foundEggPanel);
             show(ui.eggsLeftImage);
             if (ui.eggsLeftText) ui.eggsLeftText->gameObject().setActive(true);
         }},
        {"all_eggs_found",
         [](UIHandler& ui) {
             show(ui.foundAllEggsPanel);
             ui.allEggsFound->text = ApplicationState::getLocalizedString("game_eastern_all_eggs_found");
         }},
        {"countdown_go",
         [](UIHandler& ui) {
             // Looked up through childAt because it also finds inactive children.
             GameObject* countdown = childAt(ui.gameObject(), "Countdown");
             GameObject* go = childAt(ui.gameObject(), "Countdown/Go");
             ASSERT_TRUE(countdown && go);
             // Both levels are switched on, since an active child under an inactive parent is
             // still not active in the hierarchy and would not be drawn.
             countdown->setActive(true);
             go->setActive(true);
         }},
        {"wait_for_clients", [](UIHandler& ui) { show(ui.waitForClientsPanel); }},
        {"wait_for_others", [](UIHandler& ui) { ui.showWaitForOthers(); }},
        {"game_over_single", [](UIHandler& ui) { ui.showGameOverSinglePlayer(470.f); }},
        {"game_over_multiplayer", [](UIHandler& ui) { ui.showGameOverMultiPlayer(7, 123.f, 2); }},
        {"network_error", [](UIHandler& ui) { ui.showNetworkError(); }},
    };
    return panels;
}

// Declared ahead because checkLevelPanels, defined inside the class below, calls it before its
// definition.
int grownLabels();

// Fixture for drawing panels in one language. SetUp opens the window and the profile, a test then
// starts a menu or a round in a new engine, opens a panel, calls shoot and after it checkLayout,
// and TearDown takes things down in reverse. The engine is replaced for each panel, while window,
// renderer and settings store live for the whole test, so stored settings carry over from panel to
// panel.
class PanelShots : public ::testing::TestWithParam<Language>, protected test::OffscreenShots {
protected:
    void SetUp() override {
        WindowOptions wo;
        // Default size. TOVALINN_SCREEN_SIZE, for example "1920x1080", replaces both numbers; a
        // value that cannot be parsed leaves them as they are.
        wo.width = 1280;
        wo.height = 720;
        // the screenshot script draws the panels at other sizes too
        if (const char* size = std::getenv("TOVALINN_SCREEN_SIZE")) std::sscanf(size, "%dx%d", &wo.width, &wo.height);
        open(wo);
    }
    // Kept apart from SetUp so that a derived fixture can pass its own size. When no OpenGL
    // context can be made, the skip returns from openShots before the profile is opened; gtest
    // then leaves out the test body but still calls TearDown, which therefore has to cope with a
    // null engine, renderer and window.
    void open(const WindowOptions& wo) {
        // a store on disk that saves: no banner unless a test makes the disk fail
        openShots(wo, GetParam().system);
    }
    void TearDown() override {
        // The engine goes before closeShots, which releases the renderer and the window and
        // requires the engine to be gone.
        engine.reset();
        // The text scale is global state outside the engine, so a test at 150 percent would
        // otherwise leak into the next one.
        setUiTextScale(1.f);
        closeShots();
    }

    // Common start of startMenu and startRound. Pointers and references into the previous engine's
    // scene must not be used after this call.
    void freshEngine() {
        // Reset explicitly first: the assignment below alone would construct the new engine while
        // the old one is still alive.
        engine.reset();
        // Undoes the scale a previous panel may have set, so a larger scale seen later was applied
        // after this point.
        setUiTextScale(1.f);
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        // Set before the callers load their scene, so the scene's start code already sees the
        // language of the case.
        ApplicationState::setGameLanguage(GetParam().game);
    }
    MainMenu& startMenu() {
        freshEngine();
        // EXPECT and not ASSERT, because ASSERT needs a function returning void and this one
        // returns a reference.
        EXPECT_TRUE(engine->loadSceneNow("MainMenu"));
        // About 12 frames, giving the scene's start code time to run before a panel is opened.
        engine->advance(0.2f, 1.f / 60.f);
        return *MainMenu::singleton;
    }
    // Starts a single-player round without AR and returns its interface, or null when the scene
    // does not load or no target appears. Callers must check the result before using it.
    UIHandler* startRound() {
        freshEngine();
        ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
        ApplicationState::NO_AR = true;
        if (!engine->loadSceneNow("House")) return nullptr;
        // Steps until the level has a current target, for at most 600 frames of 1/60 s, which is
        // 10 seconds of game time. The bound keeps a round that does not get going from hanging
        // the test.
        for (int i = 0; i < 600 && !(LevelManager::singleton && LevelManager::singleton->currentTarget); ++i)
            engine->step(1.f / 60.f);
        // The loop above also ends when its frames run out, so the condition is asked again to
        // tell the two endings apart.
        if (!(LevelManager::singleton && LevelManager::singleton->currentTarget)) return nullptr;
        // Another second, about 60 frames, so the round's interface is past its first frame when
        // the panel opens.
        engine->advance(1.f, 1.f / 60.f);
        return UIHandler::singleton.get();
    }
    /// Lets the opened panel's labels fill themselves, lays out, draws and saves the picture.
    void shoot(const std::string& name) {
        engine->advance(0.1f, 1.f / 60.f);
        // This last step produces the frame that is both drawn here and measured by checkLayout.
        // Nothing may advance the engine between the two, or the picture and the reported problems
        // would belong to different frames.
        engine->step(1.f / 60.f);
        renderer->render(&uiDrawList());
        Image img;
        // A failed capture is recorded without ending the test, so the layout is still checked.
        EXPECT_TRUE(renderer->capture(img));
        std::string file = std::string(GetParam().name) + "_" + name + ".png";
        // The name is built from language, prefix and panel, for example "de_menu_settings.png".
        // This copy lies in the test's temporary folder; the next line writes a second one where
        // the environment variable points.
        img.savePng(dir.path() + "/" + file);
        if (const char* keep = std::getenv("TOVALINN_SCREENSHOT_DIR")) img.savePng(std::string(keep) + "/" + file);
    }
    /// The layout checks on the frame just drawn.
    void checkLayout(const std::string& name) {
        SCOPED_TRACE(std::string(GetParam().name) + " " + name);
        // Each problem becomes a failure of its own and none of them is fatal, so one run reports
        // the problems of the remaining panels too.
        for (const std::string& p : test::layoutProblems()) ADD_FAILURE() << p;
    }

    /// Opens each in-level panel in a fresh round at the text size `percent`, draws it and
    /// checks its layout.
    void checkLevelPanels(int percent) {
        // 100 gives "level_" and 150 gives "level150_", so pictures of the two text sizes do not
        // overwrite each other in a shared folder.
        const std::string prefix = percent == 100 ? "level_" : "level" + std::to_string(percent) + "_";
        for (const LevelPanel& panel : levelPanels()) {
            SCOPED_TRACE(panel.name);
            UIHandler* ui = startRound();
            // A round that does not start ends the whole loop, and the remaining panels are not
            // tried.
            ASSERT_NE(ui, nullptr);
            // Must come after startRound, because freshEngine puts the scale back to 1 on the way.
            // At 100 percent that reset is already the wanted state.
            if (percent != 100) ASSERT_TRUE(Accessibility::setTextScalePercent(percent));
            panel.open(*ui);
            shoot(prefix + panel.name);
            checkLayout(panel.name);
            // Guards against an empty success: if the larger scale had no effect, the layout
            // checks would pass on the normal layout and prove nothing.
            if (percent > 100) EXPECT_GT(grownLabels(), 0) << "no text of the panel got any larger";
        }
    }

    // Owned here and replaced by freshEngine; null until a test starts a menu or a round.
    std::unique_ptr<Engine> engine;
};

TEST_P(PanelShots, EveryMenuPanelFitsAndCoversNoButton) {
    for (const MenuPanel& panel : menuPanels()) {
        SCOPED_TRACE(panel.name);
        // A fresh menu per panel, so whatever the previous entry opened or hid is gone. The
        // reference is valid until the next startMenu.
        MainMenu& menu = startMenu();
        ASSERT_EQ(&menu, MainMenu::singleton.get());
        panel.open(menu);
        shoot(std::string("menu_") + panel.name);
        checkLayout(panel.name);
    }
}

/// How many visible labels are drawn larger than designed.
int grownLabels() {
    // Used by the tests at the large text size to see that the scale reached the screen at all.
    int n = 0;
    uitree::forEachObject([&](GameObject& go) {
        auto* label = go.getComponent<TextLabel>();
        // The factor 1.2 leaves a margin for rounding and for labels that grow just slightly. A
        // label designed at 30 counts when it is shown above 36: at 45 it does, at 34 it does not.
        if (label && go.activeInHierarchy() && !label->text.empty() && label->shownFontSize() > label->fontSize * 1.2f)
            ++n;
    });
    return n;
}

TEST_P(PanelShots, EveryMenuPanelHoldsItsLayoutAtTheLargestTextSize) {
    // Written once before the loop and kept in the store, so each menu started below reads it
    // again.
    Prefs::setInt(ApplicationState::PLAYER_PREFS_UI_TEXT_SCALE, 150);  // the menu start applies it
    for (const MenuPanel& panel : menuPanels()) {
        SCOPED_TRACE(panel.name);
        MainMenu& menu = startMenu();
        // freshEngine has just set the scale to 1, so 1.5 here shows that the menu start took the
        // stored 150 percent over.
        EXPECT_FLOAT_EQ(uiTextScale(), 1.5f);
        panel.open(menu);
        shoot(std::string("menu150_") + panel.name);
        checkLayout(panel.name);
        EXPECT_GT(grownLabels(), 0) << "no text of the panel got any larger";
    }
}

// Unlike the menu test, which goes through the stored setting, this sets the scale in the running
// round.
TEST_P(PanelShots, EveryLevelPanelHoldsItsLayoutAtTheLargestTextSize) { checkLevelPanels(150); }

TEST_P(PanelShots, EveryLevelPanelFitsAndCoversNoButton) { checkLevelPanels(100); }

/// The smallest window the game is played in, 4:3: the canvas is wider in its own units than
/// tall, so the notices centred low on the screen come nearer the preview card and the hint button.
class SmallWindowPanelShots : public PanelShots {
protected:
    // The size is fixed here: TOVALINN_SCREEN_SIZE is not read, so these tests stay at 4:3
    // whatever the environment says.
    void SetUp() override {
        WindowOptions wo;
        wo.width = 800;
        wo.height = 600;
        open(wo);
    }
};

TEST_P(SmallWindowPanelShots, EveryLevelPanelFitsAndCoversNoButton) { checkLevelPanels(100); }

TEST_P(SmallWindowPanelShots, EveryLevelPanelHoldsItsLayoutAtTheLargestTextSize) { checkLevelPanels(150); }

TEST_P(SmallWindowPanelShots, TheBigPreviewKeepsItsDesignedSizeWhereThereIsRoomAndShrinksWhereNot) {
    UIHandler* ui = startRound();
    ASSERT_NE(ui, nullptr);
    ui->toggleBigFollowCamPreviewPanel();
    // A few frames for the layout to settle on a size before it is read.
    engine->advance(0.1f, 1.f / 60.f);
    auto* big = ui->bigFollowCamPreviewPanel->getComponent<RectTransform>();
    ASSERT_NE(big, nullptr);
    // 900 units on 16:9; the 4:3 canvas is about 1660 units wide, the card ends at 432
    EXPECT_LT(big->sizeDelta.x, 900.f);
    // The upper bound shows that the picture shrank from its designed 900, and this lower one that
    // it did not shrink more than needed to stay a big preview.
    EXPECT_GT(big->sizeDelta.x, 700.f);
    EXPECT_FLOAT_EQ(big->sizeDelta.x, big->sizeDelta.y) << "the picture stays square";
}

TEST_P(PanelShots, TextsOfThePanelsAreInTheLanguage) {
    // Labels that used to be English everywhere read the current language's text.
    MainMenu& menu = startMenu();
    menu.showSettingsMenu();
    // The labels get some frames to fill themselves after the panel opens.
    engine->advance(0.1f, 1.f / 60.f);
    struct Case {
        const char* path;
        const char* key;
    };
    // Each label's place in the scene with the key of its text. The expected text comes from the
    // same lookup the game uses, so this proves that a label follows the language, not that the
    // wording is right.
    const Case cases[] = {
        {"Settings Panel/Card/Music Label", "settings_music"},
        {"Settings Panel/Card/Sound Label", "settings_sound"},
        {"Settings Panel/Card/AR Label", "settings_ar"},
        {"Settings Panel/Card/Name Label", "settings_player_name"},
        {"Settings Panel/Card/Reset Eggs Button/Caption", "button_reset_eggs"},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::find(c.path);
        ASSERT_NE(go, nullptr) << c.path;
        EXPECT_EQ(go->getComponent<TextLabel>()->text, ApplicationState::getLocalizedString(c.key)) << c.path;
    }
    // Nothing has stored a name in the new profile, so the player carries the default name in the
    // language of the case.
    EXPECT_EQ(ApplicationState::playerName, ApplicationState::getLocalizedString("player_default_name"));
}

TEST_P(PanelShots, TheGraphicsButtonStepsTheStoredQuality) {
    // Without a stored value the button starts at automatic, which the first caption check below
    // relies on.
    Prefs::deleteKey(kGraphicsQualityKey);
    MainMenu& menu = startMenu();
    menu.showSettingsMenu();
    engine->advance(0.1f, 1.f / 60.f);
    GameObject* go = GameObject::find("MainMenuCanvas/Settings Panel/Card/Quality Button");
    ASSERT_NE(go, nullptr);
    auto* caption = go->getComponentInChildren<TextLabel>();
    ASSERT_NE(caption, nullptr);
    // the captions in the player's language
    auto text = [](const char* key) { return ApplicationState::getLocalizedString(key); };
    EXPECT_EQ(caption->text, text("quality_auto"));
    // The stored value and the caption key expected after each click, in order: from automatic
    // through low, medium and high, and back to automatic.
    const std::pair<int, const char*> steps[] = {
        {1, "quality_low"}, {2, "quality_medium"}, {3, "quality_high"}, {0, "quality_auto"}};
    for (const auto& [value, key] : steps) {
        go->getComponent<Button>()->click();
        // The fallback is -1 because 0 is itself a valid value: a missing key would otherwise pass
        // for a stored "automatic".
        EXPECT_EQ(Prefs::getInt(kGraphicsQualityKey, -1), value);
        EXPECT_EQ(caption->text, text(key));
    }
    // The loop ended on automatic, so this fifth click wraps round to low, which the renderer
    // check below expects.
    go->getComponent<Button>()->click();
    engine->advance(0.05f, 1.f / 60.f);
    EXPECT_EQ(engine->get<RenderSystem>().quality(), GraphicsQuality::Low) << "the next frame draws with it";
    Prefs::deleteKey(kGraphicsQualityKey);
}

/// The banner's holder and state on the current screen.
struct Banner {
    // Null when the screen has no object with a save notice. It may well be inactive, so callers
    // ask activeInHierarchy to learn whether the player sees it.
    GameObject* object = nullptr;
    std::string text;
};
Banner findBanner() {
    Banner b;
    GameObject* notice = nullptr;
    uitree::forEachObject([&](GameObject& go) {
        // The first notice met is kept; later ones are ignored.
        if (!notice && go.getComponent<SaveStatusNotice>()) notice = &go;
    });
    if (!notice) return b;
    auto* n = notice->getComponent<SaveStatusNotice>();
    // The notice component refers to the banner as a separate object, so hiding the banner does
    // not have to hide the component that decides about it.
    b.object = n->banner.get();
    if (n->message) b.text = n->message->text;
    return b;
}

TEST_P(PanelShots, ProgressNotSavedBannerShowsWhileTheDiskFailsAndGoesWhenItRecovers) {
    // Declared before `closeFirst` on purpose: locals are destroyed in reverse order, so the store
    // leaves its file before the fault layer goes, also when an ASSERT ends the test early.
    test::FaultyVfs vfs;
    struct CloseFirst {  // the settings file is closed before the fault layer goes
        ~CloseFirst() { Prefs::store().openInMemory(); }
    } closeFirst;
    // SetUp opened the profile before the fault layer existed, so it is opened again now that the
    // layer is there.
    ASSERT_TRUE(Prefs::open(dir.path()));
    // A zero interval makes a retry due at once, so the test does not have to wait in real time.
    Prefs::store().setRetryInterval(std::chrono::milliseconds(0));
    ASSERT_TRUE(Prefs::isSaving());

    // The expected sentence is built before the first engine starts, and the string lookup depends
    // on the current game language, so it has to be set here already.
    ApplicationState::setGameLanguage(GetParam().game);
    const std::string headline = ApplicationState::getLocalizedString("saving_off_reason");
    const std::string expected =
        replacePlaceholder(headline, ApplicationState::getLocalizedString("saving_off_disk_full"));

    for (const char* scene : {"menu", "level"}) {
        SCOPED_TRACE(scene);
        // The scene must start with a store that saves, or the check for a hidden banner below
        // would fail for the wrong reason.
        vfs.clear();
        ASSERT_TRUE(Prefs::flush());
        if (std::string(scene) == "menu") startMenu();
        else ASSERT_NE(startRound(), nullptr);
        Banner before = findBanner();
        ASSERT_NE(before.object, nullptr) << "the scene has a save notice";
        EXPECT_FALSE(before.object->activeInHierarchy()) << "saving works: no banner";

        vfs.faults().writeRc = SQLITE_FULL;
        // The fault shows itself on a write, so one value is changed to provoke it. The value is
        // also used at the end to see whether the change survived.
        Prefs::setInt("countStarts", 99);
        ASSERT_FALSE(Prefs::isSaving());
        ASSERT_EQ(Prefs::saveProblem(), "the disk is full");
        shoot(std::string(scene) + "_save_banner");
        Banner failing = findBanner();
        EXPECT_TRUE(failing.object->activeInHierarchy()) << "the banner tells the player";
        EXPECT_EQ(failing.text, expected);
        // The banner lies over the normal interface, so it too must not cover a button or run into
        // another text.
        checkLayout(std::string(scene) + "_save_banner");

        vfs.clear();
        ASSERT_TRUE(Prefs::flush());  // what the engine's retry does once the disk lets it
        // The banner follows the state of the store during frames, so the engine has to run a
        // little before it is looked for again.
        engine->advance(0.1f, 1.f / 60.f);
        EXPECT_FALSE(findBanner().object->activeInHierarchy()) << "saving works again: the banner goes";
        // The change made while the disk was failing is still there after recovery. The fallback 0
        // differs from 99, so a lost value cannot pass.
        EXPECT_EQ(Prefs::getInt("countStarts", 0), 99);
    }
}

// The generator appends the language's name, so a test reads
// "Languages/PanelShots.TextsOfThePanelsAreInTheLanguage/de" and can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Languages, PanelShots, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });
// Tests belong to the fixture they are written for: deriving from PanelShots does not bring its
// tests along, and this suite needs its own instantiation to run.
INSTANTIATE_TEST_SUITE_P(Languages, SmallWindowPanelShots, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

// The banner's text for each reason the settings store gives, and a reason it does not know.
TEST(SaveStatusNoticeText, EveryReasonOfTheStoreHasATextInEveryLanguage) {
    // These strings are handed to reasonKey as the store words them. When a reason is reworded or
    // added there, this list and the mapping have to follow.
    const char* reasons[] = {
        "the disk is full", "the settings file is locked by another program", "the settings file is read-only",
        "the settings file cannot be opened", "the game is out of memory", "the disk reports an error",
        "the settings file is damaged", "the settings file cannot be written", "the settings folder cannot be created",
        "the settings are closed", "the settings are kept in memory only",
    };
    for (const Language& l : kLanguages) {
        ApplicationState::setGameLanguage(l.game);
        for (const char* reason : reasons) {
            SCOPED_TRACE(std::string(l.name) + ": " + reason);
            std::string key = SaveStatusNotice::reasonKey(reason);
            ASSERT_FALSE(key.empty());
            std::string reasonText = ApplicationState::getLocalizedString(key);
            // This marker stands for a key without an entry; a non-empty key alone does not show
            // that the text exists in the language.
            EXPECT_NE(reasonText, "LABEL NOT FOUND!");
            std::string text = SaveStatusNotice::textFor(reason);
            EXPECT_NE(text.find(reasonText), std::string::npos) << text;
            // A remaining dollar sign would mean that the headline's placeholder was not replaced.
            EXPECT_EQ(text.find('$'), std::string::npos) << text;
            if (l.game == SelectedLanguage::ENGLISH) {
                // In English the translated reason must repeat the store's wording exactly, for
                // example "Progress is not being saved: the disk is full".
                EXPECT_EQ(text, std::string("Progress is not being saved: ") + reason);
            }
        }
        EXPECT_EQ(SaveStatusNotice::textFor("the moon is in the way"), ApplicationState::getLocalizedString("saving_off"))
            << "an unknown reason: just the headline, no English";
    }
    // The game language is shared by the whole test program, so it is put back for the tests that
    // follow.
    ApplicationState::setGameLanguage(SelectedLanguage::ENGLISH);
}

} // namespace
} // namespace tov
