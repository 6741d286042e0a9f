// Meshes: the built-in primitives' sizes and faces, glTF files (both forms), mesh fields in scene
// files, and the world-space bounds of mesh renderers.

#include "TestSupport.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace tov {
namespace {

// The expected shape of one built-in mesh, keyed by the name given to Meshes::get. The closed flag
// tells checkShape what outside means: away from the origin for a solid, along faceSide for a
// sheet. Solids leave faceSide at zero because it is not read for them, so a new sheet must fill
// it in or each of its triangles counts as wrong.
struct PrimitiveCase {
    const char* name;
    Vec3 min, max;
    bool closed;     // a solid: every face points away from the centre
    Vec3 faceSide;   // an open sheet: every face points this way
};

// The solids are centred on the origin, which checkShape relies on when it takes a point's own
// position as its outward direction. Cylinder and capsule are two units tall and one wide. The
// plane is ten by ten, lying at y = 0 and facing up, while the quad stands upright and faces -z.
const PrimitiveCase kPrimitives[] = {
    {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, {}},
    {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, {}},
    {"cylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true, {}},
    {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, {}},
    {"capsule", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true, {}},
    {"plane", {-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}, false, {0.f, 1.f, 0.f}},
    {"quad", {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, false, {0.f, 0.f, -1.f}},
};

void checkShape(const Mesh& m, const PrimitiveCase& c) {
    ASSERT_GT(m.triangleCount(), 0u);
    // Checked before the loops below, because they read normals with an index that runs over the
    // positions.
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(m.bounds.min()[a], c.min[a], 1e-5f) << "axis " << a;
        EXPECT_NEAR(m.bounds.max()[a], c.max[a], 1e-5f) << "axis " << a;
    }
    int wrong = 0, badNormals = 0;
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        const Vec3 &a = m.positions[m.indices[t * 3]], &b = m.positions[m.indices[t * 3 + 1]], &d = m.positions[m.indices[t * 3 + 2]];
        // The order of the corners gives the side a face points to. Corners (0,0,0), (1,0,0),
        // (0,1,0) give (0,0,1), so the quad, which must face -z, needs the opposite order. A
        // triangle without area gives a zero vector and is counted as wrong too, since the test
        // below also takes in a dot product of 0.
        Vec3 face = glm::cross(b - a, d - a);
        // For a solid the triangle's middle, seen from the origin, stands for outwards. That holds
        // for convex shapes around the origin, like those in the table; a hollow or off-centre
        // shape would need another rule.
        Vec3 outward = c.closed ? (a + b + d) / 3.f : c.faceSide;
        if (glm::dot(face, outward) <= 0.f) ++wrong;
    }
    for (size_t i = 0; i < m.vertexCount(); ++i) {
        Vec3 outward = c.closed ? m.positions[i] : c.faceSide;
        // A normal must be of length one to within 0.0001 and lean towards the outside. One at a
        // right angle to the outward direction already counts as bad.
        if (std::abs(glm::length(m.normals[i]) - 1.f) > 1e-4f || glm::dot(m.normals[i], outward) <= 0.f) ++badNormals;
    }
    EXPECT_EQ(wrong, 0) << "triangles facing inwards";
    EXPECT_EQ(badNormals, 0) << "normals not unit or pointing inwards";
}

TEST(Meshes, PrimitivesHaveTheirSizesAndFaceOutwards) {
    for (const PrimitiveCase& c : kPrimitives) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Meshes::isPrimitive(c.name));
        auto m = Meshes::get(c.name);
        ASSERT_TRUE(m);
        // Both sides are handles, so this compares which mesh they point to and not the contents:
        // a second request must hand out the same object.
        EXPECT_EQ(m, Meshes::get(c.name)) << "cached";
        checkShape(*m, c);
        // The coarser stand-ins keep the shape's size and faces, with fewer triangles.
        size_t previous = m->triangleCount();
        float previousLimit = 1e9f;
        for (const MeshLod& lod : m->lods) {
            SCOPED_TRACE(lod.mesh->name);
            checkShape(*lod.mesh, c);
            EXPECT_LT(lod.mesh->triangleCount(), previous);
            EXPECT_LT(lod.belowPixels, previousLimit);
            previous = lod.mesh->triangleCount();
            previousLimit = lod.belowPixels;
        }
        if (!m->lods.empty()) {
            // A null result from lodFor means that the mesh itself is drawn. Otherwise it returns
            // the address of the entry's own mesh handle inside the list, which is why the next
            // line compares addresses.
            EXPECT_EQ(m->lodFor(1e6f), nullptr) << "large on screen: full detail";
            EXPECT_EQ(m->lodFor(1.f), &m->lods.back().mesh) << "a few pixels: the coarsest";
        }
    }
}

