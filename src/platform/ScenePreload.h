#pragma once
// Reading a scene ahead of its load. At launch the window, the GL context and the renderer take
// tens of milliseconds in which the game thread only waits; a worker thread reads the first scene
// in that time: the scene file, the templates it names (as instances or by a field's value), and
// the pictures, sounds and glTF meshes any of them names, decoded as the caches would decode them.
//
//   ScenePreload::start("MainMenu");   // before the window opens (the sound device open already)
//   ...
//   engine.loadSceneNow("MainMenu");   // takes what was read (waiting for the worker if it is
//                                      // still busy) and puts it into the caches
//
// Nothing of it is trusted more than a fresh read: the worker calls the same parser and the same
// decoders, a file it could not read is simply left to the normal load (which reports it), and a
// scene other than the one read ahead is loaded as ever. The worker never touches the engine, the
// caches or the log; everything it made is handed over on the game thread.

#include "platform/SceneLoader.h"
#include "platform/audio/AudioClip.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace tov {

class Engine;
struct Image;
struct Mesh;

/// Every text among the field values of these objects and their children, in order (a picture,
/// sound, mesh or template name is one).
void collectFieldTexts(const std::vector<ObjectDescription>& objects, std::vector<std::string>& out);

class ScenePreload {
public:
    /// What the worker read for one scene.
    struct Result {
        std::string assetDir;
        std::string scene;                // the scene's name
        bool parsed = false;              // false: the scene file did not read (the load says why)
        SceneDescription description;
        std::vector<std::pair<std::string, std::shared_ptr<SceneDescription>>> templates;
        std::vector<std::pair<std::string, std::shared_ptr<Image>>> pictures;
        struct Sound {
            std::string name, path;
            SoundInfo info;
            Mix_Chunk* chunk = nullptr;  // decoded for the open device; nullptr: decoded on first play
        };
        std::vector<Sound> sounds;
        std::vector<std::pair<std::string, std::shared_ptr<Mesh>>> meshes;  // mesh name, mesh
        ~Result();
    };

    /// Starts reading `scene` from `assetDir` (empty: the game's asset folder, as the engine
    /// chooses it) on a worker thread. `alsoNamed` are names the scene's code asks for when it
    /// starts (the menu's level pictures), read like the scene's own. Sounds are decoded for the
    /// sound device only when it is open by then. A read still running is waited for and dropped.
    static void start(const std::string& scene, const std::string& assetDir = "",
                      std::vector<std::string> alsoNamed = {});
    /// The same read done on the calling thread. With `cachedIn` (only on the game thread) what
    /// that engine and the caches hold already is not read again, and sounds are left to be
    /// decoded in the background once they are adopted (their first play is later).
    static std::unique_ptr<Result> readNow(const std::string& scene, const std::string& assetDir = "",
                                           const std::vector<std::string>& alsoNamed = {},
                                           Engine* cachedIn = nullptr);
    /// Whether a read was started and not taken yet.
    static bool pending();
    /// Waits until a started read is done; it stays to be taken.
    static void wait();
    /// What was read ahead for `scene` from `assetDir`, after waiting for the worker; nothing when
    /// no read was started for that scene and folder. A taken read is gone.
    static std::unique_ptr<Result> take(const std::string& scene, const std::string& assetDir);
    /// Waits for a running read and drops it (its decoded sounds are freed).
    static void cancel();

    /// Puts what `r` holds into the engine's template cache and the picture, sound and mesh
    /// caches, leaving whatever they hold already, and starts decoding the sounds it holds no
    /// samples for in the background; answers the scene's description (when parsed).
    static std::optional<SceneDescription> adopt(Engine& engine, Result& r);
};

} // namespace tov
