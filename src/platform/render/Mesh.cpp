/*
 * Builds meshes from generated shapes, glTF files and data handed in at run time, and keeps them
 * under their names so that callers share one copy. Meshes::get looks among the added meshes, then
 * the primitives, then the files, and makes or reads what is not cached yet. Shapes are put
 * together by MeshBuilder; loadGltf walks the node tree with appendNode and appendPrimitive, which
 * read through AccessorReader and merge everything into one Mesh. Both ways end in Mesh::finish,
 * which checks the indices, fills in missing attributes, computes the bounds and gives the id.
 */
#include "platform/render/Mesh.h"

#include "BuildPaths.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

// Debian's tinygltf is a compiled library: only the declarations are included here.
#include <tiny_gltf.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace tov {

namespace {

constexpr float kPi = 3.14159265358979f;

// ------------------------------------------------------------------------------ building

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) { mesh_.name = std::move(name); }

    // Normals may come in at any length except zero, since they are normalised here. The returned
    // index is what triangle(), quad() and grid() expect.
    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh_.positions.push_back(p);
        mesh_.normals.push_back(glm::normalize(n));
        mesh_.uvs.push_back(uv);
        return static_cast<std::uint32_t>(mesh_.positions.size() - 1);
    }

    /// Adds a triangle wound so that its face points the way its vertex normals do; skips
    /// triangles without area (the poles of a sphere).
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& p = mesh_.positions;
        Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        // The cross product's length is twice the area, so this drops triangles whose doubled area
        // is below 1e-7. A test against exactly zero would miss the lower pole of a sphere, where
        // sin(kPi) in float is not quite 0 and the ring's points lie a hair apart.
        if (glm::dot(face, face) < 1e-14f) return;
        Vec3 n = mesh_.normals[a] + mesh_.normals[b] + mesh_.normals[c];
        // Example from the cube's first face: the corners give a cross product of (0, 0, 1) while
        // the three normals add up to (0, 0, -3). The dot product is -3, so b and c change places.
        // Shape functions may therefore list corners in either turn as long as their normals point
        // outwards.
        if (glm::dot(face, n) < 0.f) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    /// A four-sided patch a-b-c-d (in order around its edge).
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        // The patch is cut along a-c, and each half is wound and tested for area separately. Where
        // two neighbouring corners coincide at a pole, one half disappears and the other still
        // closes the surface.
        triangle(a, b, c);
        triangle(a, c, d);
    }

    /// A grid of rows x columns vertices (rows along the parameter v); index (row, column).
    void grid(int rows, int cols, std::uint32_t first, bool closeColumns = false) {
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < cols + (closeColumns ? 1 : 0); ++c) {
                // Vertices must have been added row after row without gaps, starting at `first`.
                // With 33 columns, row 2 column 5 is first + 71. The modulo matters only with
                // closeColumns, where the column after the last one is column 0 again.
                auto at = [&](int rr, int cc) { return first + static_cast<std::uint32_t>(rr * cols + cc % cols); };
                quad(at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
            }
    }

    // Moves the mesh out, so a builder can be finished once. The error text is dropped because the
    // indices come from vertex() and are added three at a time, which leaves Mesh::finish nothing
    // to reject.
    std::shared_ptr<Mesh> finish() {
        auto m = std::make_shared<Mesh>(std::move(mesh_));
        std::string err;
        m->finish(err);
        return m;
    }

    Mesh mesh_;
};

std::shared_ptr<Mesh> makeCube() {
    MeshBuilder b("cube");
    struct Face { Vec3 n, u, v; };
    // Each face has its outward normal and the two directions in which its texture coordinates u
    // and v grow.
    const Face faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const Face& f : faces) {
        // Every face gets four corners of its own, 24 in all, because a corner shared by three
        // faces could hold only one normal and the edges would look rounded.
        Vec3 c = f.n * 0.5f;
        auto p0 = b.vertex(c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0});
        auto p1 = b.vertex(c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0});
        auto p2 = b.vertex(c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1});
        auto p3 = b.vertex(c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1});
        b.quad(p0, p1, p2, p3);
    }
    return b.finish();
}