// The names miss in different ways: a word close to a primitive's, a model path with no file
// behind it, a path that steps up out of its folder, and an absolute path. Each must give null and
// an error that quotes the name exactly as it was asked for.
TEST(Meshes, UnknownMeshesAreErrorsThatNameThem) {
    const char* names[] = {"cubes", "models/missing.gltf", "models/../secret.glb", "/abs/path.gltf"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        std::string error;
        EXPECT_EQ(Meshes::get(n, error), nullptr);
        EXPECT_NE(error.find(n), std::string::npos) << error;
    }
}

// ----------------------------------------------------------------------------- glTF files

/// A little right-handed model: one triangle (counter-clockwise seen from +z, the glTF front)
/// under a node that moves it by `offset`, with a base colour.
struct GltfModel {
    // The edges (1,0,0) and (0,2,0) have the cross product (0,0,2), which agrees with the +z
    // normals below. The min and max in json() are written out by hand as 0,0,0 and 1,2,0, so a
    // change here has to be made there as well.
    float positions[9] = {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 2.f, 0.f};
    float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::uint16_t indices[3] = {0, 1, 2};
    float color[4] = {0.2f, 0.6f, 0.9f, 1.f};
    float offset[3] = {3.f, 0.f, 1.f};

    // Lays the arrays out one after the other: positions at byte 0, normals at 36, indices at 72.
    // The buffer views in json() repeat these offsets and lengths as literals. The bytes are
    // copied as they lie in memory, which suits glTF's little-endian data only on a little-endian
    // machine.
    std::string buffer() const {
        std::string b(reinterpret_cast<const char*>(positions), sizeof positions);
        b.append(reinterpret_cast<const char*>(normals), sizeof normals);
        b.append(reinterpret_cast<const char*>(indices), sizeof indices);
        // 36 + 36 + 6 makes 78 bytes, and two more make 80. writeGlb takes this length for its
        // binary chunk as it is, and chunks in that format must end on a multiple of four.
        b.append(2, '\0');  // pad to 4 bytes
        return b;
    }
    // Both file forms share this text and differ in the buffer entry alone: writeGltf passes one
    // with a data URI, writeGlb one without, which refers to the binary chunk.
    std::string json(const std::string& bufferEntry) const {
        // Prints six decimals. 0.2f becomes 0.200000 and reads back as the same float, which the
        // exact colour comparison in the test depends on; a value that needs more digits would
        // come back changed.
        auto num = [](float v) { return std::to_string(v); };
        return std::string(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],)") +
               R"("nodes": [{"mesh": 0, "translation": [)" + num(offset[0]) + "," + num(offset[1]) + "," + num(offset[2]) + "]}]," +
               R"("materials": [{"pbrMetallicRoughness": {"baseColorFactor": [)" + num(color[0]) + "," + num(color[1]) + "," +
               num(color[2]) + "," + num(color[3]) + "]}}]," +
               R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": 0}]}],)" +
               R"("buffers": [)" + bufferEntry + "]," +
               R"("bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},)" +
               R"({"buffer": 0, "byteOffset": 72, "byteLength": 6}],)" +
               R"("accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,2,0]},)" +
               R"({"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},)" +
               R"({"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}]})";
    }
};

