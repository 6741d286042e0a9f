// The menu with a gamepad (and the arrow keys): the frame moves between the buttons of the panel
// on top, A presses, B goes back one panel; a virtual SDL controller drives it through the
// window's own event pump, as a plugged-in pad does.

#include "VirtualPad.h"
#include "app/Systems.h"
#include "menu/MainMenu.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/input/Gamepad.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiSystem.h"
#include "state/ApplicationState.h"
#include "state/KeyBindings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tov {
namespace {

class MenuPad : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Prefs::store().openInMemory();
        Prefs::setInt("PLAYER_PREFS_PRIVACY_CONSENT", 1);
        Screen::setSize(1280, 720);
        Input::reset();
        Device::setLanguageOverride(SystemLanguage::English);
        Device::setPlatform(PlatformKind::Desktop);
    }
    void TearDown() override {
        engine.reset();
        Device::setLanguageOverride(std::nullopt);
        Input::reset();
        Log::setStderrEnabled(true);
    }
    void openMenu() {
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        ASSERT_TRUE(engine->loadSceneNow("MainMenu"));
        steps(3);
        ASSERT_TRUE(MainMenu::singleton);
        nav = UiNavigation::current();
        ASSERT_NE(nav, nullptr) << "the menu canvas navigates";
        Gamepad::simulateConnected(true);
    }
    MainMenu& menu() { return *MainMenu::singleton; }
    virtual void steps(int n) {
        for (int i = 0; i < n; ++i) engine->step(1.f / 60.f);
    }
    void pad(PadButton b) {
        Gamepad::simulateButton(b, true);
        Gamepad::simulateButton(b, false);
        steps(2);
    }
    std::string picked() const {
        GameObject* f = nav ? nav->focused() : nullptr;
        return f && nav->frameShown() ? f->name : "<nothing>";
    }
    static bool shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    /// True when the draw list holds the frame's picture.
    static bool frameDrawn() {
        for (const UiQuad& q : uiDrawList().quads)
            if (q.texture && q.texture->name == "focus_frame") return true;
        return false;
    }
    std::unique_ptr<Engine> engine;
    UiNavigation* nav = nullptr;
};

TEST_F(MenuPad, TheCrossMovesAFrameBetweenTheStartMenusButtons) {
    openMenu();
    EXPECT_EQ(picked(), "<nothing>");
    EXPECT_FALSE(frameDrawn());
    pad(PadButton::DPadDown);  // the first press shows where the frame is
    EXPECT_EQ(picked(), "Play Button");
    EXPECT_TRUE(frameDrawn());
    const struct {
        PadButton press;
        const char* lands;
    } path[] = {
        {PadButton::DPadDown, "Legal Button"},   {PadButton::DPadRight, "Credits Button"},
        {PadButton::DPadLeft, "Legal Button"},   {PadButton::DPadLeft, "Settings Button"},
        {PadButton::DPadLeft, "Settings Button"}, // nothing further left
        {PadButton::DPadUp, "Play Button"},      {PadButton::DPadUp, "Quit Button"},
        {PadButton::DPadDown, "Credits Button"}, // the nearest below, though not straight below
    };
    for (const auto& step : path) {
        pad(step.press);
        EXPECT_EQ(picked(), step.lands) << Gamepad::buttonName(step.press);
    }
    // a mouse press hides the frame; the next pad press shows it again where it was
    Input::simulateMouseMove({5.f, 5.f});
    Input::simulateMouseButton(0, true);
    Input::simulateMouseButton(0, false);
    steps(3);
    EXPECT_EQ(picked(), "<nothing>");
    EXPECT_FALSE(frameDrawn());
    pad(PadButton::DPadLeft);
    EXPECT_EQ(picked(), "Credits Button");
}

TEST_F(MenuPad, APressesAndBGoesBackOnePanel) {
    openMenu();
    pad(PadButton::DPadDown);
    ASSERT_EQ(picked(), "Play Button");
    pad(PadButton::A);
    ASSERT_TRUE(shown(menu().gameTypePanel));
    pad(PadButton::DPadUp);  // the play button went away: the frame shows on this panel's
    EXPECT_TRUE(picked() == "Host Button" || picked() == "Join Button" || picked() == "Single Player Button") << picked();
    for (int i = 0; i < 3 && picked() != "Single Player Button"; ++i) pad(PadButton::DPadUp);
    EXPECT_EQ(picked(), "Single Player Button") << "the host and join buttons lie below it";
    pad(PadButton::A);
    ASSERT_TRUE(shown(menu().levelMenuPanel));
    pad(PadButton::DPadUp);
    pad(PadButton::A);
    ASSERT_TRUE(shown(menu().selectedLevelPanel)) << "a level card is a button too";
    // only the panel on top counts: the cards behind the level's details are out of reach
    for (PadButton b : {PadButton::DPadLeft, PadButton::DPadRight, PadButton::DPadDown, PadButton::DPadUp})
        pad(b);
    GameObject* f = nav->focused();
    ASSERT_NE(f, nullptr);
    bool inDetails = false;
    for (Transform* t = &f->transform(); t; t = t->parent())
        if (&t->gameObject() == menu().selectedLevelPanel.get()) inDetails = true;
    EXPECT_TRUE(inDetails) << picked();

    pad(PadButton::B);
    EXPECT_FALSE(shown(menu().selectedLevelPanel));
    pad(PadButton::B);
    EXPECT_FALSE(shown(menu().levelMenuPanel));
    pad(PadButton::B);
    EXPECT_TRUE(shown(menu().startMenuPanel));
    pad(PadButton::B);
    EXPECT_TRUE(shown(menu().quitQuestionPanel));
    pad(PadButton::DPadLeft);
    EXPECT_TRUE(picked() == "Yes Button" || picked() == "No Button") << picked();
    pad(PadButton::B);
    EXPECT_FALSE(shown(menu().quitQuestionPanel));
    EXPECT_FALSE(engine->quitRequested());
}

