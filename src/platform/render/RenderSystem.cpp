#include "platform/render/RenderSystem.h"

#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/SceneLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/UiSystem.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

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

namespace {

// Every text among the objects' field values (a picture name is one), templates included.
void collectTexts(Engine& engine, const std::vector<ObjectDescription>& objects, std::set<std::string>& templates,
                  std::vector<std::string>& out) {
    for (const ObjectDescription& o : objects) {
        for (const ComponentEntry& c : o.components)
            for (const auto& [field, value] : c.fields) collectStrings(value, out);
        if (!o.templateName.empty() && templates.insert(o.templateName).second) {
            std::string error;  // a bad template is reported when the scene is built
            if (auto t = engine.templateDescription(o.templateName, error)) collectTexts(engine, t->objects, templates, out);
        }
        collectTexts(engine, o.children, templates, out);
    }
}

} // namespace

void RenderSystem::sceneDescribed(const SceneDescription& scene) {
    std::vector<std::string> texts;
    std::set<std::string> templates;
    collectTexts(engine(), scene.objects, templates, texts);
    Sprites::preload(texts);
}

} // namespace tov