// Turns each three bytes into four characters of six bits, so the text Man becomes TWFu. The
// model's 80 bytes make 26 whole groups and a rest of two bytes, together 108 characters.
std::string base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round to a huge number for an input
    // shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        // The casts keep bytes from 0x80 upwards positive. Where char is signed, such a byte (the
        // float 1.0 contains one) would widen with ones in front and overwrite the bits of its
        // neighbours.
        unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) | static_cast<unsigned char>(in[i + 2]);
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
    }
    // One or two bytes are left over, and the missing bits stay zero. Two bytes give three
    // characters and one equals sign, one byte gives two of each. The model's rest is its two zero
    // padding bytes, which come out as AAA=.
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += {t[v >> 18], t[(v >> 12) & 63], i + 1 < in.size() ? t[(v >> 6) & 63] : '=', '='};
    }
    return out;
}

// The byteLength is that of the decoded data, 80, and not of the longer base64 text.
void writeGltf(const test::TempDir& dir, const GltfModel& m) {
    std::string buf = m.buffer();
    dir.write("models/tri.gltf", m.json(R"({"byteLength": )" + std::to_string(buf.size()) +
                                         R"(, "uri": "data:application/octet-stream;base64,)" + base64(buf) + "\"}"));
}

void writeGlb(const test::TempDir& dir, const GltfModel& m) {
    std::string buf = m.buffer();
    // The text is filled up with spaces, which mean nothing in JSON, before its length is taken.
    // The chunk length and the total below must both include that filling.
    std::string json = m.json(R"({"byteLength": )" + std::to_string(buf.size()) + "}");
    while (json.size() % 4) json += ' ';
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The total counts the whole file: 12 bytes for these three words, then 8 bytes of length and
    // type in front of each of the two chunks. With the 80-byte buffer it is the length of the
    // JSON plus 108.
    std::string glb = u32(0x46546C67) + u32(2) + u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + buf.size()));
    glb += u32(static_cast<std::uint32_t>(json.size())) + u32(0x4E4F534A) + json;
    glb += u32(static_cast<std::uint32_t>(buf.size())) + u32(0x004E4942) + buf;
    dir.write("models/tri.glb", glb);
}

TEST(Meshes, GltfFilesLoadMirroredIntoTheGameSpaceWithTheirBaseColour) {
    GltfModel model;
    test::TempDir dir;
    writeGltf(dir, model);
    writeGlb(dir, model);
    // The engine gets the temporary folder as its asset folder, and the names below are relative
    // to it.
    Engine engine({dir.path()});
    engine.add<RenderWorld>();
    for (const char* file : {"models/tri.gltf", "models/tri.glb"}) {
        SCOPED_TRACE(file);
        std::string error;
        auto mesh = Meshes::get(file, error);
        ASSERT_TRUE(mesh) << error;
        ASSERT_EQ(mesh->vertexCount(), 3u);
        ASSERT_EQ(mesh->triangleCount(), 1u);
        for (int i = 0; i < 3; ++i) {
            // The node's move applies; x is mirrored (right-handed file, left-handed game).
            Vec3 fileSpace(model.positions[i * 3] + model.offset[0], model.positions[i * 3 + 1] + model.offset[1],
                           model.positions[i * 3 + 2] + model.offset[2]);
            EXPECT_EQ(mesh->positions[i], Vec3(-fileSpace.x, fileSpace.y, fileSpace.z));
            // The normals lie along z, so mirroring x leaves them as they are; an x that turned
            // into -0 still compares equal to 0.
            EXPECT_EQ(mesh->normals[i], Vec3(0.f, 0.f, 1.f));
            EXPECT_EQ(mesh->colors[i], (Color{model.color[0], model.color[1], model.color[2], model.color[3]}));
        }
        // The node moves the file's x range from 0..1 to 3..4, and the mirroring turns that into
        // -4..-3. Lowest and highest change places, so bounds taken before the mirroring would be
        // wrong.
        EXPECT_EQ(mesh->bounds.min(), Vec3(-4.f, 0.f, 1.f));
        EXPECT_EQ(mesh->bounds.max(), Vec3(-3.f, 2.f, 1.f));
        // Its front still faces the way its normal says, by the game's winding rule.
        const auto& p = mesh->positions;
        const auto& ix = mesh->indices;
        // Mirroring alone would turn the face over: the corners (-3,0,1), (-4,0,1), (-3,2,1) in
        // file order give (0,0,-2), against the normal. The result is positive only if the order
        // of the corners is reversed as well.
        EXPECT_GT(glm::dot(glm::cross(p[ix[1]] - p[ix[0]], p[ix[2]] - p[ix[0]]), mesh->normals[0]), 0.f);
    }
    // Meshes are kept by name, and another test writes its own models/tri.gltf into a different
    // folder, so nothing loaded here may stay behind.
    Meshes::clear();
}

