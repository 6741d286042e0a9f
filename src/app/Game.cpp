#include "app/Game.h"

#include "app/MenuBot.h"
#include "app/PlayerBot.h"
#include "app/Systems.h"
#include "hunt/RoundReport.h"
#include "menu/ArChoice.h"
#include "menu/LevelCatalogue.h"
#include "menu/PlayStatistics.h"
#include "net/GameClientController.h"
#include "net/MyNetworkManager.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/ScenePreload.h"
#include "platform/Window.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/audio/Audio.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Image.h"
#include "platform/net/NetworkSession.h"
#include "platform/render/RenderSystem.h"
#include "state/Accessibility.h"
#include "state/ApplicationState.h"

#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

namespace tov {

namespace {
// Without a frame limit the bot's run still ends: 15 minutes of game time is far past a round.
constexpr long kAutoplayFrameCap = 60L * 60 * 15;
// How much faster than real time the fixed frames of a headless match may run.
constexpr double kMatchPace = 2.0;

/// The seed when a run with a fixed frame step names none.
constexpr std::uint64_t kFixedSeed = 1;

/// The random seed of this run: --seed when given; with a fixed frame step (--fixed-dt, and every
/// headless run) a fixed seed, so that the same flags play the same game; otherwise a fresh one.
std::uint64_t runSeed(const Options& options) {
    if (options.seed) return *options.seed;
    if (options.fixedDt || options.headless) return kFixedSeed;
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

/// A simulated phone's own seed, from its player's name (FNV-1a).
std::uint64_t deviceSeed(const std::string& name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

/// The state a level needs when it is started directly, as the menu leaves it for single player.
void prepareSinglePlayer(const std::string& level) {
    ApplicationState::mode = ApplicationMode::SINGLE_PLAYER;
    ApplicationState::selectedLevelIdentifier = level;
    ArChoice::apply();  // AR on or off as the menu would have it
    std::string name = Prefs::getString(ApplicationState::PLAYER_PREFS_NAME_KEY, "");
    if (name.find_first_not_of(" \t") != std::string::npos) ApplicationState::playerName = name;
}

/// The play-statistics request the menu's start button sends for the level. Its routine lives on
/// an object kept across the scene change, so that a failure is still logged.
void sendPlayStatistics(const std::string& level) {
    GameObject* sender = GameObject::create("Play Statistics");
    dontDestroyOnLoad(sender);
    sender->addComponent<Component>()->startRoutine(PlayStatistics::tellServerSelectedLevel(level));
}

/// A match started from the command line: the state the lobby would leave, then the menu scene,
/// whose networking objects live on into the level.
void prepareMatch(const Options& options) {
    ApplicationState::mode = options.host ? ApplicationMode::NETWORK_HOST : ApplicationMode::NETWORK_CLIENT;
    ArChoice::apply();  // the menu applies it again when it starts
    ApplicationState::multiplayerTargetsToSearch = options.targets;
    if (options.level) ApplicationState::selectedLevelIdentifier = *options.level;
}

GameObject* createNetworkManager(const Options& options) {
    GameObject* go = GameObject::create("Network Manager");
    auto* manager = go->addComponent<MyNetworkManager>();
    manager->startFromCommandLine = true;
    manager->hostMatch = options.host;
    manager->networkAddress = options.host ? options.bindAddress : *options.joinAddress;
    manager->networkPort = options.port;
    manager->levelToStart = options.level.value_or("");
    manager->playersToStart = options.players;
    dontDestroyOnLoad(go);
    return go;
}
} // namespace

int runGame(const Options& options) {
    const auto started = std::chrono::steady_clock::now();
    Log::setMinimumLevel(options.logLevel);
    if (options.profileDir) Paths::setProfileDir(*options.profileDir);
    Log::openFile(Paths::logFile());
    Device::setPlatform(options.platform);
    Device::setEditor(options.editor);
    // The settings file opens on a thread of its own while the window opens (nothing below
    // reads a setting before the join).
    std::thread prefsOpening([] { Prefs::open(Paths::dataDir()); });
    const std::uint64_t seed = runSeed(options);
    Random::initState(seed);
    ArChoice::commandLineNoAr = options.noAr;
    if (options.lanInterface) ApplicationState::lanInterfaceOverride = *options.lanInterface;
    ApplicationState::discoveryPort = options.discoveryPort;
    ApplicationState::gamePort = options.port;
    if (options.bindGiven) ApplicationState::hostBindAddress = options.bindAddress;

    Log::info(std::string("Tovalinn AR ") + Device::appVersion() + " (" + platformKindName(options.platform) +
              (options.editor ? ", editor" : "") + (options.headless ? ", headless" : "") + ")");
    Log::info("Random seed " + std::to_string(seed));

    // a match from the command line, straight into the session; --via-menu goes through the lobby
    const bool viaMenu = options.viaMenu;
    const bool match = (options.host || options.joinAddress) && !viaMenu;
    const bool network = match || viaMenu;
    const std::string firstScene = network ? std::string("MainMenu") : options.level ? *options.level : options.scene;

    // The first scene the player will see is read while the window and the renderer are set up:
    // its file and templates, its pictures and meshes, and its sounds, decoded for the sound
    // device (opened first for that). The boot scene goes straight on to the menu.
    installAudio(options.headless);
    const std::string shownFirst = firstScene == "Boot" ? std::string("MainMenu") : firstScene;
    std::vector<std::string> menuPictures;  // the menu's start shows the catalogue's level pictures
    if (shownFirst == "MainMenu")
        for (const CatalogueEntry& e : levelCatalogue()) menuPictures.push_back(e.previewPicture);
    // TOVALINN_READ_AHEAD=off starts without it (to compare; the scene is then read when it loads)
    const char* readAhead = std::getenv("TOVALINN_READ_AHEAD");
    if (!readAhead || std::string_view(readAhead) != "off") ScenePreload::start(shownFirst, "", std::move(menuPictures));

    // The window comes first: without a display there is nothing else to set up.
    std::unique_ptr<Window> window;
    auto stopEarly = [&] {
        prefsOpening.join();
        ScenePreload::cancel();
        shutdownAudio();
    };
    if (!options.headless) {
        WindowOptions wo;
        wo.width = options.windowWidth;
        wo.height = options.windowHeight;
        wo.fullscreen = options.fullscreen;
        wo.vsync = options.vsync;
        std::string error;
        window = Window::open(wo, error);
        if (!window) {
            Log::error(error);
            stopEarly();
            return 1;
        }
    }
    prefsOpening.join();
    Accessibility::applyTextScale();

    int exitCode = 0;
    {
        Engine engine;
        SystemsConfig systems;
        systems.renderer = options.headless ? RendererKind::Null : RendererKind::OpenGL;
        systems.silentAudio = options.headless;
        systems.arDevice.worldMapsSupported = !options.arNoWorldMap;
        systems.arDevice.arCoreAvailability = options.arCoreAvailability;
        systems.arDevice.cameraPermissionDenied = options.arDenyCamera;
        systems.arDevice.sessionError = options.arSessionError;
        // the phones of a match are different devices: their plane anchors get other identifiers
        if (options.playerName) systems.arDevice.seed = deviceSeed(*options.playerName);
        // the shader programs the driver built in an earlier run, checked before they are used
        if (!options.headless) GLRenderer::setProgramCacheFolder(Paths::cacheDir() + "/shaders");
        if (std::string error = installSystems(engine, systems); !error.empty()) {
            Log::error(error);
            ScenePreload::cancel();
            shutdownAudio();
            return 1;
        }
        if (options.quality) engine.get<RenderSystem>().forceQuality(options.quality);
        if (Device::isMobile()) {
            // the simulated phone starts in the player's hand in front of the table; the keys and
            // the mouse move it, unless the built-in player holds it
            ar::ArBridgeSystem& bridge = engine.get<ar::ArBridgeSystem>();
            const Vec3 table{0.f, 0.75f, -1.2f};
            const Vec3 at = table + angleAxis(options.arStandDegrees, vecUp()) * Vec3(0.f, 0.65f, 1.8f);
            bridge.simulation().lookAt(at, table);
            bridge.driveFromInput = !options.autoplay;
        }
        Renderer& renderer = engine.get<RenderSystem>().renderer();
        if (window)
            Log::info("Window " + std::to_string(window->drawableWidth()) + "x" + std::to_string(window->drawableHeight()) +
                      " (" + window->videoDriver() + "), " + renderer.description());
        using Clock_t = std::chrono::steady_clock::time_point;
        bool roundOver = false;
        bool matchLost = false;
        std::optional<Clock_t> leavingSince;  // an autoplay host waits for its clients to leave
        RoundReport::listener = [&](const RoundResult& r) {
            if (r.multiplayer)
                std::printf("RESULT level=%s mode=%s player=%s rank=%d score=%d players=%d\n", r.level.c_str(),
                            r.mode.c_str(), r.player.c_str(), r.rank, r.score, r.players);
            else
                // ` hints=n` goes last, so that readers of the older line still match
                std::printf("RESULT level=%s mode=%s score=%d found=%d skipped=%d%s\n", r.level.c_str(), r.mode.c_str(),
                            r.score, r.found, r.skipped, r.hints >= 0 ? (" hints=" + std::to_string(r.hints)).c_str() : "");
            std::fflush(stdout);
            roundOver = true;
            if (options.autoplay && !network) engine.quit(0);
        };
        MyNetworkManager::onMatchLost = [&](const std::string& reason) {
            // Players leave once the level is over: that ends nobody's match.
            if (roundOver || GameClientController::levelOverAnnounced) return;
            std::printf("MATCH LOST: %s\n", reason.c_str());
            std::fflush(stdout);
            matchLost = true;
            // through the menus the built-in player first goes back to the menu
            if (options.autoplay && !viaMenu) engine.quit(1);
        };
        // the name, as the menu's name field stores it (the menu reads it at its start)
        if (options.playerName) Prefs::setString(ApplicationState::PLAYER_PREFS_NAME_KEY, *options.playerName);
        if (match) {
            prepareMatch(options);
        } else if (options.level) {
            prepareSinglePlayer(*options.level);
            sendPlayStatistics(*options.level);
        }
        if (!engine.loadSceneNow(firstScene)) {
            RoundReport::listener = nullptr;
            MyNetworkManager::onMatchLost = nullptr;
            ScenePreload::cancel();
            shutdownAudio();
            return 1;
        }
        if (match) createNetworkManager(options);
        if (options.autoplay) {
            GameObject* bot = GameObject::create("Player Bot");
            auto* player = bot->addComponent<PlayerBot>();
            player->minThinkSeconds /= options.botSpeed;
            player->maxThinkSeconds /= options.botSpeed;
            dontDestroyOnLoad(bot);
            if (viaMenu) {
                auto* menuBot = bot->addComponent<MenuBot>();
                menuBot->role = options.host ? MenuBot::Role::Host
                                : options.joinFirst ? MenuBot::Role::JoinFirst
                                                    : MenuBot::Role::JoinAddress;
                menuBot->level = options.level.value_or("");
                menuBot->players = options.players;
                menuBot->targets = options.targets;
                menuBot->address = options.joinAddress.value_or("");
                if (options.joinAddress) menuBot->address += ":" + std::to_string(options.port);
                menuBot->matchOver = [&] { return roundOver; };
                menuBot->matchLost = [&] { return matchLost; };
            }
        }

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        auto matchStart = last;
        long frame = 0;
        std::string shownScene;
        bool screenshotFailed = false;
        // the frame before the level's first; a level or scene started directly starts at once
        std::optional<long> levelStartFrame;
        if (!network) levelStartFrame = 0;
        const std::optional<long> frameLimit = options.frames ? options.frames
                                               : options.autoplay ? std::optional<long>(kAutoplayFrameCap)
                                                                  : std::nullopt;
        while (!engine.quitRequested() && (!frameLimit || frame < *frameLimit)) {
            if (window) window->pumpEvents(engine);
            if (engine.quitRequested()) break;
            float dt = 1.f / 60.f;
            if (options.fixedDt) {
                dt = *options.fixedDt;
            } else if (window) {
                auto now = Clock::now();
                dt = frame == 0 ? 1.f / 60.f : std::chrono::duration<float>(now - last).count();
                last = now;
            }
            const std::string drawing = engine.activeSceneName();  // a scene asked for loads after the frame
            engine.step(dt);
            ++frame;
            if (network && (options.fixedDt || !window)) {
                // Copies of a match keep in step: fixed frames (a headless run's are fixed too) run
                // at most at twice real time. Flat out, two windowed copies on a busy machine lost
                // their connection, and a headless lobby used up its frames before anyone joined.
                if (frame == 1) matchStart = Clock::now();
                auto due = matchStart + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(frame * static_cast<double>(dt) / kMatchPace));
                std::this_thread::sleep_until(due);
            }
            if (match && options.autoplay && roundOver) {
                // Leave the match: the host once its clients have gone, a client once the host has
                // gone or a second has passed (10 s at most either way).
                auto& session = engine.get<NetworkSession>();
                if (!leavingSince) leavingSince = Clock::now();
                auto waited = Clock::now() - *leavingSince;
                bool done = session.isServer() ? session.remoteConnections().empty() : waited > std::chrono::seconds(1);
                if (!session.active() || done || waited > std::chrono::seconds(10)) {
                    session.stop();
                    engine.quit(0);
                }
            }
            if (window) {
                // --screenshot-at counts the frames of the level (a match's menu does not count)
                if (!levelStartFrame && drawing == ApplicationState::selectedLevelIdentifier.value_or(""))
                    levelStartFrame = frame - 1;
                const bool shotDue = options.screenshotAt
                                         ? levelStartFrame && frame - *levelStartFrame == *options.screenshotAt
                                         : options.frames && frame == *options.frames;
                if (options.screenshot && shotDue) {
                    Image shot;
                    if (!renderer.capture(shot) || !shot.savePng(*options.screenshot)) {
                        Log::error("The screenshot could not be written to '" + *options.screenshot + "'");
                        screenshotFailed = true;
                    } else {
                        Log::info("Screenshot " + std::to_string(shot.width) + "x" + std::to_string(shot.height) +
                                  " written to '" + *options.screenshot + "'");
                    }
                }
                window->swap();
                if (drawing != shownScene) {
                    // The first frame of each scene on screen (the start-up benchmark waits for it),
                    // once the driver has finished drawing it, unless the scene is gone already
                    // (the boot scene hands over to the menu within its first frame).
                    shownScene = drawing;
                    if (drawing == engine.activeSceneName()) window->finish();
                    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
                    Log::info("First frame shown: " + drawing + " (" + std::to_string(ms) + " ms)");
                }
            }
        }
        Log::info("Stopped after " + std::to_string(frame) + " frames");
        exitCode = screenshotFailed ? 1 : engine.exitCode();
        if (options.autoplay && !roundOver && !matchLost) {
            Log::error("The player bot did not finish the round");
            exitCode = 1;
        }
        RoundReport::listener = nullptr;
        MyNetworkManager::onMatchLost = nullptr;
    }
    ScenePreload::cancel();  // never taken when the first scene did not load as read
    shutdownAudio();
    window.reset();
    return exitCode;
}

} // namespace tov