/// Rings of a round body: each ring is (y offset, angle from the top pole). The sphere has one
/// run of rings, the capsule two half-spheres pulled apart.
std::shared_ptr<Mesh> makeRoundBody(const std::string& name, const std::vector<std::pair<float, float>>& rings,
                                    float totalHeight, int segments) {
    MeshBuilder b(name);
    // The last column repeats the positions of the first but has u = 1 instead of 0. Without it
    // the final strip would run the whole texture backwards from nearly 1 to 0.
    const int cols = segments + 1;  // a seam column for the texture coordinates
    std::uint32_t first = 0;
    for (size_t r = 0; r < rings.size(); ++r) {
        auto [yOffset, theta] = rings[r];
        for (int s = 0; s < cols; ++s) {
            float phi = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            // theta is measured from straight up: 0 gives (0, 1, 0), and a quarter turn gives a
            // horizontal normal. On a ball the normal is also the direction from the centre, so
            // the position below is the normal times the radius 0.5, moved by the ring's offset.
            Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            Vec3 p = n * 0.5f + Vec3(0.f, yOffset, 0.f);
            // v goes from 0 at the bottom to 1 at the top, provided that the body is centred on y
            // = 0 and totalHeight is its full height.
            Vec2 uv(static_cast<float>(s) / segments, 0.5f + p.y / totalHeight);
            auto idx = b.vertex(p, n, uv);
            if (r == 0 && s == 0) first = idx;
        }
    }
    b.grid(static_cast<int>(rings.size()), cols, first);
    return b.finish();
}

std::shared_ptr<Mesh> makeSphere(int segments, int stacks) {
    std::vector<std::pair<float, float>> rings;
    // Needs stacks + 1 rings to include both poles. With an even count one ring lies exactly on
    // the equator: of 20 stacks, ring 10 has theta at 90 degrees and reaches the full radius.
    for (int i = 0; i <= stacks; ++i) rings.push_back({0.f, kPi * static_cast<float>(i) / stacks});
    return makeRoundBody("sphere", rings, 1.f, segments);
}

std::shared_ptr<Mesh> makeCapsule(int segments, int half) {
    std::vector<std::pair<float, float>> rings;
    // Upper half-sphere around y = 0.5, from the pole at y = 1 down to its widest ring.
    for (int i = 0; i <= half; ++i) rings.push_back({0.5f, 0.5f * kPi * static_cast<float>(i) / half});
    // Starts again at the widest ring, now at y = -0.5. The strip that grid() lays between the two
    // widest rings is the straight wall, 1 high, which makes the whole body 2 high as passed
    // below.
    for (int i = 0; i <= half; ++i) rings.push_back({-0.5f, 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / half});
    return makeRoundBody("capsule", rings, 2.f, segments);
}

/// A flat disc at height y facing `up` (+1) or down (-1).
void addDisc(MeshBuilder& b, float y, float radius, float up, int segments) {
    // The disc has vertices of its own instead of sharing the wall's ring, so that its flat
    // normals keep the rim sharp. `up` only sets these normals; triangle() derives the winding
    // from them.
    auto centre = b.vertex({0.f, y, 0.f}, {0.f, up, 0.f}, {0.5f, 0.5f});
    std::vector<std::uint32_t> ring;
    for (int s = 0; s < segments; ++s) {
        float phi = 2.f * kPi * static_cast<float>(s) / segments;
        Vec3 p(std::cos(phi) * radius, y, std::sin(phi) * radius);
        ring.push_back(b.vertex(p, {0.f, up, 0.f}, {0.5f + std::cos(phi) * 0.5f, 0.5f + std::sin(phi) * 0.5f}));
    }
    // The modulo closes the fan: with 8 segments the last triangle joins ring[7] to ring[0].
    for (int s = 0; s < segments; ++s) b.triangle(centre, ring[s], ring[(s + 1) % segments]);
}

std::shared_ptr<Mesh> makeCylinder(int segments) {
    MeshBuilder b("cylinder");
    std::uint32_t first = 0;
    for (int row = 0; row < 2; ++row) {
        float y = row == 0 ? 1.f : -1.f;
        // Runs to s == segments inclusive for the texture seam, which is why grid() below is told
        // segments + 1 columns. The wall's normals are horizontal, so shading is smooth around it.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.f * kPi * static_cast<float>(s) / segments;
            Vec3 n(std::cos(phi), 0.f, std::sin(phi));
            auto idx = b.vertex(n * 0.5f + Vec3(0.f, y, 0.f), n, {static_cast<float>(s) / segments, row == 0 ? 1.f : 0.f});
            if (row == 0 && s == 0) first = idx;
        }
    }
    b.grid(2, segments + 1, first);
    addDisc(b, 1.f, 0.5f, 1.f, segments);
    addDisc(b, -1.f, 0.5f, -1.f, segments);
    return b.finish();
}

