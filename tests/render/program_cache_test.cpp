// The shader programs kept from run to run: a renderer takes every program from the cache that
// an earlier one filled, refuses (deletes, compiles afresh and saves again) every file that is
// cut short, damaged, from another driver or for another source, and draws the same picture
// with the cache missing, filled or damaged.

#include "BuildPaths.h"
#include "TestSupport.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Image.h"
#include "platform/render/gl/ProgramCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tov {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> cachedFiles(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".bin") out.push_back(e.path().string());
    return out;
}

// The file's layout as the cache writes it: a 56-byte header (mark, layout, format, key, source
// check, length, checksum at byte 40, identity length, reserved), the driver's identity, the binary.
constexpr size_t kHeader = 56;
constexpr size_t kChecksumAt = 40;

std::uint64_t fnv(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

class ProgramCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions wo;
        wo.width = 64;
        wo.height = 64;
        wo.vsync = false;
        std::string error;
        window = Window::open(wo, error);
        if (!window) GTEST_SKIP() << "no OpenGL context can be made here: " << error;
        GLRenderer::setProgramCacheFolder(cache.path());
    }
    void TearDown() override {
        GLRenderer::setProgramCacheFolder("");
        window.reset();
        Log::setStderrEnabled(true);
    }
    // A renderer made now: how its programs came about.
    gl::ProgramCache::Counts makeRenderer() {
        gl::ProgramCache::resetCounts();
        std::string error;
        auto r = GLRenderer::create(error);
        EXPECT_TRUE(r) << error;
        return gl::ProgramCache::counts();
    }

    test::TempDir cache;
    std::unique_ptr<Window> window;
};

TEST_F(ProgramCacheTest, ARendererTakesWhatAnEarlierOneKept) {
    if (!gl::ProgramCache::enabled()) GTEST_SKIP() << "this driver hands out no program binaries";
    const gl::ProgramCache::Counts cold = makeRenderer();
    ASSERT_GT(cold.compiled, 0);
    EXPECT_EQ(cold.loaded, 0);
    EXPECT_EQ(cold.refused, 0);
    EXPECT_EQ(cachedFiles(cache.path()).size(), static_cast<size_t>(cold.compiled));
    const gl::ProgramCache::Counts warm = makeRenderer();
    EXPECT_EQ(warm.loaded, cold.compiled);
    EXPECT_EQ(warm.compiled, 0);
    EXPECT_EQ(warm.refused, 0);
    // no folder, no cache: every program compiled
    GLRenderer::setProgramCacheFolder("");
    const gl::ProgramCache::Counts off = makeRenderer();
    EXPECT_EQ(off.compiled, cold.compiled);
    EXPECT_EQ(off.loaded, 0);
}

TEST_F(ProgramCacheTest, EveryFileThatDoesNotCheckOutIsRefusedAndMadeAgain) {
    if (!gl::ProgramCache::enabled()) GTEST_SKIP() << "this driver hands out no program binaries";
    const int programs = makeRenderer().compiled;
    ASSERT_GT(programs, 0);
    struct Case {
        const char* name;
        std::function<std::string(const std::string& bytes, const std::string& neighbour)> damage;
    } cases[] = {
        {"empty", [](const std::string&, const std::string&) { return std::string(); }},
        {"cut short", [](const std::string& b, const std::string&) { return b.substr(0, b.size() / 2); }},
        {"no more than a header", [](const std::string& b, const std::string&) { return b.substr(0, kHeader); }},
        {"another mark", [](std::string b, const std::string&) { b[0] = 'X'; return b; }},
        {"another layout", [](std::string b, const std::string&) { b[8] = static_cast<char>(b[8] + 1); return b; }},
        {"another driver", [](std::string b, const std::string&) { b[kHeader] = static_cast<char>(b[kHeader] ^ 0x20); return b; }},
        {"a byte of the binary flipped", [](std::string b, const std::string&) { b.back() = static_cast<char>(b.back() ^ 1); return b; }},
        {"a byte more", [](std::string b, const std::string&) { return b + "x"; }},
        {"another program's file", [](const std::string&, const std::string& n) { return n; }},
        {"a binary the driver refuses, checksum and all",
         [](std::string b, const std::string&) {
             // the binary's bytes after the identity: garbage with a matching checksum
             size_t identity = static_cast<unsigned char>(b[48]) | static_cast<unsigned char>(b[49]) << 8;
             std::string garbage(b.size() - kHeader - identity, '\x5a');
             b.replace(kHeader + identity, garbage.size(), garbage);
             std::uint64_t sum = fnv(garbage);
             for (int i = 0; i < 8; ++i) b[kChecksumAt + i] = static_cast<char>(sum >> (8 * i));
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> files = cachedFiles(cache.path());
        ASSERT_EQ(files.size(), static_cast<size_t>(programs));
        std::vector<std::string> originals;
        for (const std::string& f : files) originals.push_back(test::readFile(f));
        for (size_t i = 0; i < files.size(); ++i)
            test::writeFile(files[i], c.damage(originals[i], originals[(i + 1) % originals.size()]));
        const gl::ProgramCache::Counts damaged = makeRenderer();
        EXPECT_EQ(damaged.refused, programs);
        EXPECT_EQ(damaged.compiled, programs);
        EXPECT_EQ(damaged.loaded, 0);
        // made again: the next renderer takes them all
        const gl::ProgramCache::Counts after = makeRenderer();
        EXPECT_EQ(after.loaded, programs);
        EXPECT_EQ(after.refused, 0);
    }
}

// The game itself, three times on one profile: the cache empty (filled by that run), filled, and
// damaged. The same pictures every time, at the first frame of the level and once it shows.
TEST(ProgramCacheGame, DrawsTheSameWithTheCacheMissingFilledOrDamaged) {
    test::TempDir profile, shots;
    auto run = [&](const std::string& name, const std::string& frames) {
        const std::string file = shots.file(name + ".png");
        const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + TOVALINN_BINARY +
                                "' --windowed --size 640x360 --vsync off --fixed-dt 0.0166667 --seed 3 --level House "
                                "--profile '" + profile.path() + "' --frames " + frames + " --screenshot '" + file + "'";
        test::RunResult r = test::runCommand(cmd);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        Image img;
        std::string error;
        EXPECT_TRUE(Image::load(file, img, error)) << error << "\n" << r.output;
        return std::make_pair(img, r.output);
    };
    const std::string folder = profile.path() + "/cache/shaders";
    for (const char* frames : {"1", "30"}) {
        SCOPED_TRACE(std::string("frame ") + frames);
        fs::remove_all(folder);
        auto [missing, missingLog] = run("missing", frames);
        if (missingLog.find("Shader programs:") == std::string::npos) GTEST_SKIP() << "no program binaries here";
        EXPECT_NE(missingLog.find("0 from the cache"), std::string::npos) << missingLog;
        ASSERT_FALSE(cachedFiles(folder).empty());
        auto [filled, filledLog] = run("filled", frames);
        EXPECT_NE(filledLog.find(" 0 compiled"), std::string::npos) << filledLog;
        for (const std::string& f : cachedFiles(folder)) {
            std::string b = test::readFile(f);
            b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x10);
            test::writeFile(f, b);
        }
        auto [damaged, damagedLog] = run("damaged", frames);
        EXPECT_NE(damagedLog.find("cached copies refused"), std::string::npos) << damagedLog;
        ASSERT_FALSE(missing.empty());
        EXPECT_TRUE(missing.rgba == filled.rgba);
        EXPECT_TRUE(missing.rgba == damaged.rgba);
    }
}

} // namespace
} // namespace tov
