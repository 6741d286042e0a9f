/*
 * Works out which mesh renderers a frame draws, and for which camera. The render world's list is
 * filtered once per frame by state, then once per camera by layer; NullRenderer stores the
 * resulting counts in stats_.
 */
#include "platform/render/Renderer.h"

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiDraw.h"

namespace tov {

namespace {
// A null engine skips the ownership test, for callers that have only a list.
bool drawable(const MeshRenderer* r, const Engine* engine) {
    return r->mesh && r->isActiveAndEnabled() && (!engine || &r->gameObject().engine() == engine) &&
           !r->gameObject().destroyRequested();
}
} // namespace

std::vector<MeshRenderer*> drawableRenderers(const Engine& engine) {
    std::vector<MeshRenderer*> out;
    RenderWorld* world = engine.find<RenderWorld>();
    if (!world) return out;
    const auto& all = world->meshRenderers();
    out.reserve(all.size());
    for (MeshRenderer* r : all)
        if (drawable(r, &engine)) out.push_back(r);
    return out;
}

std::vector<MeshRenderer*> camerasVisibleRenderers(const Camera& camera, const std::vector<MeshRenderer*>& renderers) {
    std::vector<MeshRenderer*> out;
    if (camera.cullingMask == 0) return out;
    out.reserve(renderers.size());
    // Tests drawable() again because the list may come from anywhere, not just from
    // drawableRenderers().
    for (MeshRenderer* r : renderers)
        if (drawable(r, nullptr) && camera.seesLayer(r->gameObject().layer)) out.push_back(r);
    return out;
}

void NullRenderer::render(const UiDrawList* ui) {
    // Reset before the engine check, so that a frame without an engine reads as empty and not as
    // the previous one.
    stats_ = {};
    Engine* engine = Engine::current();
    if (!engine) return;
    const auto renderers = drawableRenderers(*engine);
    for (Camera* cam : Camera::inDrawOrder())
        stats_.cameras.push_back({cam, static_cast<int>(camerasVisibleRenderers(*cam, renderers).size())});
    stats_.uiQuads = ui ? static_cast<int>(ui->quads.size()) : 0;
}

} // namespace tov
