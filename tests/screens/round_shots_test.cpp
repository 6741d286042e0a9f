// The round's feedback drawn by the real renderer off screen, in English, German and Portuguese, at
// 800x600 and 1920x1080: the hint button charging, the glow, the closing ring, the flight, a wrong
// click's cross, a find's pop and copy, the last find's banner, the red clock, the level help, the
// result with its hints, the pad's crosshair and the high-contrast marks. Each picture's layout is
// checked (no button covered, captions and labels fit, no texts over each other). With
// TOVALINN_SCREENSHOT_DIR set the pictures are kept there ("round_<language>_<size>_<element>.png";
// scripts/round-screenshots writes them to /tmp).

#include "app/PlayerBot.h"
#include "app/Systems.h"
#include "hunt/LevelManager.h"
#include "hunt/RoundFeedback.h"
#include "hunt/UIHandler.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/audio/Audio.h"
#include "platform/input/Gamepad.h"
#include "platform/physics/Physics.h"
#include "platform/render/GLRenderer.h"
#include "platform/ui/UiSystem.h"
#include "screens/LayoutChecks.h"
#include "screens/Shots.h"
#include "state/ApplicationState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace tov {
namespace {

// Plays a single-player round in a headless engine for each language and screen size in the table,
// and checks the layout of pictures taken at chosen moments. A test starts the round, feeds it
// hint taps, mouse clicks or gamepad buttons, lets a set amount of game time pass and then calls
// shoot, which draws one more frame and reports layout problems. Input, settings and the
// singletons are shared by the whole process, so lm, ui and fb can be used only after startRound
// has found a target. Later steps build on the state and elapsed time that earlier ones leave.
struct ShotCase {
    const char* language;
    SystemLanguage system;
    SelectedLanguage game;
    int width, height;
};

// GoogleTest finds this by argument lookup and prints a case as, say, de_800x600 instead of
// dumping its bytes.
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.language << "_" << c.width << "x" << c.height; }

const ShotCase kCases[] = {
    {"en", SystemLanguage::English, SelectedLanguage::ENGLISH, 800, 600},
    {"de", SystemLanguage::German, SelectedLanguage::GERMAN, 800, 600},
    {"pt", SystemLanguage::Portuguese, SelectedLanguage::PORTUGUESE, 800, 600},
    {"en", SystemLanguage::English, SelectedLanguage::ENGLISH, 1920, 1080},
    {"de", SystemLanguage::German, SelectedLanguage::GERMAN, 1920, 1080},
    {"pt", SystemLanguage::Portuguese, SelectedLanguage::PORTUGUESE, 1920, 1080},
};

class RoundShots : public ::testing::TestWithParam<ShotCase>, protected test::OffscreenShots {
protected:
    void SetUp() override {
        WindowOptions wo;
        wo.width = GetParam().width;
        wo.height = GetParam().height;
        // Only the system language is set here; the game's own language follows in startRound.
        openShots(wo, GetParam().system);
    }
    void TearDown() override {
        engine.reset();
        closeShots();
    }
    void startRound() {
        // Assigning the new engine directly would build it while the old one was still alive, so
        // the old one is destroyed first.
        engine.reset();
        engine = std::make_unique<Engine>();
        installSystems(*engine, SystemsConfig::headless());
        // Language, mode and control type are set before the scene loads, so its objects find them
        // when they start.
        ApplicationState::setGameLanguage(GetParam().game);
        ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
        ApplicationState::NO_AR = true;
        ApplicationState::controlType = ControlType::TAP;
        ASSERT_TRUE(engine->loadSceneNow("House"));
        // Waits at most 600 frames, 10 seconds of game time, for the level to choose its first
        // target.
        for (int i = 0; i < 600 && !(LevelManager::singleton && LevelManager::singleton->currentTarget); ++i) step();
        ASSERT_TRUE(LevelManager::singleton && LevelManager::singleton->currentTarget);
        run(0.5f);
    }
    void step() { engine->step(1.f / 60.f); }
    void run(float s) { engine->advance(s, 1.f / 60.f); }
    LevelManager& lm() { return *LevelManager::singleton; }
    UIHandler& ui() { return *UIHandler::singleton; }
    RoundFeedback& fb() { return *RoundFeedback::instance; }
    // Finds a screen point where a click reaches the target. If the present view offers none, the
    // camera's pivot moves to the target and the camera circles it in 15 degree steps, 24 of them
    // for a full turn. The camera stays where the search ended, so later pictures show that view.
    // When nothing is found the test fails and the point is (0, 0).
    Vec2 pointOf(GameObject& target) {
        Camera* cam = Camera::main();
        auto p = PlayerBot::findClickPoint(*cam, target);
        for (int i = 0; i < 24 && !p; ++i) {
            if (i == 0) lm().fbCamTarget->transform().setPosition(target.transform().position());
            cam->transform().rotateAround(lm().fbCamTarget->transform().position(), vecUp(), 15.f);
            p = PlayerBot::findClickPoint(*cam, target);
        }
        EXPECT_TRUE(p) << target.name;
        return p.value_or(Vec2(0.f));
    }
    // Press and release each get a frame of their own, so a click also moves the game on by two
    // frames.
    void click(Vec2 p) {
        Input::simulateMouseMove(p);
        Input::simulateMouseButton(0, true);
        step();
        Input::simulateMouseButton(0, false);
        step();
    }
    /// Draws the frame, keeps the picture when asked to and checks its layout.
    void shoot(const std::string& name) {
        // This frame brings the interface up to date before it is drawn, and adds 1/60 second to
        // the waits between pictures.
        step();
        renderer->render(&uiDrawList());
        Image img;
        ASSERT_TRUE(renderer->capture(img));
        const ShotCase& c = GetParam();
        std::string file = std::string("round_") + c.language + "_" + std::to_string(c.width) + "x" +
                           std::to_string(c.height) + "_" + name + ".png";
        if (const char* keep = std::getenv("TOVALINN_SCREENSHOT_DIR")) img.savePng(std::string(keep) + "/" + file);
        SCOPED_TRACE(file);
        // These failures do not stop the test, so one run lists each problem of this picture and
        // still goes on to the next.
        for (const std::string& p : test::layoutProblems()) ADD_FAILURE() << p;
    }