TEST_F(MenuPad, AHeldStickStepsOnceThenRepeats) {
    openMenu();
    pad(PadButton::DPadDown);
    ASSERT_EQ(picked(), "Play Button");
    pad(PadButton::DPadDown);
    ASSERT_EQ(picked(), "Legal Button");
    Gamepad::simulateAxis(PadAxis::LeftX, -1.f);
    steps(2);
    EXPECT_EQ(picked(), "Settings Button");
    Gamepad::simulateAxis(PadAxis::LeftX, 1.f);  // the other way at once: a new push
    steps(1);
    steps(5);  // well inside the repeat delay
    EXPECT_EQ(picked(), "Legal Button");
    steps(20);  // past it: the next step
    EXPECT_EQ(picked(), "Credits Button");
    Gamepad::simulateAxis(PadAxis::LeftX, 0.3f);  // inside the dead zone: let go
    steps(30);
    EXPECT_EQ(picked(), "Credits Button");
}

TEST_F(MenuPad, TheArrowKeysAndReturnDoTheSameButNotWhileAKeyIsBeingBound) {
    openMenu();
    auto key = [&](Key k) {
        Input::simulateKey(k, true);
        Input::simulateKey(k, false);
        steps(2);
    };
    key(Key::DownArrow);
    key(Key::DownArrow);
    key(Key::LeftArrow);
    key(Key::LeftArrow);
    ASSERT_EQ(picked(), "Settings Button");
    key(Key::Return);
    ASSERT_TRUE(shown(menu().settingsPanel));
    key(Key::UpArrow);  // shows the frame
    // up the rows to the music switch, then right to the accessibility button
    for (int i = 0; i < 6 && picked() != "Music On Button"; ++i) key(Key::UpArrow);
    ASSERT_EQ(picked(), "Music On Button");
    key(Key::RightArrow);
    ASSERT_EQ(picked(), "Accessibility Button");
    key(Key::Return);
    ASSERT_TRUE(shown(menu().accessibilityPanel));
    GameObject* keysButton = GameObject::find("MainMenuCanvas/Accessibility Panel/Card/Keys Button");
    ASSERT_NE(keysButton, nullptr);
    nav->focus(keysButton);
    key(Key::Return);
    GameObject* hint = GameObject::find("MainMenuCanvas/Key Bindings Panel/Card/Rows/Key Row HINT/Key Button");
    ASSERT_TRUE(hint && hint->activeInHierarchy());
    nav->focus(hint);
    key(Key::Return);  // waits for a key
    key(Key::LeftArrow);  // bound, not a step
    EXPECT_EQ(KeyBindings::keyFor(KeyAction::HINT), Key::LeftArrow);
    EXPECT_EQ(picked(), "Key Button");
    EXPECT_EQ(nav->focused(), hint) << "the arrow bound the key and did not move the frame";
    key(Key::UpArrow);  // navigating again
    EXPECT_NE(nav->focused(), hint);
}

// The same menu through SDL's own virtual controller and the window's event pump.
class MenuPadThroughSdl : public MenuPad, public test::VirtualPad {
protected:
    void SetUp() override {
        MenuPad::SetUp();
        plugIn(1280, 720);
    }
    void TearDown() override {
        engine.reset();
        unplug();
        window.reset();
        MenuPad::TearDown();
    }
    void steps(int n) override {
        for (int i = 0; i < n; ++i) {
            window->pumpEvents(*engine);
            engine->step(1.f / 60.f);
        }
    }
    void press(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(joystick, b, 1);
        steps(1);
        SDL_JoystickSetVirtualButton(joystick, b, 0);
        steps(1);
    }
};

TEST_F(MenuPadThroughSdl, AVirtualControllerWalksIntoTheSettingsAndBack) {
    openMenu();
    Gamepad::simulateConnected(false);  // only the SDL pad from here on
    for (int i = 0; i < 5 && !Gamepad::connected(); ++i) steps(1);
    ASSERT_TRUE(Gamepad::connected());
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(picked(), "Play Button");
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(picked(), "Settings Button");
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(shown(menu().settingsPanel));
    press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(shown(menu().settingsPanel));
    EXPECT_TRUE(shown(menu().startMenuPanel));
}

} // namespace
} // namespace tov
