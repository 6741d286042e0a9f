#pragma once
// Draws a mesh at its object's pose: base colour, an optional picture on it, smooth or flat
// shading, and whether it casts and receives the sun's shadow.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"
#include "platform/render/Image.h"
#include "platform/render/Mesh.h"

#include <string>
#include <vector>

namespace tov {

class GameObject;
class RenderWorld;

class MeshRenderer : public Component {
public:
    MeshRef mesh;                        // what is drawn; none: nothing
    Color color{1.f, 1.f, 1.f, 1.f};     // base colour (alpha below 1 is see-through)
    SpriteRef texture;                   // optional picture, multiplied by the colour
    bool smooth = true;                  // false: every triangle lit as one flat facet (the boxy toy look)
    bool castShadows = true;
    bool receiveShadows = true;

    MeshRenderer();
    ~MeshRenderer() override;
    MeshRenderer(const MeshRenderer&) = delete;
    MeshRenderer& operator=(const MeshRenderer&) = delete;

    /// World-space box around the mesh under the object's transform (also for inactive objects);
    /// a zero-sized box at the object's position when there is no mesh.
    Bounds bounds() const;
    /// The mesh's own box, in object space.
    Bounds localBounds() const;
    /// Shows the named mesh (see Meshes::get); false (error logged, mesh cleared) when unknown.
    bool setMesh(const std::string& name);

    /// Every mesh renderer of the current engine's render world, whatever its state (the
    /// renderer filters); empty without one.
    static const std::vector<MeshRenderer*>& all();

    static void describe(ComponentDescription<MeshRenderer>& d);

private:
    friend class RenderWorld;
    RenderWorld* renderWorld_ = nullptr;  // the world listing it
    size_t listIndex_ = 0;                // its place in that world's list
};

/// Every mesh renderer on `root` and below it, depth first; inactive objects too unless
/// `includeInactive` is false.
std::vector<MeshRenderer*> renderersBelow(GameObject& root, bool includeInactive = true);
/// The box around the renderers' world bounds; Bounds::empty() when there are none.
Bounds combinedBounds(const std::vector<MeshRenderer*>& renderers);

} // namespace tov