std::shared_ptr<Mesh> makeCone(int segments) {
    MeshBuilder b("cone");
    // Side: a tip vertex per segment so that the shading stays smooth around the tip.
    const float slope = 0.5f;  // radius over height
    for (int s = 0; s < segments; ++s) {
        float phi0 = 2.f * kPi * static_cast<float>(s) / segments;
        float phi1 = 2.f * kPi * static_cast<float>(s + 1) / segments;
        float mid = 0.5f * (phi0 + phi1);
        // At right angles to the side: in profile the side runs from (0.5, -0.5) to (0, 0.5),
        // direction (-0.5, 1), and its dot product with (1, 0.5) is 0. The result is not of unit
        // length; vertex() takes care of that.
        auto normalAt = [&](float phi) { return Vec3(std::cos(phi), slope, std::sin(phi)); };
        auto a = b.vertex({std::cos(phi0) * 0.5f, -0.5f, std::sin(phi0) * 0.5f}, normalAt(phi0), {static_cast<float>(s) / segments, 0.f});
        auto c = b.vertex({std::cos(phi1) * 0.5f, -0.5f, std::sin(phi1) * 0.5f}, normalAt(phi1), {static_cast<float>(s + 1) / segments, 0.f});
        // The tip's normal points halfway between the two base corners. Neighbouring segments
        // compute the same normal at their common base corner, so no edge shows although they
        // share no vertices.
        auto tip = b.vertex({0.f, 0.5f, 0.f}, normalAt(mid), {(s + 0.5f) / segments, 1.f});
        b.triangle(a, c, tip);
    }
    addDisc(b, -0.5f, 0.5f, -1.f, segments);
    return b.finish();
}

std::shared_ptr<Mesh> makePlane() {
    MeshBuilder b("plane");
    // 10 by 10 cells over 10 by 10 units, so a cell is one unit wide. That takes 11 by 11 vertices
    // and gives 200 triangles.
    const int cells = 10;
    std::uint32_t first = 0;
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            float u = static_cast<float>(c) / cells, v = static_cast<float>(r) / cells;
            auto idx = b.vertex({(u - 0.5f) * 10.f, 0.f, (v - 0.5f) * 10.f}, {0.f, 1.f, 0.f}, {u, v});
            if (r == 0 && c == 0) first = idx;
        }
    b.grid(cells + 1, cells + 1, first);
    return b.finish();
}

std::shared_ptr<Mesh> makeQuad() {
    MeshBuilder b("quad");
    // Only one side has triangles, the one facing -z.
    const Vec3 n(0.f, 0.f, -1.f);
    auto p0 = b.vertex({-0.5f, -0.5f, 0.f}, n, {0, 0});
    auto p1 = b.vertex({0.5f, -0.5f, 0.f}, n, {1, 0});
    auto p2 = b.vertex({0.5f, 0.5f, 0.f}, n, {1, 1});
    auto p3 = b.vertex({-0.5f, 0.5f, 0.f}, n, {0, 1});
    b.quad(p0, p1, p2, p3);
    return b.finish();
}

// ------------------------------------------------------------------------------ glTF

struct AccessorReader {
    const tinygltf::Model& model;
    std::string& error;

