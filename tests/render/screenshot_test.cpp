// The game as a person sees it: the real executable draws the showcase scene off screen
// (SDL_VIDEODRIVER=offscreen) and saves a screenshot; the picture is checked against the scene
// file: the interface panel and its label where the layout puts them, the preview showing what
// its camera looks at. Also the window flags and the refusal to start without a display.

#include "BuildPaths.h"
#include "TestSupport.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/render/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include "app/Options.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <sys/wait.h>

namespace tov {
namespace {

using test::RunResult;

// Builds one shell command line: `env` goes in front as variable assignments or a launcher such as
// `env -u NAME`, and may be empty. The program path is quoted here but `args` is pasted in as it
// stands, so callers put their own quotes around paths.
RunResult run(const std::string& env, const std::string& args) {
    return test::runCommand(env + " '" + TOVALINN_BINARY + "' " + args);
}

// Sums the absolute differences of red, green and blue, giving 0 for an exact match and 765 at
// most for colours in 0..1; alpha is ignored. Adding 0.5 rounds to the nearest byte: 0.5 becomes
// 128, so a pixel of 130, 128, 126 against mid grey is 4 away.
int distance(const std::uint8_t* p, Color c) {
    return std::abs(p[0] - static_cast<int>(c.r * 255.f + 0.5f)) + std::abs(p[1] - static_cast<int>(c.g * 255.f + 0.5f)) +
           std::abs(p[2] - static_cast<int>(c.b * 255.f + 0.5f));
}

/// Pixels of a screen rectangle (bottom-left origin, as the layout gives it) in a picture whose
/// rows run top to bottom, shrunk by `inset` pixels on every side.
template <class F>
void forEachPixel(const Image& img, const PixelRect& r, int inset, F&& f) {
    // Rounding goes inwards, so a pixel the rectangle covers only partly is left out. With x =
    // 10.4, width = 20 and inset 2, the columns run from 13 up to but not including 28.
    const int x0 = static_cast<int>(std::ceil(r.x)) + inset, x1 = static_cast<int>(std::floor(r.x + r.width)) - inset;
    const int y0 = static_cast<int>(std::ceil(r.y)) + inset, y1 = static_cast<int>(std::floor(r.y + r.height)) - inset;
    // Clamping to the picture means a rectangle off screen may yield few calls or none, which is
    // why callers count what they visited. Only the row lookup is flipped; `f` receives
    // bottom-left coordinates, which can be compared directly with other layout rectangles.
    for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x) f(x, y, img.pixel(x, img.height - 1 - y));
}

class ShowcaseScreenshot : public ::testing::Test {
protected:
    // Runs the game once for the whole suite, since every test reads the same picture. It only
    // records the outcome in `skip_` and `failed_`; `SetUp` turns that into a skip or a failure
    // for each test.
    static void SetUpTestSuite() {
        shot_ = new Image();
        dir_ = new test::TempDir();
        const std::string file = dir_->path() + "/showcase.png";
        RunResult r = run("SDL_VIDEODRIVER=offscreen", "--scene Showcase --frames 10 --fixed-dt 0.05 --size 1280x720 --screenshot '" +
                                                     file + "' --profile '" + dir_->path() + "'");
        output_ = new std::string(r.output);
        // Only these three messages count as a machine without a usable graphics context and lead
        // to a skip. Any other non-zero exit is a real failure, so rewording a message in the game
        // turns skips into failures.
        if (r.exitCode != 0) {
            const bool noContext = r.output.find("No OpenGL 3.3 core context") != std::string::npos ||
                                   r.output.find("The window could not be opened") != std::string::npos ||
                                   r.output.find("renderer could not start") != std::string::npos;
            skip_ = noContext;
            failed_ = !noContext;
            return;
        }
        std::string error;
        if (!Image::load(file, *shot_, error)) {
            failed_ = true;
            *output_ += "\n" + error;
        }
    }
    static void TearDownTestSuite() {
        delete shot_;
        delete dir_;
        delete output_;
    }

