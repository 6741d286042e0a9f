#pragma once
// Command-line flags of the game executable.

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/render/Quality.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov {

struct Options {
    bool help = false;
    bool version = false;
    bool listComponents = false;  // print every component class with its fields and operations
    bool headless = false;
    std::optional<long> frames;      // stop after this many frames
    std::optional<float> fixedDt;    // fixed frame time in seconds
    std::string scene = "Boot";      // first scene
    std::optional<std::string> profileDir;
    PlatformKind platform = PlatformKind::Desktop;
    bool editor = false;
    LogLevel logLevel = LogLevel::Info;
    // the window (ignored with --headless)
    bool fullscreen = false;         // --fullscreen: desktop-sized, no mode switch; --windowed: false
    int windowWidth = 1280;          // --size WxH
    int windowHeight = 720;
    bool vsync = true;               // --vsync on|off
    std::optional<std::string> screenshot;  // --screenshot FILE.png: the last frame, after --frames N
    std::optional<long> screenshotAt;       // --screenshot-at N: frame N (a match: of its level), and the run goes on
    std::optional<GraphicsQuality> quality;  // --quality: this run's graphics preset, whatever is stored
    // playing
    std::optional<std::string> level;  // --level NAME: start that level in single player
    bool autoplay = false;             // --autoplay: the built-in player plays the round, then the game ends
    std::optional<std::uint64_t> seed;  // --seed N: the random generator's seed
    float botSpeed = 1.f;              // --bot-speed F: the bot's reactions, 1 normal, 0.5 half as fast
    // a LAN match without menus
    bool host = false;                        // --host: host a match
    std::string bindAddress = "127.0.0.1";    // --bind ADDRESS: where a hosted match listens
    std::optional<std::string> joinAddress;   // --join ADDRESS[:PORT]
    int port = 7777;                          // --port N
    std::optional<std::string> playerName;    // --name NAME
    int players = 1;                          // --players N: the host starts once N have registered
    int targets = 5;                          // --targets 5|10|15|20
    bool bindGiven = false;                   // --bind was given (else the menu binds its interface's address)
    // finding each other on the LAN
    std::optional<std::string> lanInterface;  // --lan-interface NAME|all: where games are announced
    int discoveryPort = 47777;                // --discovery-port N
    bool viaMenu = false;                     // --via-menu: --host / --join go through the menu's screens
    bool joinFirst = false;                   // --join-first: (with --via-menu) join the first game listed
    // the simulated phone's AR (ios-sim, android-sim)
    bool noAr = false;                 // --no-ar: place the level without AR
    bool arNoWorldMap = false;         // --ar-no-worldmap: the iPhone has no ARKit 2 (no world maps)
    int arCoreAvailability = 203;      // --arcore-availability VALUE: what the ARCore check reports
    bool arDenyCamera = false;         // --ar-deny-camera: the camera permission is refused
    int arSessionError = 0;            // --ar-session-error CODE: the AR session fails (200..299)
    float arStandDegrees = 0.f;        // --ar-stand DEGREES: where around the table the phone starts
};

/// Parses argv[1..]. False with a one-line `error` for an unknown flag or a bad value.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
/// The --help text.
std::string usageText();

} // namespace tov
