#include "platform/render/RenderSystem.h"

#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/ui/UiSystem.h"

#include <stdexcept>

namespace tov {

RenderSystem::RenderSystem(Engine& engine, std::unique_ptr<Renderer> renderer)
    : System(engine), renderer_(std::move(renderer)) {
    if (!renderer_) throw std::logic_error("a RenderSystem needs a renderer");
}

void RenderSystem::render() {
    // The renderers draw the current engine: an engine stepped while another is current draws nothing.
    if (Engine::current() != &engine()) return;
    const GraphicsQuality want = forced_ ? *forced_ : qualityFromInt(Prefs::getInt(kGraphicsQualityKey, 0));
    if (applied_ != want) {
        renderer_->setQuality(want);
        applied_ = want;
    }
    UiSystem* ui = engine().find<UiSystem>();
    renderer_->render(ui ? &ui->drawList() : nullptr);
}

} // namespace tov