    /// Reads `count` elements of `want` components each as floats (normalised integers scaled
    /// to 0..1 or -1..1). False with `error` set when the accessor is unusable.
    bool floats(int accessorIndex, int want, std::vector<float>& out) {
        if (accessorIndex < 0 || accessorIndex >= static_cast<int>(model.accessors.size())) return fail("an accessor index is out of range");
        const auto& acc = model.accessors[accessorIndex];
        int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type));
        if (comps < 1) return fail("an accessor has an unknown type");
        // The output always has `want` floats per element, whatever the accessor's own component
        // count, so callers can index it with a fixed step.
        out.assign(acc.count * static_cast<size_t>(want), 0.f);
        if (acc.bufferView < 0) return true;  // all zeros
        const std::uint8_t* base;
        int stride;
        if (!locate(acc, base, stride)) return false;
        for (size_t i = 0; i < acc.count; ++i) {
            const std::uint8_t* e = base + i * static_cast<size_t>(stride);
            for (int k = 0; k < want; ++k) {
                // Fills components that the file does not have: 1 for the fourth, 0 for others. A
                // colour stored as RGB (0.2, 0.4, 0.6) thus comes out opaque as (0.2, 0.4, 0.6,
                // 1). Components beyond `want` are ignored.
                float v = (want == 4 && k == 3) ? 1.f : 0.f;
                if (k < comps) v = component(e, acc.componentType, k, acc.normalized);
                out[i * want + k] = v;
            }
        }
        return true;
    }

    // Widens indices of 1, 2 or 4 bytes to 32 bits. Unlike floats(), it fails when there is no
    // buffer view. The values are not compared with the vertex count here; appendPrimitive does
    // that.
    bool indices(int accessorIndex, std::vector<std::uint32_t>& out) {
        if (accessorIndex < 0 || accessorIndex >= static_cast<int>(model.accessors.size())) return fail("an index accessor is out of range");
        const auto& acc = model.accessors[accessorIndex];
        const std::uint8_t* base;
        int stride;
        if (!locate(acc, base, stride)) return false;
        out.resize(acc.count);
        for (size_t i = 0; i < acc.count; ++i) {
            const std::uint8_t* e = base + i * static_cast<size_t>(stride);
            switch (acc.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *e; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { std::uint16_t v; std::memcpy(&v, e, 2); out[i] = v; break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { std::uint32_t v; std::memcpy(&v, e, 4); out[i] = v; break; }
            default: return fail("indices must be unsigned integers");
            }
        }
        return true;
    }

private:
    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    // Finds the first element and the distance between elements after checking that the whole
    // accessor lies inside its buffer. The read loops do no checks of their own and depend on
    // this.
    bool locate(const tinygltf::Accessor& acc, const std::uint8_t*& base, int& stride) {
        if (acc.sparse.isSparse) return fail("sparse accessors are not supported");
        if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(model.bufferViews.size())) return fail("an accessor has no buffer view");
        const auto& view = model.bufferViews[acc.bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return fail("a buffer view has no buffer");
        const auto& buf = model.buffers[view.buffer].data;
        stride = acc.ByteStride(view);
        if (stride <= 0) return fail("an accessor has a bad stride");
        const size_t elemSize = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType))) *
                                static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type)));
        const size_t start = view.byteOffset + acc.byteOffset;
        // The last element needs only its own size, not a full stride. Three elements of 12 bytes
        // with stride 32, starting at byte 12, need 12 + 2 * 32 + 12 = 88 bytes; counting three
        // full strides would refuse valid interleaved data.
        const size_t need = acc.count == 0 ? 0 : start + (acc.count - 1) * static_cast<size_t>(stride) + elemSize;
        if (need > buf.size()) return fail("an accessor reads past the end of its buffer");
        base = buf.data() + start;
        return true;
    }

    // Values are copied out with memcpy because their address in the byte buffer need not be
    // aligned for the type. Signed normalised values are clamped since the lowest one overshoots:
    // -128 / 127 is about -1.008 and becomes -1.
    static float component(const std::uint8_t* e, int type, int k, bool normalized) {
        switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: { float v; std::memcpy(&v, e + 4 * k, 4); return v; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: { float v = e[k]; return normalized ? v / 255.f : v; }
        case TINYGLTF_COMPONENT_TYPE_BYTE: { float v = static_cast<std::int8_t>(e[k]); return normalized ? std::max(v / 127.f, -1.f) : v; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { std::uint16_t v; std::memcpy(&v, e + 2 * k, 2); return normalized ? v / 65535.f : v; }
        case TINYGLTF_COMPONENT_TYPE_SHORT: { std::int16_t v; std::memcpy(&v, e + 2 * k, 2); return normalized ? std::max(v / 32767.f, -1.f) : v; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { std::uint32_t v; std::memcpy(&v, e + 4 * k, 4); return static_cast<float>(v); }
        default: return 0.f;
        }
    }
};

glm::dmat4 nodeMatrix(const tinygltf::Node& node) {
    // Both glTF and glm store matrices column by column, so the 16 numbers are taken as they are.
    // A full matrix takes precedence over translation, rotation and scale.
    if (node.matrix.size() == 16) return glm::make_mat4(node.matrix.data());
    glm::dmat4 m(1.0);
    if (node.translation.size() == 3) m = glm::translate(m, glm::dvec3(node.translation[0], node.translation[1], node.translation[2]));
    // glTF stores quaternions as x, y, z, w while glm's constructor takes w first. The
    // multiplication order makes scale act first and translation last: with scale 2 and
    // translation 5, a point at x = 1 lands at 7, not 12.
    if (node.rotation.size() == 4) m *= glm::mat4_cast(glm::dquat(node.rotation[3], node.rotation[0], node.rotation[1], node.rotation[2]));
    if (node.scale.size() == 3) m = glm::scale(m, glm::dvec3(node.scale[0], node.scale[1], node.scale[2]));
    return m;
}

// Appends one primitive to `out`, transformed by `world`. On failure `out` may already hold part
// of it, so the caller has to discard the mesh.
bool appendPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, const glm::dmat4& world, Mesh& out,
                     std::string& error) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true;  // points and lines are not drawn
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) return true;
    AccessorReader reader{model, error};
    std::vector<float> p, n, uv, col;
    if (!reader.floats(pos->second, 3, p)) return false;
    const size_t count = p.size() / 3;
    bool hasNormals = false, hasUv = false, hasColor = false;
    if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
        if (!reader.floats(it->second, 3, n)) return false;
        // An attribute whose element count differs from the positions' is ignored rather than
        // reported; the code below then treats it as absent.
        hasNormals = n.size() == count * 3;
    }
    if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
        if (!reader.floats(it->second, 2, uv)) return false;
        hasUv = uv.size() == count * 2;
    }
    if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end()) {
        if (!reader.floats(it->second, 4, col)) return false;
        hasColor = col.size() == count * 4;
    }
    // The material's base colour is multiplied into the vertex colours, because the merged mesh
    // keeps no materials. A factor of 0.5 and a vertex colour of 0.8 give 0.4; without either, the
    // colour is white.
    glm::dvec4 base(1.0);
    if (prim.material >= 0 && prim.material < static_cast<int>(model.materials.size())) {
        const auto& f = model.materials[prim.material].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) base = {f[0], f[1], f[2], f[3]};
    }
    std::vector<std::uint32_t> idx;
    if (prim.indices >= 0) {
        if (!reader.indices(prim.indices, idx)) return false;
    } else {
        // Without an index list, every three consecutive vertices form a triangle.
        idx.resize(count);
        for (size_t i = 0; i < count; ++i) idx[i] = static_cast<std::uint32_t>(i);
    }
    // Normals need the inverse transpose: under uneven scaling the plain matrix would tilt them
    // away from the surface.
    const glm::dmat3 normalMatrix = glm::transpose(glm::inverse(glm::dmat3(world)));
    const bool mirrored = glm::determinant(glm::dmat3(world)) < 0.0;
    // Indices in the file count from 0 for every primitive, so they are shifted by the number of
    // vertices already present. After 24 vertices, the file's 0, 1, 2 become 24, 25, 26.
    const auto first = static_cast<std::uint32_t>(out.positions.size());
    // The file is right-handed: mirroring x makes it the game's left-handed space (and reverses
    // the sense of every triangle's turn, so the corners are swapped below).
    for (size_t i = 0; i < count; ++i) {
        glm::dvec3 wp = glm::dvec3(world * glm::dvec4(p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 1.0));
        out.positions.push_back(Vec3(-wp.x, wp.y, wp.z));
        if (!hasNormals) {
            out.normals.push_back(Vec3(0.f));  // computed from the faces by Mesh::finish
        } else {
            glm::dvec3 wn = normalMatrix * glm::dvec3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]);
            double len = glm::length(wn);
            // A normal of zero length stays zero instead of being divided by 0, and Mesh::finish
            // then replaces it with one computed from the faces.
            if (len > 0.0) wn /= len;
            out.normals.push_back(Vec3(-wn.x, wn.y, wn.z));
        }
        // glTF counts v from the top of the picture; here it grows upwards, as in the generated
        // shapes. 0.25 becomes 0.75.
        out.uvs.push_back(hasUv ? Vec2(uv[i * 2], 1.f - uv[i * 2 + 1]) : Vec2(0.f));
        glm::dvec4 c = base;
        if (hasColor) c *= glm::dvec4(col[i * 4], col[i * 4 + 1], col[i * 4 + 2], col[i * 4 + 3]);
        out.colors.push_back({static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(c.a)});
    }
    // One or two leftover indices at the end are dropped, so `out` keeps whole triangles.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (idx[t] >= count || idx[t + 1] >= count || idx[t + 2] >= count) {
            error = "an index is out of range";
            return false;
        }
        std::uint32_t a = first + idx[t], b = first + idx[t + 1], c = first + idx[t + 2];
        // A node transform that mirrors has already reversed the turn once. The mirrored x
        // reverses it again, so in that case the file's order is right as it stands.
        if (mirrored) out.indices.insert(out.indices.end(), {a, b, c});
        else out.indices.insert(out.indices.end(), {a, c, b});
    }
    return true;
}

