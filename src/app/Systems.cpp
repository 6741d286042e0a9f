/*
 * Creates the chosen renderer first and then adds the systems to the engine in one fixed order.
 * The finished renderer is handed to RenderSystem near the end of the list.
 */
#include "app/Systems.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PrefsSystem.h"
#include "platform/ar/ArBridgeSystem.h"
#include "platform/audio/Audio.h"
#include "platform/net/NetworkSession.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/web/WebRequest.h"

#include <memory>

namespace tov {

std::string installSystems(Engine& engine, const SystemsConfig& config) {
    std::unique_ptr<Renderer> renderer;
    if (config.renderer == RendererKind::OpenGL) {
        std::string error;
        auto gl = GLRenderer::create(error);
        // The renderer is created before the first add, so a failure here returns with none of the
        // systems below added to the engine.
        if (!gl) return "The renderer could not start: " + error;
        renderer = std::move(gl);
    } else {
        renderer = std::make_unique<NullRenderer>();
    }
    // The order of this list is the order inside every phase (see Systems.h).
    engine.add<InputSystem>();
    engine.add<WebSystem>();
    engine.add<NetworkSession>();
    engine.add<UiSystem>();
    engine.add<physics::PhysicsWorld>();
    engine.add<ar::ArBridgeSystem>(config.arDevice);
    engine.add<RenderWorld>();
    engine.add<AudioSystem>(config.silentAudio);
    // RenderSystem takes over the renderer; the local pointer is empty after the move.
    engine.add<RenderSystem>(std::move(renderer));
    engine.add<PrefsSystem>();
    return {};
}

} // namespace tov
