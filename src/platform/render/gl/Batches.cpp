// Batches: instances from mesh renderers, culling and detail per pass, batch order, and the GPU
// copies of meshes and pictures.

#include "platform/render/gl/Batches.h"

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace tov::gl {

namespace {

/// The six planes (inward normals, plane.w = offset) of a view-projection's frustum.
std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
    // glm matrices are indexed column first, so r0 to r3 gather the rows. For a world point p,
    // clip x is dot(r0, p) and clip w is dot(r3, p).
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside when -w <= x <= w, and likewise for y and z; each half of that becomes one
    // plane, x >= -w giving r3 + r0. The planes are not normalised, so their values serve for sign
    // tests and not as distances.
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// True only when the box lies wholly behind a single plane. A box near a frustum corner can be
// outside and still be kept, which costs a draw but never drops something visible.
bool boxOutside(const std::array<Vec4, 6>& planes, const Bounds& b) {
    for (const Vec4& p : planes) {
        const Vec3 n(p);
        // The box's half size measured along the normal. With normal (1, 0, 0), offset 5, centre x
        // -7 and extent x 1, the sum is -7 + 5 + 1 = -1, so the box is outside; with extent 3 it
        // is 1 and the box stays.
        const float reach = glm::dot(glm::abs(n), b.extents);
        if (glm::dot(n, b.center) + p.w + reach < 0.f) return true;
    }
    return false;
}

} // namespace

// Compares the same four fields as sameBatch before it looks at depth; a field left out here would
// scatter a batch over several draws. The mesh compared is the version drawn, not key.mesh,
// because two objects with the same full mesh may be in different detail.
bool drawOrder(const Item& a, const Item& b) {
    const BatchKey &ka = a.p->key, &kb = b.p->key;
    if (ka.transparent != kb.transparent) return ka.transparent < kb.transparent;
    if (a.meshId() != b.meshId()) return a.meshId() < b.meshId();
    if (ka.texture != kb.texture) return ka.texture < kb.texture;
    if (ka.mirrored != kb.mirrored) return ka.mirrored < kb.mirrored;
    return ka.transparent ? a.depth > b.depth : a.depth < b.depth;
}

// Falls back to the full mesh when lodFor offers nothing. The result is a borrowed pointer, so it
// lives no longer than the mesh handle it points to.
const std::shared_ptr<const Mesh>* meshForSize(const Prepared& p, float pixels) {
    const auto* lod = (*p.mesh)->lodFor(pixels);
    return lod ? lod : p.mesh;
}

// Needs a current GL context, and must run before the first gpuMesh or upload, which bind the
// instance buffer.
void Batches::init() {
    glGenBuffers(1, &instanceBuffer_);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// The GL context must still be current here. Names that are still 0 are ignored by the delete
// calls.
Batches::~Batches() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    glDeleteTextures(1, &whiteTex_);
    glDeleteBuffers(1, &instanceBuffer_);
}

// Rebuilds prepared_ from nothing, so items gathered earlier point at stale entries afterwards and
// must be gathered again.
void Batches::prepare(const std::vector<MeshRenderer*>& renderers) {
    prepared_.clear();
    prepared_.reserve(renderers.size());
    for (MeshRenderer* r : renderers) {
        // A reference and not a copy: its address is kept in p.mesh, so the renderer must stay
        // alive with its mesh handle in place while the frame's passes run.
        const auto& meshPtr = r->mesh.mesh;
        if (!meshPtr || meshPtr->indices.empty()) continue;
        gpuMesh(meshPtr);
        Prepared& p = prepared_.emplace_back();
        p.mesh = &meshPtr;
        p.source = r;
        // The matrix is column first, so the loop transposes it into three rows with the
        // translation in the fourth element of each. The bottom row is left out, which relies on
        // it being (0, 0, 0, 1).
        const Mat4& m = r->transform().localToWorldMatrix();
        for (int c = 0; c < 4; ++c) {
            p.instance.row0[c] = m[c][0];
            p.instance.row1[c] = m[c][1];
            p.instance.row2[c] = m[c][2];
        }
        const bool textured = r->texture.sprite && r->texture.sprite->image && !r->texture.sprite->image->empty();
        p.instance.color[0] = r->color.r;
        p.instance.color[1] = r->color.g;
        p.instance.color[2] = r->color.b;
        p.instance.color[3] = r->color.a;
        p.instance.params[0] = r->smooth ? 0.f : 1.f;
        p.instance.params[1] = r->receiveShadows ? 1.f : 0.f;
        p.instance.params[2] = 0.f;
        p.instance.params[3] = 0.f;
        // Only the renderer's own alpha decides: 1.0 is opaque and 0.99 see-through, whatever
        // alpha the picture holds.
        p.key.transparent = r->color.a < 0.999f ? 1 : 0;
        // A negative determinant means the transform mirrors. Scale (-1, 1, 1) gives -1 and turns
        // the winding round; (-1, -1, 1) gives 1 and leaves it alone.
        p.key.mirrored = glm::determinant(glm::mat3(m)) < 0.f ? 1 : 0;
        p.key.mesh = meshPtr->id;
        p.key.texture = textured ? r->texture.sprite->id : 0;
        // Stays null for untextured objects, which the scene pass tests to pick its program. The
        // shared pointer keeps the sprite alive until the next prepare.
        if (textured) p.texture = r->texture.sprite;
        p.layer = r->gameObject().layer;
        p.casts = r->castShadows;
        p.world = transformBounds(m, meshPtr->bounds);
    }
}

// The items point into prepared_, so they hold only until the next prepare. With an empty culling
// mask the list stays empty and both counts are 0.
size_t Batches::gatherVisible(const Camera& cam, const Mat4& viewProj, const Mat4& proj, int viewportHeight,
                              std::vector<Item>& items, int& visible) {
    items.clear();
    visible = 0;
    if (cam.cullingMask != 0) {
        const Vec3 camPos = cam.transform().position();
        const Vec3 camForward = cam.transform().forward();
        const auto planes = frustumPlanes(viewProj);
        // A perspective projection has 0 in this corner, an orthographic one has 1.
        const bool perspective = proj[3][3] == 0.f;
        // Pixels across per world unit: at distance 1 in a perspective view, anywhere in an
        // orthographic one.
        const float pixelsPerUnit = proj[1][1] * static_cast<float>(viewportHeight) * 0.5f;
        for (const Prepared& p : prepared_) {
            if (!cam.seesLayer(p.layer)) continue;
            // Counted before the frustum test, so culled objects on the camera's layers are
            // included.
            ++visible;
            if (boxOutside(planes, p.world)) continue;
            const float depth = glm::dot(p.world.center - camPos, camForward);
            // The diagonal of the world box stands for the object's size. With a 90 degree
            // vertical view and a height of 1080, pixelsPerUnit is 540; extents (1, 1, 1) give
            // about 1871, which at depth 10 is 187 pixels.
            const float across = 2.f * glm::length(p.world.extents) * pixelsPerUnit;
            // The centre can be beside or behind the camera while the box still reaches into view.
            // The huge size then stands in for a division by zero or by a negative depth.
            const float pixels = perspective ? (depth > 1e-3f ? across / depth : 1e9f) : across;
            items.push_back({&p, meshForSize(p, pixels), depth});
            // prepare uploaded the full mesh only. A coarser version has to be uploaded here, or
            // findMesh would return null when the batch is drawn.
            gpuMesh(*items.back().mesh);
        }
    }
    std::sort(items.begin(), items.end(), drawOrder);
    // The sort puts opaque items first, so the first see-through one marks the split for the whole
    // list.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].p->key.transparent) return i;
    return items.size();
}

// An id already known is returned without looking at the mesh's contents, so changed geometry
// needs a new id to reach the GPU. The reference survives later insertions into the map, but not
// the purge of its entry.
GpuMesh& Batches::gpuMesh(const std::shared_ptr<const Mesh>& meshPtr) {
    const Mesh& mesh = *meshPtr;
    auto [it, fresh] = meshes_.try_emplace(mesh.id);
    GpuMesh& g = it->second;
    g.lastUsed = frame_;
    if (!fresh) return g;
    // Held weakly, so the cache does not keep the mesh alive and purge can tell when it is gone.
    g.source = meshPtr;
    std::vector<float> data;
    // Twelve floats a vertex: position 3, normal 3, texture coordinates 2, colour 4. The loop
    // indexes all four arrays by the position count, so the others must be at least as long.
    data.reserve(mesh.vertexCount() * 12);
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vec3 &p = mesh.positions[i], &n = mesh.normals[i];
        const Vec2& t = mesh.uvs[i];
        const Color& c = mesh.colors[i];
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a});
    }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    // The index buffer binding is recorded in the vertex array, so it has to be made while g.vao
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // The per-object attributes come from the shared instance buffer; their offsets are set for
    // every draw (bindInstances).
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex.
    for (GLuint loc = 4; loc <= 8; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    return g;
}