bool appendNode(const tinygltf::Model& model, int nodeIndex, const glm::dmat4& parent, Mesh& out, std::string& error,
                int depth) {
    // The depth limit also ends the recursion when a node's children lead back to itself. Both
    // cases give the same error text.
    if (nodeIndex < 0 || nodeIndex >= static_cast<int>(model.nodes.size()) || depth > 64) {
        error = "a node index is out of range";
        return false;
    }
    const auto& node = model.nodes[nodeIndex];
    // Transforms accumulate from the root in double precision; positions are rounded to float only
    // when stored. A mesh used by two nodes is appended twice, once for each placement.
    glm::dmat4 world = parent * nodeMatrix(node);
    if (node.mesh >= 0) {
        if (node.mesh >= static_cast<int>(model.meshes.size())) {
            error = "a node's mesh index is out of range";
            return false;
        }
        for (const auto& prim : model.meshes[node.mesh].primitives)
            if (!appendPrimitive(model, prim, world, out, error)) return false;
    }
    for (int child : node.children)
        if (!appendNode(model, child, world, out, error, depth + 1)) return false;
    return true;
}

bool skipImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;  // textures of model files are not used: only base colours
}

// ------------------------------------------------------------------------------ the cache

struct MeshCache {
    // Filled on first request and kept by Meshes::clear(), since these shapes do not depend on the
    // asset folder.
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> primitives;
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> files;  // by full path
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> added;
    // Names whose failure has been logged already, so that asking for a missing mesh repeatedly
    // gives one log line.
    std::set<std::string, std::less<>> reported;
    // Only this counter is atomic. The maps and the set have no lock, so functions that use them
    // must stay on one thread; loadGltf touches nothing here but the counter.
    std::atomic<std::uint64_t> nextId{1};  // meshes may be read on a worker thread (ScenePreload)
};
MeshCache& cache() {
    static MeshCache c;
    return c;
}

