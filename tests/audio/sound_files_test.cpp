// Clip lengths come from the files themselves (WAV headers, the last Ogg page), so the silent
// driver times sounds exactly as long as the device would play them.

#include "platform/audio/AudioClip.h"
#include "SoundFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

struct LengthCase {
    const char* label;
    std::string bytes;
    int rate;
    int channels;
    // Sample frames, so a stereo pair counts once.
    std::int64_t frames;
};

TEST(SoundFiles, LengthComesFromTheFileHeader) {
    // The odd-sized chunk is followed by a pad byte, which must be skipped to find "fmt ". For
    // Opus the pre-skip comes off the last granule: 24312 - 312 = 24000 frames, or 0.5 s. Empty
    // data is valid and lasts no time.
    const std::vector<LengthCase> cases = {
        {"16-bit mono tone", test::makeWav({22050, 1, 16}, 11025), 22050, 1, 11025},
        {"8-bit stereo", test::makeWav({44100, 2, 8}, 8820), 44100, 2, 8820},
        {"24-bit stereo behind an odd-sized chunk", test::makeWav({48000, 2, 24, false, true}, 7201), 48000, 2, 7201},
        {"float stereo", test::makeWav({32000, 2, 32, true}, 1234), 32000, 2, 1234},
        {"empty data", test::makeWav({22050, 1, 16}, 0), 22050, 1, 0},
        {"vorbis", test::makeOgg(test::OggCodec::Vorbis, 44100, 2, 66150), 44100, 2, 66150},
        {"opus less its pre-skip", test::makeOgg(test::OggCodec::Opus, 48000, 1, 24312, 312), 48000, 1, 24000},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The neutral extension leaves only the contents to tell the format.
        std::string path = dir.write("sound.bin", c.bytes);
        SoundInfo info;
        std::string error;
        ASSERT_TRUE(readSoundInfo(path, info, error)) << error;
        EXPECT_EQ(info.frequency, c.rate);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.frames, c.frames);
        EXPECT_DOUBLE_EQ(info.seconds(), static_cast<double>(c.frames) / c.rate);
    }
}

TEST(SoundFiles, WhatIsNoSoundIsRefusedNamingTheFile) {
    std::string wav = test::makeToneWav(0.1);
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format.
    std::string noData = wav.substr(0, 36);  // RIFF header and format chunk only
    std::string noFormat = "RIFF" + wav.substr(4, 8) + wav.substr(36);  // RIFF header and data only
    std::string ogg = test::makeOgg(test::OggCodec::Vorbis, 44100, 2, 1000);
    std::string flacInOgg = ogg;
    // Replaces the type byte and "vorbis" with seven other bytes, so the packet keeps its length.
    // The literal is split because \x7f would otherwise take in the F.
    flacInOgg.replace(flacInOgg.find("vorbis") - 1, 7, "\x7f" "FLAC.\x01");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text", "hello, I am not a sound"},
        {"empty file", ""},
        {"WAV without samples", noData},
        {"WAV without a format", noFormat},
        {"Ogg page cut short", ogg.substr(0, 20)},
        {"Ogg of another codec", flacInOgg},
    };
    test::TempDir dir;
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        std::string path = dir.write("bad.snd", bytes);
        SoundInfo info;
        std::string error;
        EXPECT_FALSE(readSoundInfo(path, info, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    SoundInfo info;
    std::string error;
    EXPECT_FALSE(readSoundInfo(dir.path() + "/absent.wav", info, error));
    EXPECT_NE(error.find("absent.wav"), std::string::npos) << error;
}

} // namespace
} // namespace tov
