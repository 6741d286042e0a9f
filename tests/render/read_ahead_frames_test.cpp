// The first frames of the menu and of a level are the same picture whether the game read the
// scene ahead at launch (as it does) or read it when it loaded (TOVALINN_READ_AHEAD=off): the
// game itself, drawn off screen, each way in a process of its own.

#include "BuildPaths.h"
#include "TestSupport.h"
#include "platform/render/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tov {
namespace {

struct Shot {
    const char* name;
    std::string flags;  // which scene and which frame
};

Image shoot(const Shot& s, bool ahead, const test::TempDir& dir) {
    const std::string file = dir.file(std::string(s.name) + (ahead ? "_ahead.png" : "_plain.png"));
    test::TempDir profile;
    const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
                            (ahead ? "" : "TOVALINN_READ_AHEAD=off ") + "'" + TOVALINN_BINARY +
                            "' --windowed --size 640x360 --vsync off --fixed-dt 0.0166667 --seed 3 --profile '" +
                            profile.path() + "' " + s.flags + " --screenshot '" + file + "'";
    test::RunResult r = test::runCommand(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("was read ahead") != std::string::npos, ahead) << r.output;
    Image img;
    std::string error;
    EXPECT_TRUE(Image::load(file, img, error)) << error << "\n" << r.output;
    return img;
}

TEST(ReadAheadFrames, AreTheSamePictureAsWithoutReadingAhead) {
    test::TempDir dir;
    const Shot shots[] = {
        {"menu_first_frame", "--frames 2"},  // the boot scene's frame, then the menu's
        {"menu_half_a_second", "--frames 32"},
        {"house_first_frame", "--level House --frames 1"},
        {"house_half_a_second", "--level House --frames 30"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        const Image plain = shoot(s, false, dir);
        const Image ahead = shoot(s, true, dir);
        ASSERT_FALSE(plain.empty());
        ASSERT_EQ(plain.width, ahead.width);
        ASSERT_EQ(plain.height, ahead.height);
        size_t differing = 0;
        for (size_t p = 0; p < plain.rgba.size(); p += 4)
            if (plain.rgba[p] != ahead.rgba[p] || plain.rgba[p + 1] != ahead.rgba[p + 1] || plain.rgba[p + 2] != ahead.rgba[p + 2])
                ++differing;
        EXPECT_EQ(differing, 0u) << "pixels that differ";
        // a picture with something in it, not a cleared window
        bool varied = false;
        for (size_t p = 4; p < plain.rgba.size() && !varied; p += 4)
            varied = plain.rgba[p] != plain.rgba[0] || plain.rgba[p + 1] != plain.rgba[1];
        EXPECT_TRUE(varied);
    }
}

} // namespace
} // namespace tov