// Asked anew on each call, so the root follows the current engine. Without an engine, or with an
// empty folder setting, TOVALINN_ASSET_DIR is used.
std::string assetRoot() {
    if (Engine* e = Engine::current(); e && !e->assetDir().empty()) return e->assetDir();
    return TOVALINN_ASSET_DIR;
}

// Ignores case in `s` only, so `suffix` must be given in lower case: "Rock.GLB" matches ".glb".
// The cast is needed because tolower is undefined for negative char values.
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

} // namespace

// ------------------------------------------------------------------------------ Mesh

void Mesh::computeBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    // Starts from the first point, not from zero; otherwise a mesh spanning 3 to 5 would get
    // bounds reaching back to the origin.
    Vec3 mn(positions[0]), mx(positions[0]);
    for (const Vec3& p : positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    bounds = Bounds::fromMinMax(mn, mx);
}

// Must run once the vertices and indices are in place. The checks come first, so on failure the
// mesh is unchanged. Calling it again is allowed: usable normals and an id already given are kept.
bool Mesh::finish(std::string& error) {
    const size_t n = positions.size();
    if (indices.size() % 3 != 0) {
        error = "the index count is not a multiple of 3";
        return false;
    }
    for (std::uint32_t i : indices)
        if (i >= n) {
            error = "an index is out of range";
            return false;
        }
    // Normals are computed if their count is wrong or at least one is too short. The negated
    // comparison also catches NaN, for which every comparison is false.
    bool recompute = normals.size() != n;
    if (!recompute)
        for (const Vec3& v : normals)
            if (!(glm::dot(v, v) > 1e-12f)) {
                recompute = true;
                break;
            }
    if (recompute) {
        // Area-weighted face normals summed per vertex.
        std::vector<Vec3> acc(n, Vec3(0.f));
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            const Vec3 &a = positions[indices[t]], &b = positions[indices[t + 1]], &c = positions[indices[t + 2]];
            // The length of the cross product is twice the triangle's area, so large faces weigh
            // more in the sum at a shared vertex.
            Vec3 f = glm::cross(b - a, c - a);
            for (int k = 0; k < 3; ++k) acc[indices[t + k]] += f;
        }
        if (normals.size() != n) normals.assign(n, Vec3(0.f));
        // Only the unusable normals are replaced, so a model that mixes parts with and without
        // normals keeps the good ones. A vertex whose faces add up to nothing, or that belongs to
        // none, gets straight up.
        for (size_t i = 0; i < n; ++i)
            if (!(glm::dot(normals[i], normals[i]) > 1e-12f))
                normals[i] = glm::dot(acc[i], acc[i]) > 0.f ? glm::normalize(acc[i]) : Vec3(0.f, 1.f, 0.f);
    }
    if (uvs.size() != n) uvs.resize(n, Vec2(0.f));
    if (colors.size() != n) colors.resize(n, Color{});
    computeBounds();
    if (id == 0) id = Meshes::nextId();
    return true;
}

