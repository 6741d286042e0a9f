// How a round feels beyond its rules, on "House" through the real input path (keys, mouse and pad
// events into Input): the hint button and its layers, the find and miss feedback, the clock's
// warning, the level help and Escape, the pad's view and selection, rebound keys, reduced motion and
// high contrast. And the rules' outcomes (score, found, skipped) with hints and without.

#include "HuntFixture.h"

#include "app/PlayerBot.h"
#include "hunt/RoundFeedback.h"
#include "hunt/RoundReport.h"
#include "platform/Layers.h"
#include "platform/audio/Audio.h"
#include "platform/input/Gamepad.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiNavigation.h"
#include "state/KeyBindings.h"

#include <optional>

namespace tov {
namespace {

// Drives whole rounds on "House" frame by frame and checks what the player would see and hear. The
// helpers put simulated key, pad and mouse states into Input or Gamepad and step the engine around
// them, while clickPointOf and skyPoint turn the scene into screen points worth clicking. The
// tests then read the outcome from RoundFeedback, the level manager, the UI handler and the log of
// audio events. The static RoundReport::listener carries the end result out of a round and refers
// to locals of the code that set it, so it must be cleared between rounds. A level has to be
// started before fb() is used, because it dereferences the current RoundFeedback without a check.
class RoundFeel : public test::HuntFixture {
protected:
    void TearDown() override {
        // The listeners capture a local result by reference, and that local is gone by the time
        // the fixture is torn down. Clearing the listener before the base teardown keeps a late
        // report from writing into it.
        RoundReport::listener = nullptr;
        HuntFixture::TearDown();
    }
    RoundFeedback& fb() { return *RoundFeedback::instance; }
    // A press costs two engine steps, one with the key down and one with it up, so two calls in a
    // row are seen as two separate presses. Tests that compare the clock have to count both steps.
    void press(Key k) {
        Input::simulateKey(k, true);
        engine->step(kDt);
        Input::simulateKey(k, false);
        engine->step(kDt);
    }
    void pad(PadButton b) {
        Gamepad::simulateButton(b, true);
        engine->step(kDt);
        Gamepad::simulateButton(b, false);
        engine->step(kDt);
    }
    void click(Vec2 p) {
        // The pointer moves before the button goes down, so the frame that sees the press already
        // has the new position.
        Input::simulateMouseMove(p);
        Input::simulateMouseButton(0, true);
        engine->step(kDt);
        Input::simulateMouseButton(0, false);
        engine->step(kDt);
    }
    /// A point that shows `target`, turning the view about it when the current one does not.
    Vec2 clickPointOf(GameObject& target) {
        Camera* cam = Camera::main();
        auto p = PlayerBot::findClickPoint(*cam, target);
        // The current view is tried first and left alone if it shows the target. Otherwise up to
        // 24 turns of 15 degrees make one full circle. The view stays where the search ended,
        // which is what makes the returned point valid for the next click.
        for (int i = 0; i < 24 && !p; ++i) {
            // The pivot moves to the target once, on the first failed try, so that all later turns
            // circle the target instead of the place the view was centred on before.
            if (i == 0) lm().fbCamTarget->transform().setPosition(target.transform().position());
            cam->transform().rotateAround(lm().fbCamTarget->transform().position(), vecUp(), 15.f);
            p = PlayerBot::findClickPoint(*cam, target);
        }
        // This failure does not stop the test: the caller goes on with the point (0, 0), and its
        // own checks then run on a click in the corner.
        EXPECT_TRUE(p.has_value()) << "no view shows " << target.name;
        return p.value_or(Vec2(0.f));
    }
    /// A point on the screen whose ray hits nothing at all (the sky above the level).
    Vec2 skyPoint() {
        Camera* cam = Camera::main();
        // Walks down a column 8 pixels from the left edge in steps of 20 pixels, starting 2 pixels
        // below the screen's height. A collider within 200 units rules a point out.
        for (float y = static_cast<float>(Screen::height()) - 2.f; y > 0.f; y -= 20.f) {
            RaycastHit hit;
            if (!Physics::raycast(cam->screenPointToRay(Vec3(8.f, y, 0.f)), hit, 200.f)) return Vec2(8.f, y);
        }
        ADD_FAILURE() << "every point of the screen hits something";
        return Vec2(0.f);
    }
    // An unset image or sprite gives a readable placeholder, so a comparison fails with a message
    // instead of dereferencing null.
    std::string spriteOf(const Ref<UiImage>& img) { return img && img->sprite.sprite ? img->sprite.sprite->name : "<none>"; }
    // Asks for the state in the whole hierarchy: an active object under a hidden parent is not
    // shown, and an unset reference counts as hidden too.
    bool shown(const Ref<UiImage>& img) { return img && img->gameObject().activeInHierarchy(); }
    bool shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    int playsOf(const std::string& clip) {
        int n = 0;
        // Stop events name the clip as well, so they are left out; otherwise a sound that was
        // started and stopped would count twice.
        for (const AudioEvent& e : audioEvents())
            if (e.clip == clip && e.kind != AudioEventKind::Stop) ++n;
        return n;
    }
};

TEST_F(RoundFeel, HintLayersGlowThenRingThenTheViewFliesToTheTarget) {
    startLevel("House");
    ASSERT_TRUE(RoundFeedback::instance);
    ASSERT_TRUE(fb().hintReady());
    EXPECT_EQ(fb().hintButtonText->text, "HINT");
    GameObject* target = lm().currentTarget.get();

    clearAudioEvents();
    press(Key::H);
    EXPECT_EQ(fb().hintLayer, 1);
    EXPECT_EQ(fb().hintsUsed, 1);
    EXPECT_TRUE(shown(fb().hintGlow));
    EXPECT_FALSE(shown(fb().hintRing));
    EXPECT_EQ(playsOf("hint_chime"), 1);
    // recharging: greyed, the seconds left, the bar at the start
    EXPECT_FALSE(fb().hintReady());
    // Two frames have passed since the hint, yet the label still says 60, so the seconds left are
    // not cut down to the whole number below.
    EXPECT_EQ(fb().hintButtonText->text, "60 s");
    EXPECT_LT(fb().hintButtonImage->color.r, 1.f);
    EXPECT_LT(fb().hintBarFill->getComponent<RectTransform>()->anchorMax.x, 0.01f);
    press(Key::H);  // not charged: nothing
    EXPECT_EQ(fb().hintLayer, 1);
    EXPECT_EQ(fb().hintsUsed, 1);
    // The two presses already used a few frames, so slightly less than 30 s remain after this
    // wait. The label must still read 30, and the second wait of 30 s is sure to reach the full
    // charge.
    run(30.f);
    EXPECT_NEAR(fb().hintBarFill->getComponent<RectTransform>()->anchorMax.x, 0.5f, 0.02f);
    EXPECT_EQ(fb().hintButtonText->text, "30 s");
    run(30.f);
    ASSERT_TRUE(fb().hintReady());
    EXPECT_EQ(fb().hintButtonText->text, "HINT");
    EXPECT_EQ(fb().hintButtonImage->color.r, 1.f);

    // second layer: the ring closes in around the target's place on the screen
    fb().hintTapped();  // the button itself
    EXPECT_EQ(fb().hintLayer, 2);
    // hintTapped was called outside a frame, so one step is needed before the ring can be looked
    // at.
    engine->step(kDt);
    ASSERT_TRUE(shown(fb().hintRing));
    EXPECT_FALSE(shown(fb().hintGlow));
    // The starting width is taken after the ring's first frame; two seconds later it must have
    // shrunk below 40 % of that.
    float wide = fb().hintRing->gameObject().getComponent<RectTransform>()->sizeDelta.x;
    run(2.f);
    auto* ring = fb().hintRing->gameObject().getComponent<RectTransform>();
    EXPECT_LT(ring->sizeDelta.x, wide * 0.4f);
    Vec3 onScreen = Camera::main()->worldToScreenPoint(target->transform().position());
    // Anchored positions are in canvas units and worldToScreenPoint gives pixels, so the canvas
    // scale has to be multiplied in before the two can be compared.
    float scale = fb().gameObject().getComponent<Canvas>()->scaleFactor();
    EXPECT_NEAR(ring->anchoredPosition.x * scale, onScreen.x, 60.f) << "the ring sits around the target";

    // third layer (from the pad's Y): the view flies to the target in about a second
    run(60.f);
    Gamepad::simulateConnected(true);
    pad(PadButton::Y);
    EXPECT_EQ(fb().hintLayer, 3);
    EXPECT_TRUE(fb().flying());
    // Measured when the flight has already begun, because pad() steps twice. The later check that
    // it exceeds 0.5 makes sure the flight had a distance to cover, so that ending at the target
    // proves something.
    float before = glm::length(lm().fbCamTarget->transform().position() - target->transform().position());
    run(1.3f);
    EXPECT_FALSE(fb().flying());
    EXPECT_LT(glm::length(lm().fbCamTarget->transform().position() - target->transform().position()), 0.01f);
    EXPECT_GT(before, 0.5f) << "the view started elsewhere";
    EXPECT_EQ(fb().hintsUsed, 3);
    EXPECT_EQ(lm().currentTarget.get(), target) << "a hint finds nothing by itself";

    // the next target starts with no layer shown, and the result counts the round's hints
    RoundResult result;
    RoundReport::listener = [&](const RoundResult& r) { result = r; };
    while (lm().currentTarget) {
        click(clickPointOf(*lm().currentTarget));
        // A find leaves no current target during the pause that follows; 2.1 s carries the round
        // past it to the next target or to the end.
        if (!lm().currentTarget) run(2.1f);
        // The first target was left at layer 3, so this also fails if the click on it did not find
        // it.
        if (lm().currentTarget) EXPECT_EQ(fb().hintLayer, 0);
        if (ui().gameOverPanel->activeSelf()) break;
    }
    ASSERT_TRUE(ui().gameOverPanel->activeSelf());
    EXPECT_EQ(result.hints, 3);
    EXPECT_EQ(fb().hintsUsedText->text, "Hints used: 3");
}

// Plays one round: every target found by clicking, the third one skipped; with `hints` a hint of
// every layer is asked for first (the waits are the same both ways, so the clock runs alike).
RoundResult playRound(bool hints, std::function<void(float)> run, std::function<void(Key)> press,
                      std::function<Vec2(GameObject&)> pointOf, std::function<void(Vec2)> click) {
    RoundResult result;
    RoundReport::listener = [&](const RoundResult& r) { result = r; };
    int n = 0;
    while (LevelManager::singleton->currentTarget && !UIHandler::singleton->gameOverPanel->activeSelf()) {
        if (hints) {
            // Without a recharge time the three presses below go through one after another and
            // reach layers 1, 2 and 3 on the same target.
            RoundFeedback::instance->hintRechargeSeconds = 0.f;
            press(Key::H);
            press(Key::H);
            press(Key::H);
        } else {
            // Three presses of two steps each make six steps, matched here by six sixtieths of a
            // second.
            run(6.f / 60.f);
        }
        // Longer than the third layer's flight, so the view has come to rest before a click point
        // is looked for.
        run(1.5f);
        // Counts targets, not finds: the third pass skips, so five targets end as four found and
        // one skipped.
        if (++n == 3) {
            UIHandler::singleton->skipButtonPressed();
            UIHandler::singleton->confirmSkip();
            // Goes back to the loop's condition with no wait, unlike after a find, so the next
            // target must be in place as soon as the skip is confirmed.
            continue;
        }
        click(pointOf(*LevelManager::singleton->currentTarget));
        run(2.1f);
    }
    return result;
}

TEST_F(RoundFeel, HintsChangeNoOutcomeOfTheRules) {
    std::optional<RoundResult> results[2];
    for (int withHints = 0; withHints < 2; ++withHints) {
        SCOPED_TRACE(withHints ? "with hints" : "without hints");
        // The test framework has already set the fixture up once, so each pass tears down first
        // and then sets up again. This gives both rounds a fresh start, clears the previous
        // listener, and leaves one set-up fixture for the framework's own teardown.
        TearDown();
        SetUp();
        startLevel("House");
        // playRound is a free function and cannot reach the fixture's protected helpers, so they
        // are handed over as lambdas.
        results[withHints] = playRound(
            withHints == 1, [this](float s) { run(s); }, [this](Key k) { press(k); },
            [this](GameObject& g) { return clickPointOf(g); }, [this](Vec2 p) { click(p); });
        ASSERT_TRUE(ui().gameOverPanel->activeSelf());
        EXPECT_EQ(fb().hintsUsed, withHints ? 15 : 0);
    }
    EXPECT_EQ(results[0]->hints, 0);
    EXPECT_EQ(results[1]->hints, 15);  // three layers for each of the five targets
    EXPECT_EQ(results[0]->score, results[1]->score);
    EXPECT_EQ(results[0]->found, results[1]->found);
    EXPECT_EQ(results[0]->skipped, results[1]->skipped);
    // Equal results alone would also hold for two rounds in which nothing happened; these fixed
    // values rule that out.
    EXPECT_EQ(results[0]->found, 4);
    EXPECT_EQ(results[0]->skipped, 1);
    EXPECT_GT(results[0]->score, 300);
}

TEST_F(RoundFeel, AWrongClickShowsACrossAndBuzzesOnceWithoutPenalty) {
    startLevel("House");
    float clock = lm().singlePlayerCountdown;
    GameObject* target = lm().currentTarget.get();
    clearAudioEvents();
    Vec2 p = skyPoint();
    click(p);  // the press picks, and so does the tap it makes: one cross, one buzz
    EXPECT_EQ(playsOf("miss_buzz"), 1);
    int crosses = 0;
    for (Transform* c : fb().missMarks->transform().children())
        if (c->gameObject().activeSelf()) {
            ++crosses;
            float scale = fb().gameObject().getComponent<Canvas>()->scaleFactor();
            EXPECT_NEAR(c->gameObject().getComponent<RectTransform>()->anchoredPosition.x * scale, p.x, 2.f);
        }
    EXPECT_EQ(crosses, 1);
    EXPECT_EQ(lm().currentTarget.get(), target);
    // The click took two steps, so exactly that much time may be gone from the clock; a time
    // penalty would show as a larger gap.
    EXPECT_NEAR(lm().singlePlayerCountdown, clock - 2.f * kDt, 1e-3f) << "no penalty";
    run(1.f);
    for (Transform* c : fb().missMarks->transform().children()) EXPECT_FALSE(c->gameObject().activeSelf());

    // a find is no miss; a click in the pause after it is neither
    clearAudioEvents();
    click(clickPointOf(*target));
    // Finding the target may have turned the view, so this point need not be sky any more. It
    // makes no difference: in the pause no target is hunted, and a click must stay silent wherever
    // it lands.
    click(p);
    EXPECT_EQ(playsOf("miss_buzz"), 0);
}

TEST_F(RoundFeel, AFindPopsSparklesAndItsCopyFliesIntoTheCard) {
    startLevel("House");
    GameObject* target = lm().currentTarget.get();
    // Taken before the click, because the find starts to change the scale at once.
    const Vec3 scale = target->transform().localScale();
    const int layer = 0;  // House's targets stand on the default layer when not hunted
    click(clickPointOf(*target));
    EXPECT_TRUE(ui().FoundItUI->activeSelf());
    EXPECT_TRUE(shown(fb().sparkles));
    EXPECT_TRUE(shown(fb().foundCard));
    EXPECT_TRUE(shown(fb().foundCopy));
    EXPECT_EQ(target->layer, layer) << "the found object itself is unmarked as the rules say";
    // its look stands far below the level, on the preview's layer, framed by the preview camera
    GameObject* copy = GameObject::find(target->name + " (found)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->layer, Layers::kTarget);
    EXPECT_LT(copy->transform().position().y, -500.f);
    run(0.2f);
    EXPECT_GT(target->transform().localScale().x, scale.x * 1.1f) << "the pop";
    Vec2 early = fb().foundCopy->getComponent<RectTransform>()->anchoredPosition;
    run(0.8f);
    // Compared exactly: the pop has to put the original scale back, not merely come close to it.
    EXPECT_EQ(target->transform().localScale(), scale);
    EXPECT_FALSE(shown(fb().foundCopy)) << "landed";
    EXPECT_TRUE(shown(fb().foundCard));
    EXPECT_LT(early.x, 2000.f);
    // Together with the 0.2 s and 0.8 s above this makes 2.1 s, enough for the pause to end and
    // the next target to come up.
    run(1.1f);
    ASSERT_TRUE(lm().currentTarget);
    EXPECT_FALSE(shown(fb().foundCard));
    EXPECT_EQ(GameObject::find(target->name + " (found)"), nullptr) << "the copy is gone";
}

TEST_F(RoundFeel, TheLastFindShowsTheBannerBeforeTheResult) {
    startLevel("House");
    // The remaining targets do not include the current one, so the loop stops with the last target
    // still to be found. With five targets it makes four finds, and the click below makes the
    // fifth.
    while (lm().remainingTargets.size() > 0) {
        click(clickPointOf(*lm().currentTarget));
        run(2.1f);
    }
    RoundResult result;
    RoundReport::listener = [&](const RoundResult& r) { result = r; };
    click(clickPointOf(*lm().currentTarget));
    // the round is over at once, as the rules say; the result card waits behind the banner
    EXPECT_TRUE(ui().gameOverPanel->activeSelf());
    EXPECT_EQ(result.found, 5);
    EXPECT_FALSE(ui().FoundItUI->activeSelf());
    EXPECT_TRUE(shown(fb().lastFindBanner));
    // The panel itself is already active, so code that asks it whether the round is over gets the
    // right answer; just its "Card" child is held back until the banner has gone.
    EXPECT_FALSE(ui().gameOverPanel->transform().find("Card")->gameObject().activeSelf());
    run(1.6f);
    EXPECT_FALSE(shown(fb().lastFindBanner));
    EXPECT_TRUE(ui().gameOverPanel->transform().find("Card")->gameObject().activeSelf());
}

TEST_F(RoundFeel, TheClockTurnsRedUnderThirtySecondsAndTicksTheLastTen) {
    startLevel("House");
    EXPECT_EQ(fb().scoreText->color.g, 1.f);
    // The clock is set directly to sit just above the limit: 0.5 s later it shows 30.5 and is
    // still white, and one more second takes it to 29.5 and red.
    lm().singlePlayerCountdown = 31.f;
    run(0.5f);
    EXPECT_EQ(fb().scoreText->color.g, 1.f);
    run(1.f);
    EXPECT_LT(fb().scoreText->color.g, 0.5f) << "red";
    float s0 = fb().scorePanel->transform().localScale().x;
    run(0.25f);
    // The scale is read at two moments 0.25 s apart; a steady size, even an enlarged one, would
    // not pass as a pulse.
    EXPECT_NE(fb().scorePanel->transform().localScale().x, s0) << "pulsing";
    lm().singlePlayerCountdown = 12.f;
    clearAudioEvents();
    // One second longer than the clock has left, so the run also shows that it stops at 0 instead
    // of going negative.
    run(13.f);  // 12 .. 0: ticks at 10, 9, ... 1; none at 0
    EXPECT_EQ(playsOf("clock_tick"), 10);
    EXPECT_EQ(lm().singlePlayerCountdown, 0.f);
    EXPECT_EQ(lm().currentTarget.get() != nullptr, true) << "the clock at 0 ends nothing";
}

TEST_F(RoundFeel, HelpListsEveryControlAndEscapeClosesTheTopPanelFirst) {
    startLevel("House");
    // Bound after the level has started, so a help text put together at level start and never
    // renewed would still name the old key.
    KeyBindings::bind(KeyAction::HINT, Key::G);
    fb().toggleLevelHelp();
    ASSERT_TRUE(shown(fb().levelHelpPanel));
    const std::string& help = fb().helpControlsText->text;
    for (const char* part : {"100 seconds", "Mouse:", "Keys:", "Touch:", "Gamepad:", "G Hint", "Space Jump to target",
                             "W Move forward", "Escape"})
        EXPECT_NE(help.find(part), std::string::npos) << part << " in\n" << help;
    EXPECT_EQ(help.find("H Hint"), std::string::npos);

    // One Escape closes one thing: the help goes away and the exit question must not come up from
    // the same press.
    press(Key::Escape);
    EXPECT_FALSE(shown(fb().levelHelpPanel));
    EXPECT_FALSE(ui().confirmExitPanel->activeSelf());
    ui().toggleSideMenu();
    press(Key::Escape);
    EXPECT_FALSE(ui().sideMenuExpanded->activeSelf());
    EXPECT_TRUE(ui().sideMenuCollapsed->activeSelf());
    press(Key::Escape);
    EXPECT_TRUE(ui().confirmExitPanel->activeSelf()) << "nothing open: asks before leaving";
    Gamepad::simulateConnected(true);
    pad(PadButton::B);
    EXPECT_FALSE(ui().confirmExitPanel->activeSelf());
}

// Both bindings are made before the level starts. Each action is then tried with its old key
// first, which must do nothing, and with the new key afterwards.
TEST_F(RoundFeel, ReboundKeysMoveTheViewAndTheOldOnesDoNot) {
    KeyBindings::bind(KeyAction::MOVE_FORWARD, Key::I);
    KeyBindings::bind(KeyAction::HINT, Key::G);
    startLevel("House");
    Transform& pivot = lm().fbCamTarget->transform();
    Vec3 p0 = pivot.position();
    Input::simulateKey(Key::W, true);
    run(0.2f);
    Input::simulateKey(Key::W, false);
    engine->step(kDt);
    EXPECT_EQ(pivot.position(), p0) << "W is free now";
    press(Key::H);
    EXPECT_EQ(fb().hintsUsed, 0);
    Input::simulateKey(Key::I, true);
    run(0.2f);
    Input::simulateKey(Key::I, false);
    engine->step(kDt);
    EXPECT_GT(glm::length(pivot.position() - p0), 1.f);
    press(Key::G);
    EXPECT_EQ(fb().hintsUsed, 1);
}

TEST_F(RoundFeel, TheBotPlaysWithTheKeysThePlayerBound) {
    // every key the bot looks around with moved elsewhere: it must still end the round
    KeyBindings::bind(KeyAction::FLY_TO_TARGET, Key::J);
    KeyBindings::bind(KeyAction::TURN_LEFT, Key::Digit1);
    KeyBindings::bind(KeyAction::ZOOM_IN, Key::Digit2);
    KeyBindings::bind(KeyAction::ZOOM_OUT, Key::Digit3);
    startLevel("House");
    // Empty until the round reports, which tells a round that never ended from one that ended with
    // zeros.
    std::optional<RoundResult> result;
    RoundReport::listener = [&](const RoundResult& r) { result = r; };
    GameObject::create("Bot")->addComponent<PlayerBot>();
    // The bot acts by itself during the engine's steps. The limit of 14400 steps, 240 s at 60
    // steps a second, keeps a stuck bot from hanging the test.
    for (int i = 0; i < 60 * 240 && !result; ++i) engine->step(kDt);
    ASSERT_TRUE(result.has_value()) << "the round did not end";
    EXPECT_EQ(result->found, 5) << "the bot found every target by looking around with the bound keys";
    EXPECT_EQ(result->skipped, 0);
    EXPECT_EQ(result->hints, 0);
}

TEST_F(RoundFeel, ThePadSlidesTurnsZoomsAndSelectsAtTheCentre) {
    startLevel("House");
    Gamepad::simulateConnected(true);
    engine->step(kDt);
    EXPECT_TRUE(ui().crosshairOverlay->activeSelf()) << "the pad aims with the screen centre";
    Transform& pivot = lm().fbCamTarget->transform();
    Transform& cam = lm().fallBackCam->transform();

    Vec3 p0 = pivot.position();
    // Positive means away from the player here, the reverse of the raw SDL axis, where pushing
    // away gives negative values.
    Gamepad::simulateAxis(PadAxis::LeftY, 1.f);
    run(0.3f);
    Gamepad::simulateAxis(PadAxis::LeftY, 0.f);
    engine->step(kDt);
    Vec3 f = cam.forward();
    // Flattened but not normalised again, so its length is at most 1 and the slide along the
    // ground is at least as long as the product checked below.
    f.y = 0.f;
    EXPECT_GT(glm::dot(pivot.position() - p0, f), 1.f) << "pushed away: slides forward";

    Vec3 fwd0 = cam.forward();
    Gamepad::simulateAxis(PadAxis::RightX, 1.f);
    run(0.3f);
    Gamepad::simulateAxis(PadAxis::RightX, 0.f);
    engine->step(kDt);
    // A dot product of 0.95 is an angle of about 18 degrees, so the view must have turned further
    // than that.
    EXPECT_LT(glm::dot(cam.forward(), fwd0), 0.95f) << "turned";

    float d0 = glm::length(cam.position() - pivot.position());
    Gamepad::simulateAxis(PadAxis::RightY, 1.f);
    run(0.2f);
    Gamepad::simulateAxis(PadAxis::RightY, 0.f);
    engine->step(kDt);
    EXPECT_LT(glm::length(cam.position() - pivot.position()), d0 - 1.f) << "zoomed in";

    // A selects what the centre shows: bring the target under the crosshair, then press A
    GameObject* target = lm().currentTarget.get();
    Camera* c = Camera::main();
    pivot.setPosition(target->transform().position());
    bool aimed = false;
    Vec3 centre(static_cast<float>(Screen::width() / 2), static_cast<float>(Screen::height() / 2), 0.f);
    for (int i = 0; i < 24 && !aimed; ++i) {
        cam.rotateAround(pivot.position(), vecUp(), 15.f);
        // Unlike a click, the pad needs the target exactly at the centre, so after each 15 degree
        // turn the camera is pointed at the pivot again.
        cam.lookAt(pivot, vecUp());
        RaycastHit hit;
        // The collider is read after the ray is known to have hit, and something standing in front
        // of the target does not count as aimed.
        aimed = Physics::raycast(c->screenPointToRay(centre), hit, 200.f) && &hit.collider->gameObject() == target;
    }
    ASSERT_TRUE(aimed) << "no side shows " << target->name << " at the centre";
    ApplicationState::controlType = ControlType::TAP;  // the pad aims whatever the control type
    pad(PadButton::A);
    EXPECT_FALSE(lm().currentTarget);
    EXPECT_EQ(lm().foundThisRound, 1);
}

TEST_F(RoundFeel, ThePadAnswersAQuestionWithoutSelectingInTheLevel) {
    startLevel("House");
    Gamepad::simulateConnected(true);
    auto* nav = fb().gameObject().getComponent<UiNavigation>();
    ASSERT_NE(nav, nullptr);
    engine->step(kDt);
    EXPECT_FALSE(nav->enabled()) << "in the level the pad moves the view";

    // aim at the current target, so that a stray A would find it
    GameObject* target = lm().currentTarget.get();
    Transform& pivot = lm().fbCamTarget->transform();
    Transform& cam = lm().fallBackCam->transform();
    pivot.setPosition(target->transform().position());
    Vec3 centre(static_cast<float>(Screen::width() / 2), static_cast<float>(Screen::height() / 2), 0.f);
    bool aimed = false;
    for (int i = 0; i < 24 && !aimed; ++i) {
        cam.rotateAround(pivot.position(), vecUp(), 15.f);
        cam.lookAt(pivot, vecUp());
        RaycastHit hit;
        aimed = Physics::raycast(Camera::main()->screenPointToRay(centre), hit, 200.f) && &hit.collider->gameObject() == target;
    }
    ASSERT_TRUE(aimed);

    pad(PadButton::B);  // the exit question
    ASSERT_TRUE(ui().confirmExitPanel->activeSelf());
    // Gives the navigation a frame to notice the open question, take over the pad and put its
    // focus on a button.
    engine->step(kDt);
    EXPECT_TRUE(nav->enabled());
    ASSERT_NE(nav->focused(), nullptr) << "a frame on one of the question's buttons";
    // onto "No" (right of "Yes"), then A
    pad(PadButton::DPadRight);
    ASSERT_NE(nav->focused(), nullptr);
    EXPECT_EQ(nav->focused()->name, "No Button");
    pad(PadButton::A);
    EXPECT_FALSE(ui().confirmExitPanel->activeSelf());
    EXPECT_EQ(lm().currentTarget.get(), target) << "the A that answered selected nothing";
    // The navigation must have let go of the pad before the next A, or that press would not reach
    // the level.
    run(0.1f);
    EXPECT_FALSE(nav->enabled());
    // The view has not been moved since it was aimed, so this A finds the target and proves that
    // the earlier one would have found it too, had it reached the level.
    pad(PadButton::A);
    EXPECT_FALSE(lm().currentTarget) << "back in the level, A selects";
}

TEST_F(RoundFeel, ReducedMotionJumpsAndHighContrastOutlines) {
    // Both settings are stored before the level starts, so they are in place when the feedback is
    // built and its sprites are checked.
    Prefs::setInt("REDUCED_MOTION", 1);
    Prefs::setInt("HIGH_CONTRAST", 1);
    startLevel("House");
    GameObject* target = lm().currentTarget.get();
    EXPECT_EQ(spriteOf(fb().hintRing), "hint_ring_contrast");
    EXPECT_EQ(spriteOf(fb().hintGlow), "hint_glow_contrast");
    fb().hintRechargeSeconds = 0.f;
    press(Key::H);
    press(Key::H);
    engine->step(kDt);
    auto* ring = fb().hintRing->gameObject().getComponent<RectTransform>();
    float s0 = ring->sizeDelta.x;
    run(0.5f);
    EXPECT_EQ(ring->sizeDelta.x, s0) << "the ring stands at its place, no closing in";
    press(Key::H);
    // Checked straight after the press with no further run: the view must already be at the
    // target, where the normal flight would still be under way.
    EXPECT_FALSE(fb().flying());
    EXPECT_LT(glm::length(lm().fbCamTarget->transform().position() - target->transform().position()), 0.01f) << "a jump";

    const Vec3 scale = target->transform().localScale();
    click(clickPointOf(*target));
    EXPECT_TRUE(shown(fb().foundMark)) << "the outlined find mark";
    EXPECT_FALSE(shown(fb().foundCopy)) << "no flying copy";
    EXPECT_TRUE(shown(fb().foundCard));
    run(0.2f);
    EXPECT_EQ(target->transform().localScale(), scale) << "no bounce";
    // 20 s is below the 30 s warning but above the last ten seconds, so the red colour is expected
    // without any ticking.
    lm().singlePlayerCountdown = 20.f;
    run(0.3f);
    EXPECT_EQ(fb().scorePanel->transform().localScale().x, 1.f) << "red, but no pulse";
    EXPECT_LT(fb().scoreText->color.g, 0.5f);
}

} // namespace
} // namespace tov
