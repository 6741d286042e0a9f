// AudioSource on the silent driver: sounds last exactly their clip's length of game time, loops
// wrap and play until stopped, every play is recorded with the volume heard, missing clips are
// reported once, scene files name clips, and a source that goes takes its sounds with it.

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "SoundFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace tov {
namespace {

// Checks AudioSource against the game clock, which the tests move with step() or advance(). A test
// gets clips by name from tone files of known length, plays them through a source, then compares
// isPlaying(), time() and the sound counts with the time elapsed. What was played or stopped is
// read from the audio event list, often cleared first so that a case counts its own events alone.
// That list and the clip store are reached through free and static functions rather than the
// engine, so the fixture empties both around each test.
class AudioSourceTest : public ::testing::Test {
protected:
    // The clips last 0.5 s (11025 frames at 22050 Hz) and 0.2 s (4410 frames). Audio left open
    // elsewhere is shut down before the engine adds its own system, where true asks for the silent
    // one.
    void SetUp() override {
        assets.write("sounds/tone.wav", test::makeToneWav(0.5));
        assets.write("sounds/blip.wav", test::makeToneWav(0.2));
        shutdownAudio();
        AudioClips::clear();
        clearAudioEvents();
        engine.emplace(EngineConfig{assets.path()});
        engine->add<AudioSystem>(true);
    }
    // The engine goes first, since its sources may still be sounding; events recorded as they stop
    // are then cleared along with the rest.
    void TearDown() override {
        engine.reset();
        clearAudioEvents();
        AudioClips::clear();
    }
    AudioSource* source(const std::string& name) {
        return GameObject::create(name)->addComponent<AudioSource>();
    }
    // Returns copies in the order recorded, so a result stays usable after clearAudioEvents().
    std::vector<AudioEvent> eventsOf(AudioEventKind kind) const {
        std::vector<AudioEvent> out;
        for (const auto& e : audioEvents())
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    test::TempDir assets;
    // Optional so that SetUp() can build it after the clip files are written and TearDown() can
    // end it before the clips are cleared.
    std::optional<Engine> engine;
};

TEST_F(AudioSourceTest, OneShotSoundsForItsLengthOfGameTime) {
    struct Case {
        const char* clip;
        float dt;
    };
    // The frame times differ so that the end of a clip falls between frames. With the 0.2 s blip
    // at 0.07 s a frame, the sound is on at 0, 0.07 and 0.14 s and off from 0.21 s.
    for (const Case& c : {Case{"tone", 1.f / 60.f}, Case{"tone", 0.03f}, Case{"blip", 0.07f}}) {
        SCOPED_TRACE(std::string(c.clip) + " at dt " + std::to_string(c.dt));
        clearAudioEvents();
        AudioSource* src = source("Button");
        auto clip = AudioClips::get(c.clip);
        ASSERT_TRUE(clip);
        const double start = engine->timeAsDouble();
        src->playOneShot(clip);
        src->stop();  // ends the main sound only: the effect goes on
        ASSERT_EQ(eventsOf(AudioEventKind::OneShot).size(), 1u);
        // Copied, because front() refers into a temporary vector that is gone after this
        // statement.
        const AudioEvent played = eventsOf(AudioEventKind::OneShot).front();
        EXPECT_EQ(played.source, "Button");
        EXPECT_EQ(played.clip, c.clip);
        EXPECT_TRUE(played.oneShot);
        EXPECT_FALSE(played.loop);
        EXPECT_FLOAT_EQ(played.time, static_cast<float>(start));
        int framesPlaying = 0, framesAfter = 0;
        // Runs 0.2 s past the end of the clip, so frames with the sound over are checked as well.
        while (engine->timeAsDouble() - start < clip->length() + 0.2) {
            const double elapsed = engine->timeAsDouble() - start;
            // The comparison is strict: a frame landing exactly on the clip's length already
            // counts as finished.
            const bool expected = elapsed < clip->length();
            EXPECT_EQ(src->isPlaying(), expected) << "after " << elapsed << " s";
            EXPECT_EQ(src->oneShotsPlaying(), expected ? 1 : 0);
            EXPECT_EQ(AudioSource::playingSoundCount(), expected ? 1 : 0);
            (expected ? framesPlaying : framesAfter)++;
            engine->step(c.dt);
        }
        // Guards against a loop that checked only one side of the clip's end.
        EXPECT_GT(framesPlaying, 1);
        EXPECT_GT(framesAfter, 0);
        destroy(src->gameObject());
        engine->step(c.dt);
    }
}

TEST_F(AudioSourceTest, LoopWrapsItsTimeAndPlaysUntilStopped) {
    AudioSource* src = source("Music");
    src->clip = AudioClips::get("blip");
    src->loop = true;
    // Both lengths are read now because src->clip is swapped for the longer tone halfway through,
    // while the blip goes on sounding.
    const float length = src->clip->length();
    const std::int64_t lengthNs = src->clip->lengthNs();
    src->play();
    const double start = engine->timeAsDouble();
    const std::int64_t startNs = engine->timeNs();
    int wraps = 0;
    float previous = src->time();
    EXPECT_FLOAT_EQ(previous, 0.f);
    while (engine->timeAsDouble() - start < 3.0) {
        engine->step(1.f / 60.f);
        // The name check makes the swap happen once, on the first frame after 1.5 s.
        if (engine->timeAsDouble() - start > 1.5 && src->clip.name == "blip")
            src->clip = AudioClips::get("tone");  // a new clip waits for the next play()
        const double elapsed = engine->timeAsDouble() - start;
        ASSERT_TRUE(src->isPlaying()) << "after " << elapsed << " s";
        const float t = src->time();
        EXPECT_GE(t, 0.f);
        EXPECT_LT(t, length);
        // The expected position is worked out in whole nanoseconds, so many wraps add no rounding
        // error; the tolerance covers the float that time() returns. For example, 0.25 s into a
        // 0.2 s loop gives 0.05 s.
        EXPECT_NEAR(t, static_cast<double>((engine->timeNs() - startNs) % lengthNs) * 1e-9, 1e-6)
            << "after " << elapsed << " s";
        // A position lower than the last one means a wrap. This misses none because a 1/60 s step
        // is shorter than the 0.2 s clip.
        if (t < previous) ++wraps;
        previous = t;
    }
    EXPECT_EQ(wraps, (engine->timeNs() - startNs) / lengthNs);
    // Three seconds of a 0.2 s clip is about 15 rounds; the bound leaves one spare for rounding at
    // the end.
    EXPECT_GE(wraps, 14);
    ASSERT_TRUE(src->playingClip());
    // playingClip() is the sound under way, which differs here from the clip field, already set to
    // the tone.
    EXPECT_EQ(src->playingClip()->name(), "blip");
    // Wrapping round records no further Play event.
    EXPECT_EQ(eventsOf(AudioEventKind::Play).size(), 1u);
    EXPECT_TRUE(eventsOf(AudioEventKind::Play).front().loop);

    src->stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->time(), 0.f);
    engine->step(1.f / 60.f);
    EXPECT_FALSE(src->isPlaying());
    auto stops = eventsOf(AudioEventKind::Stop);
    ASSERT_EQ(stops.size(), 1u);
    // The Stop event names the clip that was sounding, not the one waiting in the clip field.
    EXPECT_EQ(stops.front().clip, "blip");
    EXPECT_EQ(stops.front().source, "Music");

