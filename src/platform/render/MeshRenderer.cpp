/*
 * Ties a mesh to its object's transform and gives its box in object and world space. Nothing is
 * drawn here: all() hands out the list kept by the current engine's render world, and setMesh()
 * changes what that list's readers find in the mesh field.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/render/RenderWorld.h"

namespace tov {

MeshRenderer::MeshRenderer() = default;

MeshRenderer::~MeshRenderer() {
    // Null when no world lists it or the world went first, since ~RenderWorld clears this pointer;
    // either side may therefore be destroyed first.
    if (renderWorld_) renderWorld_->remove(*this);
}

const std::vector<MeshRenderer*>& MeshRenderer::all() {
    // Static because a reference to it is returned and must outlive the call.
    static const std::vector<MeshRenderer*> none;
    RenderWorld* world = RenderWorld::current();
    return world ? world->meshRenderers() : none;
}

Bounds MeshRenderer::localBounds() const { return mesh ? mesh.mesh->bounds : Bounds{}; }

Bounds MeshRenderer::bounds() const { return transformBounds(transform().localToWorldMatrix(), localBounds()); }

bool MeshRenderer::setMesh(const std::string& name) {
    std::string error;
    auto m = Meshes::get(name, error);
    if (!m) {
        Log::error("MeshRenderer on '" + gameObject().name + "': " + error);
        // Clears the name too, so the failed lookup doesn't leave the previous mesh in place.
        mesh = {};
        return false;
    }
    mesh.name = name;
    mesh.mesh = std::move(m);
    return true;
}

std::vector<MeshRenderer*> renderersBelow(GameObject& root, bool includeInactive) {
    return root.getComponentsInChildren<MeshRenderer>(includeInactive);
}

Bounds combinedBounds(const std::vector<MeshRenderer*>& renderers) {
    if (renderers.empty()) return Bounds::empty();
    // Starting from a real box keeps the origin out of the result: boxes over x 4..5 and 7..9 give
    // 4..9, not 0..9.
    Bounds first = renderers.front()->bounds();
    Vec3 mn = first.min(), mx = first.max();
    for (const MeshRenderer* r : renderers) {
        Bounds rb = r->bounds();
        mn = glm::min(mn, rb.min());
        mx = glm::max(mx, rb.max());
    }
    return Bounds::fromMinMax(mn, mx);
}

TOV_COMPONENT(MeshRenderer, "draws a mesh with a base colour at its object's pose");
void MeshRenderer::describe(ComponentDescription<MeshRenderer>& d) {
    d.field("mesh", &MeshRenderer::mesh, "a primitive (cube, sphere, cylinder, cone, capsule, plane, quad) or models/<file>.gltf")
        .field("color", &MeshRenderer::color, "base colour")
        .field("texture", &MeshRenderer::texture, "optional picture on the mesh")
        .field("smooth", &MeshRenderer::smooth, "smooth shading; false lights every facet flat")
        .field("castShadows", &MeshRenderer::castShadows, "casts the sun's shadow")
        .field("receiveShadows", &MeshRenderer::receiveShadows, "shows shadows falling on it");
}

} // namespace tov