// Neither uploads nor refreshes lastUsed; only gpuMesh does that.
const GpuMesh* Batches::findMesh(std::uint64_t id) const {
    auto it = meshes_.find(id);
    return it == meshes_.end() ? nullptr : &it->second;
}

GLuint Batches::texture(const std::shared_ptr<Sprite>& sprite, bool mipmaps) {
    if (!sprite || !sprite->image || sprite->image->empty()) return whiteTex_;
    auto [it, fresh] = textures_.try_emplace(sprite->id);
    GpuTexture& t = it->second;
    t.lastUsed = frame_;
    if (fresh) {
        glGenTextures(1, &t.tex);
        t.source = sprite;
    }
    glBindTexture(GL_TEXTURE_2D, t.tex);
    // A changed version replaces the pixels under the same texture name, so the picture may change
    // size as well.
    if (fresh || t.version != sprite->version) {
        const Image& img = *sprite->image;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // GL's default minifying filter needs mipmaps; without this a texture with only its first
        // level would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = sprite->version;
        t.mipmapped = false;
    }
    // Built on the first request, and again after a new version, because the upload above replaces
    // level 0 only.
    if (mipmaps && !t.mipmapped) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        t.mipmapped = true;
    }
    return t.tex;
}

void Batches::upload(const std::vector<Item>& items) {
    scratch_.clear();
    scratch_.reserve(items.size());
    // The order must match the items, since bindInstances finds an instance by its item index.
    for (const Item& it : items) scratch_.push_back(it.p->instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A fresh store every pass, so the driver never waits for the draws still using the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(Instance)), scratch_.data(), GL_STREAM_DRAW);
}

// Shifts the attribute offsets, as GL 3.3 draws have no base instance. For first = 3 the base is
// 240 bytes, and attribute 5 starts at 256. The mesh's vertex array must be bound, since it
// records these pointers.
void Batches::bindInstances(size_t first, GLuint attributes) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t base = first * sizeof(Instance);
    for (GLuint k = 0; k < attributes; ++k)
        glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + k * 4 * sizeof(float)));
}

void Batches::purge() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // Used last in frame 10, a copy whose source is gone stays through frame 12 and goes in
        // frame 13. The subtraction is unsigned, so frame numbers must not run backwards.
        if (it->second.source.expired() && frame_ - it->second.lastUsed > 2) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase gives the next entry, so the iterator moves on by itself only in the other
            // branch.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired() && frame_ - it->second.lastUsed > 2) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace tov::gl