    src->play();  // the clip set while playing is what plays now
    ASSERT_TRUE(src->playingClip());
    EXPECT_EQ(src->playingClip()->name(), "tone");
}

TEST_F(AudioSourceTest, PauseHoldsTheMainSoundOnTheClock) {
    AudioSource* src = source("Music");
    src->clip = AudioClips::get("tone");
    src->play();
    engine->advance(0.2f, 0.05f);
    const float held = src->time();
    src->pause();
    // The pause lasts longer than the 0.3 s or so left of the tone, so a sound still running on
    // the clock would have ended by now.
    engine->advance(1.0f, 0.05f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    EXPECT_FLOAT_EQ(src->time(), held);
    src->unPause();
    EXPECT_TRUE(src->isPlaying());
    const double resumed = engine->timeAsDouble();
    while (src->isPlaying()) engine->step(0.01f);
    // The loop sees the end on the first frame at or after it, up to one 0.01 s step late; the
    // rest of the tolerance is for rounding.
    EXPECT_NEAR(engine->timeAsDouble() - resumed, src->clip->length() - held, 0.0101);
}

TEST_F(AudioSourceTest, EveryPlayIsRecordedWithTheVolumeHeard) {
    struct Case {
        float volume;
        float scale;
        bool mute;
    };
    // Zero volume, zero scale and mute are each tried alone, since a play nobody can hear must
    // still be recorded.
    const std::vector<Case> cases = {{1.f, 1.f, false}, {0.f, 1.f, false}, {1.f, 0.f, false},
                                     {0.5f, 0.4f, false}, {1.f, 1.f, true}, {0.8f, 1.f, false}};
    AudioSource* src = source("Sound Toggle");
    auto click = AudioClips::get("blip");
    for (const Case& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.volume) + " scale " + std::to_string(c.scale) +
                     (c.mute ? " muted" : ""));
        clearAudioEvents();
        src->volume = c.volume;
        src->mute = c.mute;
        src->playOneShot(click, c.scale);
        src->clip = click;
        src->play();
        ASSERT_EQ(audioEvents().size(), 2u);
        // The scale belongs to the one-shot only: volume 0.5 with scale 0.4 is heard at 0.2, while
        // the main sound below stays at 0.5.
        const float heard = c.mute ? 0.f : c.volume * c.scale;
        const AudioEvent& shot = audioEvents()[0];
        EXPECT_EQ(shot.kind, AudioEventKind::OneShot);
        EXPECT_EQ(shot.clip, "blip");
        EXPECT_FLOAT_EQ(shot.volume, heard);
        EXPECT_EQ(shot.muted, c.mute);
        const AudioEvent& main = audioEvents()[1];
        EXPECT_EQ(main.kind, AudioEventKind::Play);
        EXPECT_FLOAT_EQ(main.volume, c.mute ? 0.f : c.volume);
        EXPECT_TRUE(src->isPlaying());  // silent is still playing
        EXPECT_EQ(src->oneShotsPlaying(), 1);
        // Outlasts the 0.2 s blip, so the next case starts with nothing sounding and finds exactly
        // two events and one effect.
        engine->advance(0.3f);
    }
}

