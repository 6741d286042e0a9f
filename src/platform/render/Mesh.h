#pragma once
// Triangle meshes in memory and the mesh resources of the game: the built-in primitives by name
// and glTF 2.0 models by path below assets/ ("models/tree.gltf", "models/car.glb").
//
// Built-in primitives (object space, +y up, +z forward):
//   cube      1 x 1 x 1, centred
//   sphere    diameter 1, centred
//   cylinder  diameter 1, height 2 (y from -1 to 1)
//   cone      base diameter 1 at y = -0.5, tip at y = +0.5
//   capsule   diameter 1, height 2 (y from -1 to 1, round ends)
//   plane     10 x 10 in x / z at y = 0, facing +y
//   quad      1 x 1 in x / y at z = 0, facing -z (towards a camera that looks along +z)
//
// The round ones have coarser versions (Mesh::lods) that the renderer draws when they are small.
//
// Triangles are wound so that cross(b - a, c - a) points out of the surface; seen from the front
// that is clockwise on the screen (the world is left-handed).

#include "platform/Math.h"
#include "platform/Registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tov {

struct Mesh;

/// A coarser stand-in for a mesh, used when the mesh covers fewer than `belowPixels` pixels
/// across on the screen (or texels of the shadow map).
struct MeshLod {
    std::shared_ptr<const Mesh> mesh;
    float belowPixels = 0.f;
};

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;     // one per position
    std::vector<Vec2> uvs;         // one per position (0..1, v up)
    std::vector<Color> colors;     // one per position: the material's base colour (white for primitives)
    std::vector<std::uint32_t> indices;  // three per triangle
    Bounds bounds;                 // local box around every position
    std::uint64_t id = 0;          // unique per mesh, for renderer caches
    std::vector<MeshLod> lods;     // coarser versions, each for smaller sizes than the one before

    /// The version to draw at `pixels` across: this mesh or one of its coarser versions.
    const std::shared_ptr<const Mesh>* lodFor(float pixels) const {
        const std::shared_ptr<const Mesh>* pick = nullptr;
        for (const MeshLod& l : lods)
            if (pixels < l.belowPixels) pick = &l.mesh;
        return pick;
    }

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    /// Recomputes `bounds` from the positions (a zero box at the origin when there are none).
    void computeBounds();
    /// Fills missing normals, uvs and colours with defaults and checks that every index is in
    /// range. False with `error` when the mesh is unusable.
    bool finish(std::string& error);
};

class Meshes {
public:
    /// The mesh of that name: a built-in primitive, or a .gltf / .glb file below the asset folder
    /// (loaded once). nullptr with `error` set when there is no such mesh or it cannot be read.
    static std::shared_ptr<const Mesh> get(const std::string& name, std::string& error);
    /// Same, logging the error once per name.
    static std::shared_ptr<const Mesh> get(const std::string& name);
    /// Whether `name` is one of the built-in primitives.
    static bool isPrimitive(const std::string& name);
    /// The names of the built-in primitives.
    static const std::vector<std::string>& primitiveNames();
    /// Builds a primitive afresh (no caching); nullptr for an unknown name.
    static std::shared_ptr<Mesh> makePrimitive(const std::string& name);
    /// Reads a glTF 2.0 file (.gltf or .glb) into one mesh: every primitive of every node of the
    /// default scene with the node transforms applied, the base colour of each material in the
    /// vertex colours. The file's right-handed coordinates are mirrored in x into the game's.
    static std::shared_ptr<Mesh> loadGltf(const std::string& path, std::string& error);
    /// Whether the glTF file of the mesh `name` has been read already.
    static bool loaded(const std::string& name);
    /// Enters a glTF file read elsewhere (read ahead) as the mesh `name` (its path below the asset
    /// folder), unless that file is cached already; answers the cached mesh.
    static std::shared_ptr<const Mesh> adoptFile(const std::string& name, std::shared_ptr<Mesh> mesh);
    /// Registers a mesh made at run time under a name.
    static std::shared_ptr<const Mesh> add(const std::string& name, Mesh mesh);
    /// Forgets every loaded file (a new asset folder in tests); the primitives stay.
    static void clear();
    static std::uint64_t nextId();
};

/// A mesh field in scene files: "cube", "sphere", ... or "models/tree.gltf".
struct MeshRef {
    std::string name;
    std::shared_ptr<const Mesh> mesh;
    explicit operator bool() const { return static_cast<bool>(mesh); }
};
template <> struct FieldCodec<MeshRef> {
    static constexpr const char* typeName = "mesh (primitive name or models/<file>.gltf)";
    static std::string read(const Value& v, FieldContext&, MeshRef& out);
    static Value write(const MeshRef& r) { return r.name.empty() ? Value() : Value::string(r.name); }
};

} // namespace tov
