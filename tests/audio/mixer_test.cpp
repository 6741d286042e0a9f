// The real mixer, opened on SDL's dummy driver (it mixes in real time with no sound card):
// sources play on channels of their own at their volume, stop() leaves effects running, and a
// destroyed source silences its channels. The engine's audio system opens the device and closes it
// when the engine goes, after the engine's sources have stopped.

#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "SoundFiles.h"
#include "TestSupport.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace tov {
namespace {

/// Channels on which the mixer is playing `chunk` right now.
std::vector<int> channelsPlaying(Mix_Chunk* chunk) {
    std::vector<int> out;
    for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
        if (Mix_Playing(i) && Mix_GetChunk(i) == chunk) out.push_back(i);
    return out;
}

class RealMixer : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) oldDriver = old;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        shutdownAudio();
        AudioClips::clear();
        installAudio(false);
    }
    void TearDown() override {
        shutdownAudio();
        AudioClips::clear();
        clearAudioEvents();
        if (oldDriver) ::setenv("SDL_AUDIODRIVER", oldDriver->c_str(), 1);
        else ::unsetenv("SDL_AUDIODRIVER");
    }
    std::optional<std::string> oldDriver;
};

TEST_F(RealMixer, SourcesPlayOnChannelsAtTheirVolume) {
    if (audioIsSilent()) GTEST_SKIP() << "SDL's dummy audio driver could not be opened here";
    test::TempDir assets;
    assets.write("sounds/music.wav", test::makeToneWav(0.5));
    assets.write("sounds/long.wav", test::makeToneWav(5.0));
    Engine engine({assets.path()});
    auto* src = GameObject::create("Music")->addComponent<AudioSource>();
    src->clip = AudioClips::get("music");
    src->loop = true;
    src->volume = 0.5f;
    src->play();
    EXPECT_TRUE(src->isPlaying());
    Mix_Chunk* music = src->clip->chunk();
    ASSERT_NE(music, nullptr);
    auto channels = channelsPlaying(music);
    ASSERT_EQ(channels.size(), 1u);
    const int channel = channels[0];
    EXPECT_EQ(Mix_Volume(channel, -1), std::lround(0.5 * MIX_MAX_VOLUME));

    for (float v : {0.25f, 0.f, 1.f}) {
        src->volume = v;
        engine.step(0.02f);
        EXPECT_EQ(Mix_Volume(channel, -1), std::lround(v * MIX_MAX_VOLUME)) << "volume " << v;
    }
    src->setMute(true);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    src->setMute(false);

    auto effect = AudioClips::get("long");
    src->playOneShot(effect, 0.f);
    src->playOneShot(effect, 0.5f);
    ASSERT_NE(effect->chunk(), nullptr);
    auto effectChannels = channelsPlaying(effect->chunk());
    ASSERT_EQ(effectChannels.size(), 2u);
    EXPECT_EQ(std::count(effectChannels.begin(), effectChannels.end(), channel), 0);
    EXPECT_EQ(Mix_Playing(-1), 3);

    src->stop();
    EXPECT_TRUE(channelsPlaying(music).empty());
    EXPECT_EQ(channelsPlaying(effect->chunk()).size(), 2u);
    EXPECT_TRUE(src->isPlaying());  // the effects are still sounding
    EXPECT_EQ(src->oneShotsPlaying(), 2);

    destroy(src);
    engine.step(0.02f);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(RealMixer, TheAudioSystemOpensTheDeviceAndClosesItWithItsEngine) {
    if (audioIsSilent()) GTEST_SKIP() << "SDL's dummy audio driver could not be opened here";
    test::TempDir assets;
    assets.write("sounds/long.wav", test::makeToneWav(5.0));
    struct Case {
        const char* name;
        bool openBefore;  // the device was opened before the engine (not the system's to close)
        bool silent;
        bool openDuring, openAfter;
    } cases[] = {
        {"the system opens and closes the device", false, false, true, false},
        {"a silent system opens nothing", false, true, false, false},
        {"an open device is left open", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shutdownAudio();
        if (c.openBefore) installAudio(false);
        {
            Engine engine({assets.path()});
            engine.add<AudioSystem>(c.silent);
            EXPECT_EQ(!audioIsSilent(), c.openDuring);
            auto* src = GameObject::create("Speaker")->addComponent<AudioSource>();
            src->clip = AudioClips::get("long");
            src->loop = true;
            src->play();
            engine.step(0.02f);
            EXPECT_TRUE(src->isPlaying());
            if (c.openDuring) EXPECT_EQ(Mix_Playing(-1), 1);  // (the mixer can't be asked while closed)
        }
        EXPECT_EQ(!audioIsSilent(), c.openAfter);
        if (c.openAfter) EXPECT_EQ(Mix_Playing(-1), 0) << "the engine's source stopped with it";
    }
}

} // namespace
} // namespace tov