// One file is no JSON at all; the other is well-formed glTF whose scene has no nodes, so there is
// nothing to draw. Both have to count as failures with the path in the message.
TEST(Meshes, BrokenGltfFilesAreReportedWithTheirName) {
    test::TempDir dir;
    dir.write("models/bad.gltf", "{ this is not json");
    dir.write("models/empty.gltf", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": []}], "scene": 0})");
    Engine engine({dir.path()});
    engine.add<RenderWorld>();
    for (const char* file : {"models/bad.gltf", "models/empty.gltf"}) {
        SCOPED_TRACE(file);
        std::string error;
        EXPECT_EQ(Meshes::get(file, error), nullptr);
        EXPECT_NE(error.find(file), std::string::npos) << error;
    }
    Meshes::clear();
}

TEST(Meshes, SceneFilesNameMeshesAndRefuseUnknownOnes) {
    GltfModel model;
    test::TempDir dir;
    writeGltf(dir, model);
    dir.write("scenes/Good.json", R"({"objects": [
        {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "cube", "color": "#ff8000", "smooth": false}]},
        {"name": "Model", "components": [{"type": "MeshRenderer", "mesh": "models/tri.gltf", "castShadows": false}]}]})");
    dir.write("scenes/Bad.json", R"({"objects": [
        {"name": "Thing", "components": [{"type": "MeshRenderer", "mesh": "teapot"}]}]})");
    Engine engine({dir.path()});
    engine.add<RenderWorld>();
    ASSERT_TRUE(engine.loadSceneNow("Good"));
    auto* box = engine.find("Box")->getComponent<MeshRenderer>();
    ASSERT_TRUE(box && box->mesh);
    // The scene must share the mesh that Meshes::get hands out rather than build a second one.
    EXPECT_EQ(box->mesh.mesh, Meshes::get("cube"));
    // The hex digits 80 are 128, hence 128/255. A colour written without alpha comes out opaque.
    EXPECT_EQ(box->color, (Color{1.f, 128.f / 255.f, 0.f, 1.f}));
    EXPECT_FALSE(box->smooth);
    auto* model3d = engine.find("Model")->getComponent<MeshRenderer>();
    ASSERT_TRUE(model3d && model3d->mesh);
    EXPECT_EQ(model3d->mesh.mesh->triangleCount(), 1u);
    EXPECT_FALSE(model3d->castShadows);

    // Set up before the bad load, because the reason for the refusal is expected in the log; the
    // return value says only that it failed.
    LogCapture log;
    EXPECT_FALSE(engine.loadSceneNow("Bad"));
    EXPECT_TRUE(log.contains("teapot")) << testing::PrintToString(log.texts());
    // A refused load must leave the old objects alone, so a scene has to be found good before the
    // current one is given up.
    EXPECT_TRUE(engine.find("Box")) << "the current scene stays";
    Meshes::clear();
}

// ----------------------------------------------------------------------------- bounds

/// The world box of a mesh's box by brute force: all eight corners through the matrix.
Bounds cornerBounds(const Mat4& m, const Bounds& local) {
    // Starts inside out, so that the first corner sets both ends.
    Vec3 mn(1e30f), mx(-1e30f);
    for (int i = 0; i < 8; ++i) {
        // The three lowest bits of i choose the sides: i = 5, binary 101, takes +x, -y, +z.
        // Counting from 0 to 7 visits each corner once.
        Vec3 corner = local.center + local.extents * Vec3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
        Vec3 w = Vec3(m * Vec4(corner, 1.f));
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
    }
    return Bounds::fromMinMax(mn, mx);
}