    std::unique_ptr<Engine> engine;
};

TEST_P(RoundShots, EveryNewElementOfTheRoundIsDrawnAndFits) {
    startRound();
    fb().hintTapped();
    run(0.4f);
    shoot("hint_glow");  // and the button greyed, its bar empty
    run(30.f);
    shoot("hint_recharging");
    run(30.5f);
    // Without a recharge time the next two taps can follow each other within about two seconds.
    fb().hintRechargeSeconds = 0.f;
    fb().hintTapped();
    run(0.5f);
    shoot("hint_ring_closing");
    run(1.5f);
    shoot("hint_ring");
    fb().hintTapped();
    run(0.5f);
    shoot("hint_flight");
    run(1.f);
    shoot("hint_arrived");

    // a wrong click into the sky
    Camera* cam = Camera::main();
    // Tries points down a line at 30% of the width, 20 pixels apart (596, 576, 556 and so on at
    // 600 high), and clicks the first whose ray hits nothing within 200 units.
    for (float y = static_cast<float>(Screen::height()) - 4.f; y > 0.f; y -= 20.f) {
        RaycastHit hit;
        if (!Physics::raycast(cam->screenPointToRay(Vec3(Screen::width() * 0.3f, y, 0.f)), hit, 200.f)) {
            click(Vec2(Screen::width() * 0.3f, y));
            break;
        }
    }
    shoot("miss_cross");

    fb().hintRechargeSeconds = 60.f;
    click(pointOf(*lm().currentTarget));
    // The three waits put the pictures about 0.15, 0.55 and 1.15 seconds after the click.
    run(0.15f);
    shoot("find_pop");
    run(0.4f);
    shoot("find_copy_flying");
    run(0.6f);
    shoot("find_card");
    run(1.f);

    // Set directly, so the round need not be played down to this time.
    lm().singlePlayerCountdown = 25.3f;
    run(0.3f);
    shoot("clock_red");

    fb().toggleLevelHelp();
    run(0.1f);
    shoot("level_help");
    // The second toggle closes the help again before the next pictures.
    fb().toggleLevelHelp();

    Gamepad::simulateConnected(true);
    run(0.1f);
    shoot("pad_crosshair");
    Gamepad::simulateButton(PadButton::B, true);  // the exit question, its buttons framed for the pad
    step();
    Gamepad::simulateButton(PadButton::B, false);
    run(0.1f);
    shoot("pad_question");
    ui().toggleConfirmExitPanel();
    Gamepad::simulateConnected(false);

    // The list is already empty while the last target is still the current one, so the loop stops
    // one find early and the final click below can be pictured.
    while (!lm().remainingTargets.empty()) {
        click(pointOf(*lm().currentTarget));
        run(2.1f);
    }
    click(pointOf(*lm().currentTarget));
    run(0.3f);
    shoot("last_find_banner");
    run(1.5f);
    shoot("game_over_hints");
}

TEST_P(RoundShots, HighContrastMarks) {
    // Stored before the round starts, so its marks are built with the setting on.
    Prefs::setInt("HIGH_CONTRAST", 1);
    startRound();
    fb().hintRechargeSeconds = 0.f;
    fb().hintTapped();
    run(0.3f);
    shoot("contrast_glow");
    fb().hintTapped();
    // As long as the two waits for the ring in the test above, 0.5 and 1.5 seconds, so it is
    // pictured after closing.
    run(2.f);
    Camera* cam = Camera::main();
    for (float y = static_cast<float>(Screen::height()) - 4.f; y > 0.f; y -= 20.f) {
        RaycastHit hit;
        if (!Physics::raycast(cam->screenPointToRay(Vec3(Screen::width() * 0.3f, y, 0.f)), hit, 200.f)) {
            click(Vec2(Screen::width() * 0.3f, y));
            break;
        }
    }
    shoot("contrast_ring_and_cross");
    click(pointOf(*lm().currentTarget));
    run(0.2f);
    shoot("contrast_find");
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundShots, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShotCase>& i) {
                             // Language and width alone make the name, such as de_800, and
                             // GoogleTest needs names to be unique: two cases differing only in
                             // height would clash.
                             return std::string(i.param.language) + "_" + std::to_string(i.param.width);
                         });

} // namespace
} // namespace tov