// ------------------------------------------------------------------------------ Meshes

std::uint64_t Meshes::nextId() { return cache().nextId.fetch_add(1); }

// Must agree with the branches in makePrimitive: a name listed here without a branch there would
// make get() cache and return a null mesh without an error.
const std::vector<std::string>& Meshes::primitiveNames() {
    static const std::vector<std::string> names{"cube", "sphere", "cylinder", "cone", "capsule", "plane", "quad"};
    return names;
}

bool Meshes::isPrimitive(const std::string& name) {
    const auto& names = primitiveNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::shared_ptr<Mesh> Meshes::makePrimitive(const std::string& name) {
    // Round shapes come with coarser versions for when they cover fewer pixels (segment counts
    // divisible by four and even ring counts keep every version exactly as big).
    auto withLods = [](std::shared_ptr<Mesh> full, std::shared_ptr<Mesh> a, std::shared_ptr<Mesh> b, std::shared_ptr<Mesh> c) {
        a->name = full->name + " (fine)";
        b->name = full->name + " (medium)";
        c->name = full->name + " (coarse)";
        // Ordered from fine to coarse with falling limits. The full mesh holds the coarser ones,
        // so they live as long as it does.
        full->lods = {{a, 160.f}, {b, 56.f}, {c, 20.f}};
        return full;
    };
    if (name == "cube") return makeCube();
    if (name == "sphere") return withLods(makeSphere(32, 20), makeSphere(24, 16), makeSphere(16, 10), makeSphere(8, 6));
    if (name == "cylinder") return withLods(makeCylinder(48), makeCylinder(24), makeCylinder(12), makeCylinder(8));
    if (name == "cone") return withLods(makeCone(48), makeCone(24), makeCone(12), makeCone(8));
    if (name == "capsule")
        return withLods(makeCapsule(32, 10), makeCapsule(24, 8), makeCapsule(16, 5), makeCapsule(8, 3));
    if (name == "plane") return makePlane();
    if (name == "quad") return makeQuad();
    return nullptr;
}

// Reads the file without consulting or filling the cache, and returns either a finished mesh or
// nullptr with an error that starts with the path.
std::shared_ptr<Mesh> Meshes::loadGltf(const std::string& path, std::string& error) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&skipImages, nullptr);
    std::string err, warn;
    bool ok = endsWith(path, ".glb") ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                                     : loader.LoadASCIIFromFile(&model, &err, &warn, path);
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        error = path + ": " + (err.empty() ? "cannot be read" : err);
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = path;
    std::vector<int> roots;
    // Takes the file's default scene, else its first one. If there is none, or the index is out of
    // range, the branch below collects the roots itself.
    int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : (model.scenes.empty() ? -1 : 0);
    if (sceneIndex >= 0 && sceneIndex < static_cast<int>(model.scenes.size())) {
        roots = model.scenes[sceneIndex].nodes;
    } else {
        // No scene: every node that is nobody's child.
        std::vector<bool> isChild(model.nodes.size(), false);
        for (const auto& node : model.nodes)
            for (int c : node.children)
                if (c >= 0 && c < static_cast<int>(isChild.size())) isChild[c] = true;
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (!isChild[i]) roots.push_back(static_cast<int>(i));
    }
    std::string why;
    for (int r : roots)
        if (!appendNode(model, r, glm::dmat4(1.0), *mesh, why, 0)) {
            error = path + ": " + why;
            return nullptr;
        }
    if (mesh->positions.empty()) {
        error = path + ": has no triangles";
        return nullptr;
    }
    if (!mesh->finish(why)) {
        error = path + ": " + why;
        return nullptr;
    }
    return mesh;
}