    // Checks the shared run first, then loads the scene in this process so that tests can take
    // expected rectangles and colours from it. A skip or failed assertion returns before the
    // engine is made, and `TearDown` then resets an empty pointer, which does nothing.
    void SetUp() override {
        if (skip_) GTEST_SKIP() << "no OpenGL context can be made here:\n" << *output_;
        ASSERT_FALSE(failed_) << *output_;
        ASSERT_EQ(shot_->width, 1280);
        ASSERT_EQ(shot_->height, 720);
        // The same scene, headless, for the layout and the colours the file gives.
        Screen::setSize(1280, 720);
        // The screen size is already set to that of the screenshot, so layout rectangles and
        // picture pixels share one scale. Changing the size means changing `--size`, the
        // assertions above and `Screen::setSize` together.
        engine_ = std::make_unique<Engine>();
        engine_->add<RenderWorld>();
        ASSERT_TRUE(engine_->loadSceneNow("Showcase"));
    }
    void TearDown() override { engine_.reset(); }

    // Returns a reference, so a fatal gtest assertion, which needs a void function, can't be used
    // here. The expectation records the missing path and the exception ends the test before
    // anything uses a null object.
    GameObject& object(const char* path) {
        GameObject* o = engine_->find(path);
        EXPECT_TRUE(o) << path;
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }

    // Static because the suite-level functions have no fixture instance; they allocate and free
    // these three objects, and the tests only borrow them.
    static inline Image* shot_ = nullptr;
    static inline test::TempDir* dir_ = nullptr;
    static inline std::string* output_ = nullptr;
    static inline bool skip_ = false, failed_ = false;
    std::unique_ptr<Engine> engine_;
};

TEST_F(ShowcaseScreenshot, IsAFullPicture) {
    std::set<std::uint32_t> colours;
    // Every second pixel in both directions gives 640 x 360 = 230400 samples, each packed into one
    // integer so the set counts distinct colours.
    for (int y = 0; y < shot_->height; y += 2)
        for (int x = 0; x < shot_->width; x += 2) {
            const std::uint8_t* p = shot_->pixel(x, y);
            colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
        }
    EXPECT_GT(colours.size(), 2000u) << "a lit, shaded scene has many colours";
    EXPECT_NE(output_->find("Screenshot 1280x720 written"), std::string::npos) << *output_;
}

TEST_F(ShowcaseScreenshot, PanelAndLabelAreWhereTheLayoutPutsThem) {
    GameObject& panel = object("Canvas/Panel");
    const Color panelColour = panel.getComponent<UiImage>()->color;
    const PixelRect panelRect = uiScreenRect(panel);
    ASSERT_GT(panelRect.width, 100.f);
    std::vector<PixelRect> children;
    // Only direct children are collected; anything nested deeper is excluded from the panel's own
    // area only where it lies inside one of these rectangles.
    for (Transform* c : panel.transform().children()) children.push_back(uiScreenRect(c->gameObject()));

    GameObject& caption = object("Canvas/Panel/Caption");
    const Color textColour = caption.getComponent<Text>()->color;
    const PixelRect captionRect = uiScreenRect(caption);

    // The panel's own area (outside its children) is its colour; no label ink strays there.
    int own = 0, match = 0, strayInk = 0;
    forEachPixel(*shot_, panelRect, 2, [&](int x, int y, const std::uint8_t* p) {
        // The return leaves the lambda, not the test, so it skips just this pixel. The margin of 3
        // keeps pixels next to a child's edge out of the count.
        for (const PixelRect& c : children)
            if (x >= c.x - 3 && x < c.x + c.width + 3 && y >= c.y - 3 && y < c.y + c.height + 3) return;
        ++own;
        if (distance(p, panelColour) <= 6) ++match;
        if (distance(p, textColour) < 60) ++strayInk;
    });
    ASSERT_GT(own, 10000);
    // Integer arithmetic: with own = 20000, more than 19600 pixels must match.
    EXPECT_GT(match, own * 98 / 100) << "panel background " << match << " of " << own;
    EXPECT_LT(strayInk, 20);
    // Just outside the panel there is the 3D view, not the panel colour.
    int outside = 0, outsideMatch = 0;
    // The strip is 20 pixels wide and ends 10 pixels left of the panel: for a panel at x = 100 it
    // covers 70 to 90. The panel needs more than 10 pixels of room on its left, otherwise nothing
    // is visited and the check 0 < 0 fails.
    forEachPixel(*shot_, {panelRect.x - 30.f, panelRect.y, 20.f, panelRect.height}, 0, [&](int, int, const std::uint8_t* p) {
        ++outside;
        if (distance(p, panelColour) <= 6) ++outsideMatch;
    });
    EXPECT_LT(outsideMatch, outside / 10);

    // The caption's rectangle holds its text: ink of the label's colour on the panel's colour.
    int ink = 0, paper = 0, total = 0;
    forEachPixel(*shot_, captionRect, 0, [&](int, int, const std::uint8_t* p) {
        ++total;
        // The limit is far looser than the 6 used for the panel, so letter pixels partly blended
        // with the background can still count as ink. Blends further from both colours count as
        // neither.
        if (distance(p, textColour) < 60) ++ink;
        if (distance(p, panelColour) <= 6) ++paper;
    });
    EXPECT_GT(ink, total / 40) << "text pixels in the caption";
    EXPECT_GT(paper, total / 2) << "around the letters the panel shows";
}

TEST_F(ShowcaseScreenshot, PreviewShowsWhatItsCameraSees) {
    GameObject& preview = object("Canvas/Panel/Preview Frame/Preview");
    const PixelRect rect = uiScreenRect(preview);
    ASSERT_GT(rect.width, 100.f);
    const Color panelColour = object("Canvas/Panel").getComponent<UiImage>()->color;
    const Color car = object("Diorama/Red Car/Body").getComponent<MeshRenderer>()->color;
    const float carSum = car.r + car.g + car.b;
    // Compares each channel's share of the sum instead of its value, so light and shade on the car
    // cancel out. For a car colour of 0.8, 0.1, 0.1, a dim pixel of 120, 15, 15 has the same
    // shares and matches. Blue needs no test because the shares add up to 1. The early return also
    // prevents dividing by zero on black.
    auto likeTheCar = [&](const std::uint8_t* p) {
        const float sum = static_cast<float>(p[0] + p[1] + p[2]);
        if (sum < 60.f) return false;  // too dark to tell
        return std::abs(p[0] / sum - car.r / carSum) < 0.08f && std::abs(p[1] / sum - car.g / carSum) < 0.08f;
    };
    int total = 0, panelLike = 0, carLike = 0;
    std::set<std::uint32_t> colours;
    forEachPixel(*shot_, rect, 1, [&](int, int, const std::uint8_t* p) {
        ++total;
        if (distance(p, panelColour) <= 6) ++panelLike;
        if (likeTheCar(p)) ++carLike;
        colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
    });
    ASSERT_GT(total, 10000);
    EXPECT_LT(panelLike, total / 20) << "the preview is not just panel";
    // One seventh is about 14 percent of the visited pixels: of 70000, more than 10000 must look
    // like the car.
    EXPECT_GT(carLike, total / 7) << "the red car fills much of the preview: " << carLike << " of " << total;
    EXPECT_GT(colours.size(), 200u) << "a shaded picture, not a flat fill";
    // Elsewhere on the panel nothing has the car's colour.
    int panelCarLike = 0;
    // A control for `likeTheCar`: if the label or the panel behind it passed as car-coloured, the
    // count in the preview would prove little.
    forEachPixel(*shot_, uiScreenRect(object("Canvas/Panel/Caption")), 0, [&](int, int, const std::uint8_t* p) {
        if (likeTheCar(p)) ++panelCarLike;
    });
    EXPECT_EQ(panelCarLike, 0);
}

// ----------------------------------------------------------------------------- flags, display

TEST(WindowFlags, ParseSizesSyncAndScreenshots) {
    struct Good {
        std::vector<std::string> args;
        int w, h;
        bool fullscreen, vsync;
    };
    // The rows cover the defaults, both accepted size limits (16 and 16384), and a later
    // `--windowed` overriding an earlier `--fullscreen`.
    const Good good[] = {
        {{}, 1280, 720, false, true},
        {{"--size", "1920x1080"}, 1920, 1080, false, true},
        {{"--size", "16x16384", "--vsync", "off"}, 16, 16384, false, false},
        {{"--fullscreen"}, 1280, 720, true, true},
        {{"--fullscreen", "--windowed", "--vsync", "on"}, 1280, 720, false, true},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(testing::PrintToString(g.args));
        // Fresh options for each row keep one row's flags from hiding a wrong default in the next.
        Options o;
        std::string error;
        ASSERT_TRUE(parseOptions(g.args, o, error)) << error;
        EXPECT_EQ(o.windowWidth, g.w);
        EXPECT_EQ(o.windowHeight, g.h);
        EXPECT_EQ(o.fullscreen, g.fullscreen);
        EXPECT_EQ(o.vsync, g.vsync);
        EXPECT_FALSE(o.screenshot);
    }
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--frames", "5", "--screenshot", "/tmp/a.png"}, o, error)) << error;
    EXPECT_EQ(o.screenshot, std::optional<std::string>("/tmp/a.png"));
    for (const char* flag : {"--windowed", "--fullscreen", "--size", "--vsync", "--screenshot"})
        EXPECT_NE(usageText().find(flag), std::string::npos) << flag;
}

TEST(WindowFlags, BadValuesGiveOneLineAndExitCode2) {
    // 15 and 16385 lie one step outside the accepted range. The other rows cover missing or
    // malformed values and flag combinations that are refused, including a frame count of 0 with a
    // screenshot.
    const std::pair<const char*, const char*> cases[] = {
        {"--size 15x600", "--size needs WIDTHxHEIGHT"},
        {"--size 800x16385", "--size needs WIDTHxHEIGHT"},
        {"--size 800", "--size needs WIDTHxHEIGHT"},
        {"--size x600", "--size needs WIDTHxHEIGHT"},
        {"--size 80ax600", "--size needs WIDTHxHEIGHT"},
        {"--size", "needs a value"},
        {"--vsync maybe", "--vsync must be on or off"},
        {"--screenshot /tmp/x.png", "--screenshot needs --frames"},
        {"--frames 0 --screenshot /tmp/x.png", "--screenshot needs --frames"},
        {"--headless --frames 3 --screenshot /tmp/x.png", "--screenshot needs the real renderer: leave out --headless"},
    };
    for (auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        RunResult r = run("", args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
        // Exactly one newline: a usage dump after the message, or a message without its line end,
        // would fail.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

TEST(WindowFlags, WithoutADisplayTheGameSaysSoInsteadOfDrawingNowhere) {
    test::TempDir profile;
    // Removing `SDL_VIDEODRIVER` matters because a value inherited from the test environment, such
    // as offscreen, could let the game start. Both display variables are set to empty for this
    // command only.
    RunResult r = run("env -u SDL_VIDEODRIVER DISPLAY= WAYLAND_DISPLAY=",
                "--frames 2 --scene Showcase --profile '" + profile.path() + "'");
    // Exit code 1 separates a failed start from the 2 given for bad flags; the arguments here are
    // valid.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("No display available: set DISPLAY, run under Xvfb, or use --headless"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Loading scene"), std::string::npos) << "nothing starts without a display";
}

} // namespace
} // namespace tov