TEST_F(AudioSourceTest, MissingOrUnreadableClipIsReportedOnceAndPlaysNothing) {
    assets.write("sounds/broken.wav", "not a sound at all");
    AudioSource* src = source("Speaker");
    struct Case {
        std::string name;
        bool fileThere;
    };
    // The last name would lead back to the real tone.wav if simply joined to the sounds folder,
    // yet it must count as no clip.
    for (const Case& c : {Case{"no_such_sound", false}, Case{"broken", true}, Case{"../sounds/tone", false}}) {
        const std::string& name = c.name;
        SCOPED_TRACE(name);
        clearAudioEvents();
        LogCapture log;
        // Three requests while the log is captured, to show that repeats return null without
        // another error.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(AudioClips::get(name), nullptr);
        int errors = 0;
        for (const auto& line : log.lines())
            if (line.level == LogLevel::Error && line.text.find(name) != std::string::npos) ++errors;
        EXPECT_EQ(errors, 1);
        // exists() tells whether the file is there, not whether it can be read, so it is true for
        // the broken one.
        EXPECT_EQ(AudioClips::exists(name), c.fileThere);
        src->clip = AudioClips::get(name);
        src->play();
        src->playOneShot(AudioClips::get(name));
        src->playOneShotNamed(name);
        engine->step(0.02f);
        EXPECT_FALSE(src->isPlaying());
        // Playing a null clip, by any of the three calls above, leaves no event.
        EXPECT_TRUE(audioEvents().empty());
    }
}

TEST_F(AudioSourceTest, SceneFilesNameClips) {
    assets.write("scenes/Level.json", R"({"objects": [
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "tone", "loop": true,
                                          "playOnAwake": true, "volume": 0.25}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "clip": null, "playOnAwake": true}]}]})");
    ASSERT_TRUE(engine->loadSceneNow("Level"));
    auto* music = GameObject::find("Music")->getComponent<AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->clip.name, "tone");
    ASSERT_TRUE(music->clip);
    EXPECT_FLOAT_EQ(music->clip->length(), 0.5f);
    // More than two lengths of the 0.5 s tone, so the source can still be playing only if the loop
    // flag was read from the scene.
    engine->advance(1.2f);
    EXPECT_TRUE(music->isPlaying());
    auto plays = eventsOf(AudioEventKind::Play);
    // Just one play: Quiet also has playOnAwake, but its null clip starts nothing.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].source, "Music");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.25f);
    EXPECT_FALSE(GameObject::find("Quiet")->getComponent<AudioSource>()->isPlaying());

    for (const char* bad : {"\"no_such_tune\"", "42"}) {
        SCOPED_TRACE(bad);
        assets.write("scenes/Bad.json", std::string(R"({"objects": [{"name": "Speaker", "components": [
            {"type": "AudioSource", "clip": )") + bad + "}]}]}");
        LogCapture log;
        EXPECT_FALSE(engine->loadSceneNow("Bad"));
        // An unknown clip is looked for in the log by its name without the JSON quotes; for 42 the
        // word "number" is expected instead.
        std::string shown = bad[0] == '"' ? std::string(bad).substr(1, std::strlen(bad) - 2) : "number";
        // A single error line must hold both the offending value and the field name "clip".
        bool named = false;
        for (const auto& line : log.lines())
            if (line.level == LogLevel::Error && line.text.find(shown) != std::string::npos &&
                line.text.find("clip") != std::string::npos)
                named = true;
        EXPECT_TRUE(named) << ::testing::PrintToString(log.texts());
        // A failed load must leave none of the new scene's objects behind.
        EXPECT_EQ(GameObject::find("Speaker"), nullptr);
        EXPECT_NE(GameObject::find("Music"), nullptr);  // the old scene stays
    }
}