std::shared_ptr<const Mesh> Meshes::get(const std::string& name, std::string& error) {
    auto& c = cache();
    // Added meshes come first, so one registered as "cube" takes the place of the built-in shape.
    if (auto it = c.added.find(name); it != c.added.end()) return it->second;
    if (isPrimitive(name)) {
        auto it = c.primitives.find(name);
        if (it == c.primitives.end()) it = c.primitives.emplace(name, makePrimitive(name)).first;
        return it->second;
    }
    if (!endsWith(name, ".gltf") && !endsWith(name, ".glb")) {
        error = "there is no mesh '" + name + "' (a primitive: cube, sphere, cylinder, cone, capsule, plane, quad; or a .gltf / .glb file below assets/)";
        return nullptr;
    }
    // Refuses absolute paths and names with two dots in a row, so a name cannot climb out of the
    // asset folder with "..".
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) {
        error = "there is no mesh '" + name + "': model paths are relative to the asset folder";
        return nullptr;
    }
    // Files are cached by full path, so the same name below another asset folder is a separate
    // entry. Failures are not cached: the next call looks at the disk again.
    std::string path = assetRoot() + "/" + name;
    if (auto it = c.files.find(path); it != c.files.end()) return it->second;
    if (!std::filesystem::exists(path)) {
        error = "there is no mesh '" + name + "' (no file " + path + ")";
        return nullptr;
    }
    std::string why;
    auto mesh = loadGltf(path, why);
    if (!mesh) {
        error = "the mesh '" + name + "' cannot be read: " + why;
        return nullptr;
    }
    mesh->name = name;
    c.files[path] = mesh;
    return mesh;
}

std::shared_ptr<const Mesh> Meshes::get(const std::string& name) {
    std::string error;
    auto m = get(name, error);
    // insert() reports true only the first time a name goes in, so later failures of that name
    // stay silent until clear().
    if (!m && cache().reported.insert(name).second) Log::error(error);
    return m;
}

std::shared_ptr<const Mesh> Meshes::add(const std::string& name, Mesh mesh) {
    std::string err;
    mesh.name = name;
    // The mesh passed in may be a copy that still carries another mesh's id; zero makes finish()
    // draw a new one. An earlier mesh under this name is replaced in the map, while those who hold
    // it keep it.
    mesh.id = 0;
    mesh.finish(err);
    auto m = std::make_shared<const Mesh>(std::move(mesh));
    cache().added[name] = m;
    return m;
}

// Looks only at files read or adopted, so it is false for primitives and added meshes.
bool Meshes::loaded(const std::string& name) { return cache().files.count(assetRoot() + "/" + name) > 0; }

// Enters a mesh read elsewhere, for instance by loadGltf on a worker. If the file is cached
// already, that copy wins and the new one is ignored; otherwise `mesh` must not be null.
std::shared_ptr<const Mesh> Meshes::adoptFile(const std::string& name, std::shared_ptr<Mesh> mesh) {
    auto& c = cache();
    std::string path = assetRoot() + "/" + name;
    if (auto it = c.files.find(path); it != c.files.end()) return it->second;
    mesh->name = name;
    mesh->id = nextId();  // numbered in the order the game takes them, as a load here would
    c.files[path] = mesh;
    return mesh;
}

// Meshes still held elsewhere stay alive through their shared pointers. Forgetting the reported
// names lets missing meshes be logged again.
void Meshes::clear() {
    cache().files.clear();
    cache().added.clear();
    cache().reported.clear();
}

// An empty result means success, otherwise it is the error text. The mesh is fetched at once, and
// `out` is changed only on success, so a bad name leaves the previous reference in place. Null
// clears it.
std::string FieldCodec<MeshRef>::read(const Value& v, FieldContext&, MeshRef& out) {
    if (v.isNull()) {
        out = {};
        return {};
    }
    if (!v.isString()) return std::string("expected a mesh name, got ") + v.typeName();
    std::string error;
    auto mesh = Meshes::get(v.asString(), error);
    if (!mesh) return error;
    out.name = v.asString();
    out.mesh = std::move(mesh);
    return {};
}

} // namespace tov