TEST(MeshRendererBounds, FollowRotationScaleAndParents) {
    struct Case {
        const char* mesh;
        Vec3 position, euler, scale;
        Vec3 parentPosition, parentEuler, parentScale;
    };
    // In the second case the cube has half sizes 1, 0.5, 0.5 after scaling. Turned 45 degrees
    // about y it reaches 0.7071 * 1 + 0.7071 * 0.5 = 1.0607 along both x and z, so around x = 1
    // the box runs from -0.0607 to 2.0607.
    const Case cases[] = {
        {"cube", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"cube", {1, 2, 3}, {0, 45, 0}, {2, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"cylinder", {0, 1, 0}, {0, 0, 90}, {1, 1, 1}, {5, 0, 0}, {0, 30, 0}, {2, 2, 2}},
        {"sphere", {-1, 0, 2}, {10, 20, 30}, {0.5f, 3, 1}, {0, -2, 0}, {0, 0, 0}, {1, 0.5f, 1}},
        {"plane", {0, 0, 0}, {90, 0, 0}, {0.2f, 1, 0.2f}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    };
    Engine engine;
    engine.add<RenderWorld>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        GameObject* parent = engine.createObject("Parent");
        parent->transform().setPosition(c.parentPosition);
        parent->transform().setLocalEulerAngles(c.parentEuler);
        parent->transform().setLocalScale(c.parentScale);
        GameObject* o = engine.createObject("Thing", &parent->transform());
        o->transform().setLocalPosition(c.position);
        o->transform().setLocalEulerAngles(c.euler);
        o->transform().setLocalScale(c.scale);
        auto* r = o->addComponent<MeshRenderer>();
        ASSERT_TRUE(r->setMesh(c.mesh));
        // Worked out once, while the parent is still active, so that both rounds below are held
        // against the same box.
        Bounds expected = cornerBounds(o->transform().localToWorldMatrix(), Meshes::get(c.mesh)->bounds);
        for (bool active : {true, false}) {
            parent->setActive(active);  // a hidden level still has its size
            Bounds b = r->bounds();
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(b.min()[a], expected.min()[a], 1e-4f) << "axis " << a;
                EXPECT_NEAR(b.max()[a], expected.max()[a], 1e-4f) << "axis " << a;
            }
        }
        // The local box is the mesh's own and must not pick up the object's turn or scale.
        EXPECT_EQ(r->localBounds().extents, Meshes::get(c.mesh)->bounds.extents);
    }
}

// A cube at x = -3 and a sphere of scale 2 at (4,2,1) hang below Level, the sphere under a hidden
// object. The cube reaches down to (-3.5,-0.5,-0.5) and the sphere, with radius 1, up to (5,3,2),
// which are the ends of the combined box. Elsewhere has no tie to Level and must stay out.
TEST(MeshRendererBounds, RenderersBelowAnObjectAndTheirCombinedBox) {
    Engine engine;
    engine.add<RenderWorld>();
    GameObject* level = engine.createObject("Level");
    GameObject* a = engine.createObject("A", &level->transform());
    a->transform().setPosition({-3, 0, 0});
    a->addComponent<MeshRenderer>()->setMesh("cube");
    GameObject* hidden = engine.createObject("Hidden", &level->transform());
    hidden->setActive(false);
    GameObject* b = engine.createObject("B", &hidden->transform());
    b->transform().setPosition({4, 2, 1});
    b->transform().setLocalScale({2, 2, 2});
    b->addComponent<MeshRenderer>()->setMesh("sphere");
    engine.createObject("Elsewhere")->addComponent<MeshRenderer>()->setMesh("cube");

    auto all = renderersBelow(*level);
    ASSERT_EQ(all.size(), 2u);
    // Passing false leaves out what sits under an inactive object, here the sphere; by default it
    // is included.
    EXPECT_EQ(renderersBelow(*level, false).size(), 1u);
    Bounds box = combinedBounds(all);
    EXPECT_EQ(box.min(), Vec3(-3.5f, -0.5f, -0.5f));
    EXPECT_EQ(box.max(), Vec3(5.f, 3.f, 2.f));
    // With nothing to join, the box keeps its inside-out start with extents of minus infinity.
    // Callers have to notice that before they use it as a size.
    Bounds none = combinedBounds({});
    EXPECT_TRUE(std::isinf(none.extents.x) && none.extents.x < 0.f) << "an empty union has no size";
}

} // namespace
} // namespace tov