TEST_F(AudioSourceTest, SourceThatGoesTakesItsSoundsWithIt) {
    enum class Ending { DestroyComponent, DestroyObject, DeactivateObject, DisableComponent };
    for (Ending ending : {Ending::DestroyComponent, Ending::DestroyObject, Ending::DeactivateObject,
                          Ending::DisableComponent}) {
        SCOPED_TRACE(static_cast<int>(ending));
        AudioSource* src = source("Radio");
        // Tells later whether the component still exists, which the raw pointer cannot.
        Ref<AudioSource> ref(src);
        src->clip = AudioClips::get("tone");
        src->loop = true;
        src->play();
        src->playOneShot(AudioClips::get("tone"));
        engine->step(0.1f);
        // One looping main sound and one effect. The effect has 0.4 s left, so when both are gone
        // 0.1 s later it cannot have run out by itself.
        ASSERT_EQ(AudioSource::playingSoundCount(), 2);
        clearAudioEvents();
        switch (ending) {
        case Ending::DestroyComponent: destroy(src); break;
        case Ending::DestroyObject: destroy(src->gameObject()); break;
        case Ending::DeactivateObject: src->gameObject().setActive(false); break;
        case Ending::DisableComponent: src->setEnabled(false); break;
        }
        engine->step(0.1f);
        EXPECT_EQ(AudioSource::playingSoundCount(), 0);
        auto stops = eventsOf(AudioEventKind::Stop);
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_NE(stops[0].oneShot, stops[1].oneShot);  // the main sound and the effect
        const bool destroyed = ending == Ending::DestroyComponent || ending == Ending::DestroyObject;
        // Disabling or deactivating ends the sounds but keeps the component, so only then may src
        // be used below.
        EXPECT_EQ(static_cast<bool>(ref), !destroyed);
        if (!destroyed) {
            EXPECT_FALSE(src->isPlaying());
            destroy(src->gameObject());
        }
        engine->step(0.1f);
    }
}

/// Puts an environment variable back as it was.
class ScopedEnv {
public:
    // The old value is copied into a string before setenv(), which may invalidate the pointer
    // getenv() returned. The name is kept as a pointer and must outlive this object, as a literal
    // does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set, in which case the destructor removes it rather than
    // setting it to an empty string.
    std::optional<std::string> old_;
};

TEST_F(AudioSourceTest, NoDeviceFallsBackToSilenceWithOneWarning) {
    // The fixture's silent audio has to be closed first, so that installAudio() below really tries
    // to open a device.
    shutdownAudio();
    // SDL picks its audio driver from this variable, and a name it doesn't know makes opening fail
    // on any machine.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-sound-driver");
    LogCapture log;
    installAudio(false);
    // The second call must not repeat the warning.
    installAudio(false);
    EXPECT_TRUE(audioIsSilent());
    std::vector<std::string> warnings;
    for (const auto& line : log.lines())
        if (line.level != LogLevel::Info) warnings.push_back(line.text);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    // rfind() from position 0 tests for a prefix; the reason given in the brackets is left
    // unchecked.
    EXPECT_EQ(warnings[0].rfind("No sound device (", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("): sounds are silent"), std::string::npos) << warnings[0];

    AudioSource* src = source("Speaker");
    src->playOneShot(AudioClips::get("blip"));
    EXPECT_TRUE(src->isPlaying());
    // The fallback still times sounds by the game clock: 0.3 s is enough to end the 0.2 s blip.
    engine->advance(0.3f);
    EXPECT_FALSE(src->isPlaying());
    shutdownAudio();
}

} // namespace
} // namespace tov
