// The game executable as a person or a script runs it: flags, exit codes, the boot sequence.

#include "BuildPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tov {
namespace {

using test::RunResult;

// Starts the built game as a separate process with various command lines and judges it by its exit
// code and printed output, in one test also by the files it leaves in its profile folder. Runs
// that load a scene get a temporary profile folder of their own, so they don't share saved state.
// The exit codes expected are 0 for a finished run, 1 when the start scene can't be loaded and 2
// when the command line is refused. Arguments are pasted in as they are after the quoted binary
// path, so a caller must quote values that may hold spaces, such as scene names and profile paths.
RunResult runGame(const std::string& args) { return test::runCommand(std::string("'") + TOVALINN_BINARY + "' " + args); }

TEST(Executable, HeadlessRunBootsIntoTheMainMenuAndStops) {
    test::TempDir profile;
    RunResult r = runGame("--headless --frames 60 --profile '" + profile.path() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    size_t boot = r.output.find("Loading scene 'Boot'");
    size_t menu = r.output.find("Loading scene 'MainMenu'");
    // Both lines must be found before their positions are compared: npos is the largest size_t, so
    // a missing MainMenu line would otherwise count as coming after Boot.
    ASSERT_NE(boot, std::string::npos) << r.output;
    ASSERT_NE(menu, std::string::npos) << r.output;
    EXPECT_LT(boot, menu);
    EXPECT_NE(r.output.find("Stopped after 60 frames"), std::string::npos);
    // The profile folder holds the settings store and the log file.
    EXPECT_TRUE(std::filesystem::exists(profile.path() + "/settings.db"));
    // The scene line must reach the log file as well as the output. If the file can't be opened,
    // the text read stays empty and the check below fails.
    std::ifstream logFile(profile.path() + "/tovalinn.log");
    std::stringstream ss;
    ss << logFile.rdbuf();
    EXPECT_NE(ss.str().find("Loading scene 'MainMenu'"), std::string::npos);
}

TEST(Executable, BadCommandLinesGiveOneLineAndExitCode2) {
    // Each row pairs the arguments with a fragment of the message expected for them. The values
    // sit at the edges of what is accepted: port 0 is refused with --join, and 70000 is above
    // 65535. The later rows combine flags that exclude or require each other.
    const std::pair<const char*, const char*> cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--frames", "needs a value"},
        {"--frames ten", "--frames needs a whole number"},
        {"--frames -3", "--frames needs a whole number"},
        {"--fixed-dt 0", "--fixed-dt needs a frame time"},
        {"--fixed-dt abc", "--fixed-dt needs a frame time"},
        {"--platform windows", "--platform must be desktop, ios-sim or android-sim"},
        {"--log-level loud", "--log-level must be info, warning or error"},
        {"--scene ../etc/passwd", "--scene needs a scene name"},
        {"--host", "--host needs --level NAME"},
        {"--host --level House --join 127.0.0.1", "--host and --join exclude each other"},
        {"--join example.org", "--join needs an IPv4 address"},
        {"--join 127.0.0.1:0", "with a port 1..65535"},
        {"--port 70000", "--port needs a port number"},
        {"--join 127.0.0.1 --port 0", "--port 0 (any free port) is for --host only"},
        {"--targets 7", "--targets must be 5, 10, 15 or 20"},
        {"--players 0", "--players needs a number of players"},
        {"--bind lan0", "--bind needs an IPv4 address, not 'lan0'"},
        {"--ar-stand 150", "--ar-stand needs degrees around the table, -120..120"},
        {"--screenshot-at 0 --screenshot a.png", "--screenshot-at needs a frame number"},
        {"--screenshot-at 5", "--screenshot-at needs --screenshot FILE.png"},
        {"--bot-speed 0", "--bot-speed needs a speed above 0"},
        {"--arcore-availability 7", "--arcore-availability must be 0, 1, 2, 100, 201, 202 or 203"},
        {"--arcore-availability", "needs a value"},
        {"--ar-session-error 101", "--ar-session-error needs a session error code 200..299"},
        {"--lan-interface", "needs a value"},
        {"--lan-interface eth0/1", "--lan-interface needs an interface name"},
        {"--discovery-port 0", "--discovery-port needs a port number 1..65535"},
        {"--via-menu --host --level House", "--via-menu needs --autoplay"},
        {"--autoplay --via-menu", "--via-menu needs --host, --join ADDRESS or --join-first"},
        {"--autoplay --join-first", "--join-first goes with --via-menu"},
        {"--autoplay --via-menu --join-first --level House", "--join takes the level from the host"},
        {"--autoplay --via-menu --host --level House --port 0", "--via-menu hosts on a given --port"},
    };
    for (auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        RunResult r = runGame(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
        // Exactly one newline means the message stands alone, with no usage text or second
        // complaint after it, and that its line is ended.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

TEST(Executable, HelpAndVersion) {
    RunResult v = runGame("--version");
    EXPECT_EQ(v.exitCode, 0);
    // The whole output is compared, so a new version number has to be changed here too.
    EXPECT_EQ(v.output, "tovalinn 1.0.0\n");
    RunResult h = runGame("--help");
    EXPECT_EQ(h.exitCode, 0);
    for (const char* flag : {"--headless", "--frames", "--fixed-dt", "--scene", "--profile", "--platform", "--editor",
                             "--log-level", "--host", "--bind", "--join", "--port", "--name", "--players", "--targets",
                             "--bot-speed", "--lan-interface", "--discovery-port", "--via-menu", "--join-first"})
        EXPECT_NE(h.output.find(flag), std::string::npos) << flag;
}

TEST(Executable, ListsComponentsWithFieldsAndArgumentTypes) {
    RunResult r = runGame("--list-components");
    EXPECT_EQ(r.exitCode, 0);
    // The fragments pin the layout of the listing: a component's name, its base after a colon if
    // shown, then a dash, with members indented by four spaces. The method entries include the
    // newline, so nothing may follow the closing parenthesis.
    for (const char* line : {"LevelManager - ", "    scaledCamera (component): ", "BoxCollider : Collider - ",
                             "    setText(string)\n", "    setVolume(float)\n", "    startNoArLevel()\n"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

TEST(Executable, MissingStartSceneIsAnErrorNotACrash) {
    test::TempDir profile;
    RunResult r = runGame("--headless --frames 5 --scene Nowhere --profile '" + profile.path() + "'");
    // The code is 1 and not 2 because the command line itself is well formed; the failure comes
    // from loading the scene.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("Scene 'Nowhere' couldn't be loaded"), std::string::npos) << r.output;
}

TEST(Executable, LogLevelFiltersTheOutput) {
    test::TempDir profile;
    RunResult r = runGame("--headless --frames 5 --log-level warning --profile '" + profile.path() + "'");
    EXPECT_EQ(r.exitCode, 0);
    // Runs at the default level do print "[info]" lines, which other tests here look for, so their
    // absence shows the filter at work.
    EXPECT_EQ(r.output.find("[info]"), std::string::npos) << r.output;
}

} // namespace
} // namespace tov

namespace tov {
namespace {

TEST(Executable, AutoplayFinishesARoundInEveryCatalogueLevel) {
    // The catalogue's scene names, as the menu would start them.
    const char* scenes[] = {"House", "Eat Pray Hunt", "Plimsa_1", "Big Map", "North_Pole",
                            "com.quillfen.tovalinn.westernsmall", "PirateBay", "com.quillfen.tovalinn.tortuga",
                            "com.quillfen.tovalinn.rubyvillage", "com.quillfen.tovalinn.samurailevel",
                            "com.quillfen.tovalinn.westerncity", "CloudsNeighborhood", "Christmas free", "Christmas",
                            "Graveyard Party", "Trick or Treats"};
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        // A new folder for each level keeps what one round saves from reaching the next.
        test::TempDir profile;
        // No --frames limit is given, so the run has to end by itself once the round is over. The
        // scene is quoted because names such as "Eat Pray Hunt" contain spaces.
        RunResult r = runGame(std::string("--headless --autoplay --level '") + scene + "' --profile '" + profile.path() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::string expected = std::string("RESULT level=") + scene + " mode=SINGLE_PLAYER score=";
        size_t at = r.output.find(expected);
        // This has to stop the test, since the score below is read at an offset from this
        // position. It also skips the remaining levels, while a failed EXPECT lets them run.
        ASSERT_NE(at, std::string::npos) << r.output;
        // The expected text ends with "score=", so its length leads straight to the first digit,
        // and atoi stops at the first character that isn't one.
        int score = std::atoi(r.output.c_str() + at + expected.size());
        EXPECT_GT(score, 0);
        EXPECT_NE(r.output.find("found=5 skipped=0"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    }
}

TEST(Executable, AutoplayNeedsALevel) {
    RunResult r = runGame("--headless --autoplay");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--autoplay needs --level"), std::string::npos);
}

} // namespace
} // namespace tov

namespace tov {
namespace {

/// The RESULT line of a run's output, or "" when there is none.
std::string resultLine(const std::string& output) {
    size_t at = output.find("RESULT ");
    if (at == std::string::npos) return {};
    // Starts at RESULT, which drops any prefix on the line: "[info] RESULT a" followed by a
    // newline gives "RESULT a". Without a newline, find returns npos, and the huge count that
    // results makes substr take the rest of the text.
    return output.substr(at, output.find('\n', at) - at);
}

/// The lines of `output` that start with `prefix`, in order.
std::vector<std::string> linesStartingWith(const std::string& output, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(output);
    // getline removes the newline and still returns a last line that has none. The prefix must
    // match from the first character, so callers include the "[info] " tag.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) out.push_back(line);
    return out;
}

TEST(Executable, PhonePlatformsPlayALevelPlacedWithAr) {
    // A first run offers AR on both simulated phones: the bot holds the phone up to the room,
    // taps the table's plane once it is there, and plays the round on the table.
    const std::pair<const char*, const char*> cases[] = {{"ios-sim", "[info] Starting iOS Initializer!"},
                                                         {"android-sim", "[info] Starting Android Initializer!"}};
    for (auto [platform, startedLine] : cases) {
        SCOPED_TRACE(platform);
        test::TempDir profile;
        RunResult r = runGame(std::string("--headless --autoplay --level House --platform ") + platform +
                              " --profile '" + profile.path() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(resultLine(r.output).find("RESULT level=House mode=SINGLE_PLAYER"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("found=5 skipped=0"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(startedLine), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("No AR placement on this platform"), std::string::npos) << r.output;
        // placed on the table by the AR path, and only then the round
        const size_t placed = r.output.find("[info] ENABLING SCALED CAM!");
        ASSERT_NE(placed, std::string::npos) << r.output;
        // Fails as well when the scale line is missing, because npos is then compared and is
        // larger than any position.
        EXPECT_LT(r.output.find("[info] USING SCALE "), placed);
        EXPECT_LT(placed, r.output.find("[info] runCountdownAnimation"));
    }
    // a refused camera permission on Android: the toast, and the game quits half a second later
    {
        test::TempDir profile;
        // No bot plays here. The 600 frames are a backstop: a game that ignored the refusal would
        // still end, but report 600 and miss the limit of 60 below.
        RunResult r = runGame("--headless --level House --platform android-sim --ar-deny-camera --frames 600 --profile '" +
                              profile.path() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        const auto stopped = linesStartingWith(r.output, "[info] Stopped after ");
        // One line exactly, checked before its first element is used.
        ASSERT_EQ(stopped.size(), 1u) << r.output;
        // Cuts off the prefix so that stol starts at the frame count and ignores the words after
        // it.
        EXPECT_LT(std::stol(stopped[0].substr(std::string("[info] Stopped after ").size())), 60) << r.output;
    }
    // --no-ar asks for the level on screen
    test::TempDir profile;
    RunResult r = runGame("--headless --autoplay --level House --platform ios-sim --no-ar --profile '" + profile.path() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The same platform logs the iOS initializer in the loop above, so it is the flag that makes
    // the difference.
    EXPECT_NE(r.output.find("[info] Starting NO AR Initializer!"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("found=5 skipped=0"), std::string::npos) << r.output;
}

TEST(Executable, RunsWithAFixedStepAreReproducible) {
    struct Case {
        std::string flags;
        std::string seedLine;  // the seed the run reports
    } cases[] = {
        {"--headless", "[info] Random seed 1"},                      // headless: the step is fixed
        {"--headless --fixed-dt 0.02", "[info] Random seed 1"},
        {"--headless --seed 987654321", "[info] Random seed 987654321"},
    };
    // Holds one target sequence per case, in the order of the cases.
    std::vector<std::vector<std::string>> sequences;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::string result;
        std::vector<std::string> targets;
        for (int run = 0; run < 2; ++run) {
            // The second run must not see what the first one saved, or the two would start from
            // different states.
            test::TempDir profile;
            RunResult r = runGame(c.flags + " --autoplay --level House --profile '" + profile.path() + "'");
            ASSERT_EQ(r.exitCode, 0) << r.output;
            // Comparing the whole vector checks that the seed is reported once and has the
            // expected value, which is 1 when no --seed is given.
            EXPECT_EQ(linesStartingWith(r.output, "[info] Random seed "), std::vector<std::string>{c.seedLine});
            auto shown = linesStartingWith(r.output, "[info] Next target: ");
            EXPECT_EQ(shown.size(), 5u) << r.output;
            if (run == 0) {
                result = resultLine(r.output);
                targets = shown;
                // Without this, two runs that both lack a RESULT line would compare as equal empty
                // strings.
                EXPECT_FALSE(result.empty()) << r.output;
            } else {
                EXPECT_EQ(resultLine(r.output), result);
                EXPECT_EQ(shown, targets);
            }
        }
        sequences.push_back(targets);
    }
    // Compares the last case, seed 987654321, with the first, seed 1. A case added at either end
    // must keep these two seeds different.
    EXPECT_NE(sequences.back(), sequences.front()) << "another seed draws another round";
}

TEST(Executable, SeedFlagNeedsAWholeNumber) {
    // Covers a missing value, a negative one, a fraction that must not be cut down to 1, and a
    // word.
    for (const char* args : {"--seed", "--seed -1", "--seed 1.5", "--seed x"}) {
        SCOPED_TRACE(args);
        RunResult r = runGame(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.output.find("--seed"), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
    RunResult h = runGame("--help");
    EXPECT_NE(h.output.find("--seed N"), std::string::npos) << h.output;
}

} // namespace
} // namespace tov
