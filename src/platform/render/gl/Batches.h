#pragma once
// Batches: what the frame's mesh renderers become on the GPU. Once a frame every drawable
// renderer is prepared into an instance (its transform rows, colour and flags), a batch key
// (see-through, mesh, picture, winding) and its world bounds. A pass then takes the ones it
// draws, each in the detail its size asks for (a mesh's coarser versions), sorts them so that
// objects sharing a batch key lie side by side, and uploads their instances in that order into
// one buffer: a batch is then a single instanced draw.
//
// The GPU copies of meshes and pictures are kept here too, by id, and let go a few frames after
// their source is gone.

#include "platform/Math.h"
#include "platform/render/Mesh.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tov {

class Camera;
class MeshRenderer;
struct Sprite;

namespace gl {

// One object's slot in the instance buffer (20 floats), read by the mesh and shadow programs
// at attribute locations 4 to 8.
struct Instance {
    float row0[4], row1[4], row2[4];
    float color[4];
    float params[4];  // flat, receives shadows, unused, unused
};
static_assert(sizeof(Instance) == 80);

struct BatchKey {
    std::uint8_t transparent = 0;
    std::uint8_t mirrored = 0;
    std::uint64_t mesh = 0;
    std::uint64_t texture = 0;
    auto tie() const { return std::tie(transparent, mesh, texture, mirrored); }
    bool operator<(const BatchKey& o) const { return tie() < o.tie(); }
    bool operator==(const BatchKey& o) const { return tie() == o.tie(); }
};

/// A drawable mesh renderer, as this frame's passes see it.
struct Prepared {
    BatchKey key;                                // key.mesh: the full-detail mesh
    const std::shared_ptr<const Mesh>* mesh = nullptr;
    std::shared_ptr<Sprite> texture;
    int layer = 0;
    bool casts = true;
    const MeshRenderer* source = nullptr;  // who it stands for (the shadow pass tracks movement by it)
    Instance instance;
    Bounds world;
};

/// A prepared object in one pass.
struct Item {
    const Prepared* p;
    const std::shared_ptr<const Mesh>* mesh;  // the version drawn (a coarser one when small)
    float depth;                              // distance along the view, for ordering inside a batch
    std::uint64_t meshId() const { return (*mesh)->id; }
};

/// Whether `a` and `b` go into the same draw.
inline bool sameBatch(const Item& a, const Item& b) {
    return a.p->key.transparent == b.p->key.transparent && a.meshId() == b.meshId() &&
           a.p->key.texture == b.p->key.texture && a.p->key.mirrored == b.p->key.mirrored;
}
/// Batch order: opaque before see-through, then mesh, picture, winding; near first inside an
/// opaque batch (the depth test then skips hidden pixels), far first inside a see-through one.
bool drawOrder(const Item& a, const Item& b);
/// The version of `p`'s mesh for a size of `pixels` across.
const std::shared_ptr<const Mesh>* meshForSize(const Prepared& p, float pixels);

/// A mesh's vertex and index buffers, with its vertex array set up for instanced drawing.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::weak_ptr<const Mesh> source;
    std::uint64_t lastUsed = 0;
};

struct GpuTexture {
    GLuint tex = 0;
    std::uint64_t version = 0;
    bool mipmapped = false;
    std::weak_ptr<Sprite> source;
    std::uint64_t lastUsed = 0;
};

class Batches {
public:
    /// Makes the instance buffer and the white picture (for what has none).
    void init();
    ~Batches();

    /// Marks what is used from now on as used in `frame` (see purge).
    void beginFrame(std::uint64_t frame) { frame_ = frame; }
    /// Prepares the frame's `renderers` (those with a mesh) and uploads meshes not yet on the GPU.
    void prepare(const std::vector<MeshRenderer*>& renderers);
    const std::vector<Prepared>& prepared() const { return prepared_; }

    /// What `cam` sees, in the order to draw: the prepared objects on its layers inside the
    /// frustum of `viewProj`, each in the detail its size on a viewport `viewportHeight` pixels
    /// high asks for, sorted into batches. `visible` gets the number on its layers (culled or not);
    /// the result is the index of the first see-through item (`items.size()` when none).
    size_t gatherVisible(const Camera& cam, const Mat4& viewProj, const Mat4& proj, int viewportHeight,
                         std::vector<Item>& items, int& visible);

    /// The GPU copy of `mesh`, uploaded on first use.
    GpuMesh& gpuMesh(const std::shared_ptr<const Mesh>& mesh);
    /// The GPU copy of mesh `id`, null when it has none.
    const GpuMesh* findMesh(std::uint64_t id) const;
    /// The GPU copy of `sprite`'s picture, bound to GL_TEXTURE_2D (the white picture when it has
    /// none). `mipmaps`: filtered and repeating, as on meshes; otherwise clamped, as in the interface.
    GLuint texture(const std::shared_ptr<Sprite>& sprite, bool mipmaps);
    GLuint whiteTexture() const { return whiteTex_; }

    /// Fills the instance buffer with the instances of `items`, in their order.
    void upload(const std::vector<Item>& items);
    /// Points instance attributes 4 to 3 + `attributes` of the bound vertex array at item `first`
    /// of the last upload.
    void bindInstances(size_t first, GLuint attributes) const;

    /// Lets go the GPU copies of meshes and pictures that are gone.
    void purge();

private:
    GLuint instanceBuffer_ = 0;
    GLuint whiteTex_ = 0;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::vector<Prepared> prepared_;
    std::vector<Instance> scratch_;
};

} // namespace gl
} // namespace tov
