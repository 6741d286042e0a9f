// The in-level interface: the single-player result with medals and the high score, the switches,
// the countdown and the tear-down.

#include "HuntFixture.h"

#include "placement/LevelInitializer.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Image.h"

namespace tov {
namespace {

class LevelInterface : public test::HuntFixture {
protected:
    std::string spriteOf(const Ref<UiImage>& img) { return img && img->sprite.sprite ? img->sprite.sprite->name : "<none>"; }
    // Walks the whole list and keeps the last match, so the newest start of the clip wins and stop
    // events are passed over. The result is null if the clip was never started, so callers assert
    // on it before reading the volume.
    const AudioEvent* lastPlayOf(const std::string& clip) {
        const AudioEvent* found = nullptr;
        for (const AudioEvent& e : audioEvents())
            if (e.clip == clip && e.kind != AudioEventKind::Stop) found = &e;
        return found;
    }
};

TEST_F(LevelInterface, SinglePlayerResultMedalsAndHighScore) {
    startLevel("House");
    struct Case {
        float score;
        int storedBefore;
        std::vector<bool> unlocked;  // 100 200 300 350 400 450 470
        // The 470 medal appears together with the unlocked purple panel, one step before it is
        // earned: 449 hides it, 450 shows it locked, 470 shows it unlocked.
        bool medal470Shown;
        const char* panel;
        int storedAfter;
    };
    const Case cases[] = {
        {449, 0, {1, 1, 1, 1, 1, 0, 0}, false, "panel_medal_purple_locked", 449},
        {450, 0, {1, 1, 1, 1, 1, 1, 0}, true, "panel_medal_purple_unlocked", 450},
        {470, 0, {1, 1, 1, 1, 1, 1, 1}, true, "panel_medal_purple_unlocked", 470},
        {99, 0, {0, 0, 0, 0, 0, 0, 0}, false, "panel_medal_purple_locked", 99},
        {300, 300, {1, 1, 1, 0, 0, 0, 0}, false, "panel_medal_purple_locked", 300},  // equal keeps the best
        {301, 300, {1, 1, 1, 0, 0, 0, 0}, false, "panel_medal_purple_locked", 301},  // one higher replaces it
        {120, 400, {1, 0, 0, 0, 0, 0, 0}, false, "panel_medal_purple_locked", 400},
    };
    const char* names[] = {"100", "200", "300", "350", "400", "450", "470"};
    // Same order as names and as each case's unlocked list, because the loop below uses one index
    // for all three.
    Ref<UiImage>* medals[] = {&ui().medal100, &ui().medal200, &ui().medal300, &ui().medal350,
                              &ui().medal400, &ui().medal450, &ui().medal470};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // Written anew for each case, since the call under test stores the best score. Without
        // this the 470 of the third case would still stand when 99 is expected in the fourth.
        Prefs::setInt("LEVEL_HIGHSCORE_House", c.storedBefore);
        clearAudioEvents();
        ui().showGameOverSinglePlayer(c.score);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(spriteOf(*medals[i]), std::string("medal_") + names[i] + (c.unlocked[static_cast<size_t>(i)] ? "_unlocked" : "_locked"));
        EXPECT_EQ(ui().medal470->gameObject().activeSelf(), c.medal470Shown);
        EXPECT_EQ(spriteOf(ui().singlePlayerMedalPanel), c.panel);
        EXPECT_EQ(Prefs::getInt("LEVEL_HIGHSCORE_House", -1), c.storedAfter);
        // The label shows the better of the old best and this score: 300 stored and 301 scored
        // gives 301, while 400 stored and 120 scored stays 400.
        EXPECT_EQ(ui().highestScoreText->text, std::to_string(std::max<int>(c.storedBefore, static_cast<int>(c.score))));
        EXPECT_EQ(ui().finalScoreText->text, std::to_string(static_cast<int>(c.score)));
        EXPECT_TRUE(ui().gameOverPanel->activeSelf());
        EXPECT_FALSE(ui().multiplayerMedalPanel->activeSelf());
        EXPECT_NE(lastPlayOf("game_over"), nullptr);
    }
}

TEST_F(LevelInterface, SoundMusicAndControlSwitches) {
    startLevel("House");
    // Sound off: the switch's own click is silent; on again: full volume.
    clearAudioEvents();
    // The click is still issued as a play event when the sound goes off, only at volume 0, so the
    // test looks for an event and its volume, not for silence in the list.
    ui().toggleSoundState();
    EXPECT_EQ(Prefs::getInt("SOUND_ON", -1), 0);
    ASSERT_NE(lastPlayOf("click"), nullptr);
    EXPECT_EQ(lastPlayOf("click")->volume, 0.f);
    clearAudioEvents();
    ui().toggleSoundState();
    EXPECT_EQ(Prefs::getInt("SOUND_ON", -1), 1);
    ASSERT_NE(lastPlayOf("click"), nullptr);
    EXPECT_EQ(lastPlayOf("click")->volume, 1.f);

    // Music: stored and played or stopped.
    EXPECT_TRUE(ui().audioSource->isPlaying());
    ui().toggleMusicState();
    EXPECT_EQ(Prefs::getInt("MUSIC_ON", -1), 0);
    EXPECT_TRUE(ui().musicOffButton->activeSelf());
    // Switching off gets 0.1 s of frames before the clip is checked; switching on again must give
    // a clip with no frame in between.
    run(0.1f);
    EXPECT_EQ(ui().audioSource->playingClip(), nullptr);
    ui().toggleMusicState();
    EXPECT_EQ(Prefs::getInt("MUSIC_ON", -1), 1);
    EXPECT_NE(ui().audioSource->playingClip(), nullptr);

    // Control mode: 1 for aim with the crosshair, 0 for tap without it.
    ApplicationState::controlType = ControlType::TAP;
    ui().toggleControlModeButton();
    EXPECT_EQ(ApplicationState::controlType, ControlType::AIM);
    EXPECT_EQ(Prefs::getInt("CONTROL_TYPE", -1), 1);
    EXPECT_TRUE(ui().crosshairOverlay->activeSelf());
    ui().toggleControlModeButton();
    EXPECT_EQ(ApplicationState::controlType, ControlType::TAP);
    EXPECT_EQ(Prefs::getInt("CONTROL_TYPE", -1), 0);
    EXPECT_FALSE(ui().crosshairOverlay->activeSelf());
}

TEST_F(LevelInterface, StoredSoundOffMutesEffectsWhileMusicPlays) {
    // Both settings must be stored before the level starts, because the interface takes its first
    // state from them.
    Prefs::setInt("SOUND_ON", 0);
    Prefs::setInt("MUSIC_ON", 1);
    startLevel("House");
    EXPECT_EQ(ui().soundEffectVolume, 0.f);
    EXPECT_TRUE(ui().soundOffButton->activeSelf());
    EXPECT_FALSE(ui().soundOnButton->activeSelf());
    EXPECT_NE(ui().audioSource->playingClip(), nullptr);
    clearAudioEvents();
    ui().playFoundItTune();
    ASSERT_NE(lastPlayOf("found_it"), nullptr);
    EXPECT_EQ(lastPlayOf("found_it")->volume, 0.f);
}

TEST_F(LevelInterface, RoundStartsWhenTheCountdownStateIsLeftAndRestartRunsItAgain) {
    // Loads the scene directly, since startLevel returns with the round already running and would
    // skip the countdown measured here.
    ASSERT_TRUE(engine->loadSceneNow("House"));
    // Placement after 0.1 s, then the countdown: runCountdown held 1.2 s, the animation lasts 4 s.
    run(0.2f);
    ASSERT_TRUE(UIHandler::singleton);
    Animator* anim = ui().countdownAnimator.get();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->getBool("runCountdown"));
    run(1.2f);
    EXPECT_FALSE(anim->getBool("runCountdown"));
    EXPECT_EQ(anim->currentStateName(), "Countdown");
    EXPECT_FALSE(lm().isGameActive) << "the round must not start before the countdown state is left";
    // Now about 3.9 s after loading. The animation began at about 0.1 s and ends near 4.1 s, so
    // this is just before its end and the next 0.4 s crosses it.
    run(2.5f);
    EXPECT_FALSE(lm().isGameActive);
    EXPECT_EQ(anim->currentStateName(), "Countdown");
    run(0.4f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_TRUE(lm().isGameActive);
    ASSERT_TRUE(lm().currentTarget);

    ui().showGameOverSinglePlayer(200.f);
    // The restart keeps the scene loaded, so the animator pointer taken above stays valid for the
    // second countdown.
    ui().restartLevelTapped();
    engine->step(kDt);
    EXPECT_FALSE(ui().gameOverPanel->activeSelf());
    EXPECT_EQ(anim->currentStateName(), "Countdown");
    float clockDuringCountdown = lm().singlePlayerCountdown;
    run(3.f);
    EXPECT_LT(lm().singlePlayerCountdown, clockDuringCountdown);  // the old round's clock still runs
    run(1.2f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    // The limit tells a reset clock from an old one: 4.2 s after the restart the old clock would
    // be near 495.6, while a reset one has lost only a few tenths.
    EXPECT_GT(lm().singlePlayerCountdown, 498.f);  // prepareForStart set it back to 500
}

TEST_F(LevelInterface, TearDownLogsItsStepsInOrderAndLoadsTheMenu) {
    startLevel("House");
    LogCapture log;
    ui().destroyGame();
    std::vector<std::string> expected = {
        "Destroying LevelInitializer", "Destroying LevelInitializer OK", "Destroying LevelManager",
        "Destroying LevelManager OK", "Destroying UIHandler", "Destroying UIHandler OK"};
    std::vector<std::string> seen;
    // Searching backwards from position 0 can match only at the start of the text, so this keeps
    // the lines that begin with "Destroying" and drops other messages.
    for (auto& l : log.lines())
        if (l.text.rfind("Destroying", 0) == 0) seen.push_back(l.text);
    EXPECT_EQ(seen, expected);
    // The steps are logged within the call itself, but the menu is checked only after one more
    // frame.
    engine->step(kDt);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
    EXPECT_FALSE(LevelInitializer::singleton);
}

TEST_F(LevelInterface, AFailingTearDownStepIsLoggedAndTheRestStillRuns) {
    startLevel("House");
    // The placement component is already gone: its step fails, the others go on.
    destroy(LevelInitializer::singleton.get());
    // Lets the destruction take effect before the tear-down, so that its first step really meets a
    // missing component.
    engine->step(kDt);
    LogCapture log;
    ui().destroyGame();
    bool failed = false;
    // Compares only the beginning of the message, so text after "FAILED" does not matter.
    for (auto& l : log.lines())
        if (l.level == LogLevel::Error && l.text.rfind("Destroying LevelInitializer FAILED", 0) == 0) failed = true;
    EXPECT_TRUE(failed);
    EXPECT_TRUE(log.has(LogLevel::Info, "Destroying LevelManager OK"));
    EXPECT_TRUE(log.has(LogLevel::Info, "Destroying UIHandler OK"));
    engine->step(kDt);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
}

} // namespace
} // namespace tov
