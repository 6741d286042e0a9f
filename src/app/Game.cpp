#include "app/Game.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Random.h"

#include <chrono>

namespace tov {

int runGame(const Options& options) {
    Log::setMinimumLevel(options.logLevel);
    if (options.profileDir) Paths::setProfileDir(*options.profileDir);
    Log::openFile(Paths::logFile());
    Device::setPlatform(options.platform);
    Device::setEditor(options.editor);
    Prefs::open(Paths::dataDir());
    Random::initState(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

    Log::info(std::string("Tovalinn AR ") + Device::appVersion() + " (" + platformKindName(options.platform) +
              (options.editor ? ", editor" : "") + (options.headless ? ", headless" : "") + ")");

    if (!options.headless) {
        Log::error("This build has no window yet: run it with --headless");
        return 1;
    }

    Engine engine;
    if (!engine.loadSceneNow(options.scene)) return 1;

    const float dt = options.fixedDt.value_or(1.f / 60.f);
    long frame = 0;
    while (!engine.quitRequested() && (!options.frames || frame < *options.frames)) {
        engine.step(dt);
        ++frame;
    }
    Log::info("Stopped after " + std::to_string(frame) + " frames");
    return engine.exitCode();
}

} // namespace tov
