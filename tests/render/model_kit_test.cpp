// The model kit (tools/make_models.py): every model in its index loads through the mesh loader
// within its triangle budget, stands on the ground with its faces pointing out, and the people's
// pieces have their origins at their joints so that a template swings them there.

#include "BuildPaths.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace tov {
namespace {

using Json = nlohmann::json;
// The paths in kit.json and rig.json are relative to this folder. The helpers below put it in
// front, and the template test hands it to its Engine.
const std::string kAssets = TOVALINN_ASSET_DIR;

// With false as the last argument the parser returns a discarded value for bad text and throws
// nothing. A missing file is recorded as a failure but does not stop the test, so callers check
// is_object() or a count before they trust the content.
Json readJson(const std::string& relative) {
    std::ifstream in(kAssets + "/" + relative);
    EXPECT_TRUE(in) << relative;
    return Json::parse(in, nullptr, false);
}

// Reads by full path through loadGltf, so the tests that use it need no Engine. A file that fails
// is recorded with its error and null is returned; callers must check before they use the mesh.
std::shared_ptr<Mesh> load(const std::string& file) {
    std::string error;
    auto mesh = Meshes::loadGltf(kAssets + "/" + file, error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

/// Triangles whose winding disagrees with their vertex normals: faces turned inside out.
int facesTurnedIn(const Mesh& m) {
    int wrong = 0;
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        const auto i = &m.indices[t * 3];
        // The face is compared with its own vertex normals and not with the direction from the
        // centre, so this also works for hollow, branching or off-centre models. A triangle
        // without area gives 0 and counts as turned in.
        Vec3 face = glm::cross(m.positions[i[1]] - m.positions[i[0]], m.positions[i[2]] - m.positions[i[0]]);
        for (int k = 0; k < 3; ++k)
            if (glm::dot(face, m.normals[i[k]]) <= 0.f) {
                ++wrong;
                // A triangle counts once, however many of its three normals disagree.
                break;
            }
    }
    return wrong;
}

// Colours are rounded to 8-bit steps first, 0.5 becoming 128, so that tiny float differences do
// not pass for new colours. Alpha is ignored, and a mesh without vertex colours gives 0.
size_t distinctColours(const Mesh& m) {
    std::set<std::tuple<int, int, int>> seen;
    for (const Color& c : m.colors) seen.insert({int(c.r * 255.f + 0.5f), int(c.g * 255.f + 0.5f), int(c.b * 255.f + 0.5f)});
    return seen.size();
}

TEST(ModelKit, EveryModelLoadsWithinItsBudgetStandingOnTheGround) {
    Json kit = readJson("models/kit.json");
    ASSERT_TRUE(kit.is_object());
    // Keeps an empty or cut-down index from passing with nothing tested. A missing models entry
    // reads as null with size 0 and fails here as well.
    ASSERT_GE(kit["models"].size(), 80u);
    for (const Json& e : kit["models"]) {
        const std::string file = e["file"];
        SCOPED_TRACE(file);
        auto m = load(file);
        ASSERT_TRUE(m);
        // The index must state the exact count, so a model that is made again needs its index
        // entry renewed even when it stays within the budget.
        EXPECT_EQ(m->triangleCount(), e["triangles"].get<size_t>());
        EXPECT_LE(m->triangleCount(), e["budget"].get<size_t>());
        EXPECT_GE(m->triangleCount(), 12u);
        EXPECT_EQ(facesTurnedIn(*m), 0);
        EXPECT_GE(distinctColours(*m), 2u) << "vertex colours";
        const Vec3 lo = m->bounds.min(), hi = m->bounds.max(), size = hi - lo;
        for (int a = 0; a < 3; ++a) {
            // The index is compared with the loaded mesh, in the game's space after the loader has
            // mirrored x. Its x limits therefore have to be the mirrored ones.
            EXPECT_NEAR(lo[a], e["min"][a].get<float>(), 2e-3f) << "axis " << a;
            EXPECT_NEAR(hi[a], e["max"][a].get<float>(), 2e-3f) << "axis " << a;
        }
        // The lowest point may lie a little under the ground or up to a quarter unit above it.
        EXPECT_GT(lo.y, -0.06f) << "sinks into the ground";
        EXPECT_LT(lo.y, 0.25f) << "floats above the ground";
        EXPECT_GT(size.y, 0.2f);
        EXPECT_LT(glm::max(size.x, glm::max(size.y, size.z)), 20.f);
        // centred on the y axis: the origin lies inside the footprint
        EXPECT_LT(lo.x, 0.f);
        EXPECT_GT(hi.x, 0.f);
        EXPECT_LT(lo.z, 0.f);
        EXPECT_GT(hi.z, 0.f);
    }
}

// Works in both directions: each .glb on disk must be listed, and the equal counts then rule out a
// listed file that does not exist. The set keeps a file that is named twice from counting twice.
TEST(ModelKit, EveryFileUnderModelsIsInTheIndex) {
    Json kit = readJson("models/kit.json");
    std::set<std::string> listed;
    for (const Json& e : kit["models"]) listed.insert(e["file"].get<std::string>());
    for (const Json& e : kit["pieces"]) listed.insert(e["file"].get<std::string>());
    size_t files = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(kAssets + "/models")) {
        if (entry.path().extension() != ".glb") continue;
        ++files;
        // Made relative to the asset folder and written with forward slashes on any platform,
        // because that is the form the index uses.
        std::string rel = std::filesystem::relative(entry.path(), kAssets).generic_string();
        EXPECT_TRUE(listed.count(rel)) << rel << " is not in models/kit.json";
    }
    EXPECT_EQ(files, listed.size());
}

// Pieces are not checked for standing on the ground, since their origins lie at joints. The budget
// applies to a whole person, and its check compares two numbers from the index without loading a
// mesh.
TEST(ModelKit, PiecesOfPeopleLoadAndEachPersonKeepsItsBudget) {
    Json kit = readJson("models/kit.json");
    for (const Json& e : kit["pieces"]) {
        SCOPED_TRACE(e["file"].get<std::string>());
        auto m = load(e["file"]);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->triangleCount(), e["triangles"].get<size_t>());
        EXPECT_EQ(facesTurnedIn(*m), 0);
    }
    for (const Json& p : kit["people"]) EXPECT_LE(p["triangles"].get<int>(), p["budget"].get<int>()) << p["name"];
}

// Expects an array of at least three numbers.
Vec3 vec3(const Json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// Two spaces meet here: joints are given in the person's space, while a piece's bounds are
// measured from its own joint. Adding the joint's height to a bound gives the height above the
// ground.
TEST(ModelKit, LimbsHaveTheirOriginsAtTheirJoints) {
    Json rig = readJson("models/people/rig.json");
    ASSERT_TRUE(rig.is_object());
    ASSERT_EQ(rig["bodies"].size(), 3u);
    for (const Json& person : rig["people"]) {
        const std::string name = person["name"];
        SCOPED_TRACE(name);
        // Joints belong to a body and not to a person, so people with the same body share them.
        const Json& joints = rig["bodies"][person["body"].get<std::string>()]["joints"];
        auto torso = load(person["parts"]["Torso"]), head = load(person["parts"]["Head"]);
        auto arm = load(person["parts"]["Arm L"]), leg = load(person["parts"]["Leg L"]);
        ASSERT_TRUE(torso && head && arm && leg);
        const Vec3 hip = vec3(joints["Leg L"]), shoulder = vec3(joints["Arm L"]), neck = vec3(joints["Head"]),
                   waist = vec3(joints["Torso"]);
        // a leg hangs from its hip joint down to the ground, centred under it
        EXPECT_NEAR(leg->bounds.max().y, 0.02f, 0.03f);
        // For a hip at height 0.9 the leg has to reach down to -0.9, give or take 0.01.
        EXPECT_NEAR(hip.y + leg->bounds.min().y, 0.f, 0.01f);
        EXPECT_NEAR(leg->bounds.center.x, 0.f, 0.01f);
        // an arm hangs from a ball at its shoulder joint
        EXPECT_GT(arm->bounds.max().y, 0.f);
        EXPECT_LT(arm->bounds.max().y, 0.1f);
        EXPECT_LT(arm->bounds.min().y, -0.3f);
        EXPECT_NEAR(arm->bounds.center.x, 0.f, 0.01f);
        EXPECT_NEAR(arm->bounds.center.z, 0.f, 0.01f);
        // the torso goes from the hips to the neck, the shoulders sit at its top corners
        EXPECT_NEAR(waist.y, hip.y, 1e-4f);
        EXPECT_NEAR(torso->bounds.min().y, 0.f, 0.01f);
        EXPECT_NEAR(waist.y + torso->bounds.max().y, neck.y, 0.07f);
        EXPECT_LT(shoulder.y, neck.y);
        EXPECT_GT(shoulder.y, neck.y - 0.15f);
        // The shoulder sits at the torso's side plus nine tenths of half the arm's width, so the
        // arm sinks slightly into the torso. With a torso reaching to 0.2 and an arm to 0.05 that
        // is 0.245.
        EXPECT_NEAR(-shoulder.x, torso->bounds.max().x + arm->bounds.max().x * 0.9f, 0.04f);
        EXPECT_LT(shoulder.x, 0.f) << "the left arm is on the left (-x)";
        // The pieces checked above are the left ones; for the right arm it is the joint's mirrored
        // position that counts.
        EXPECT_NEAR(vec3(joints["Arm R"]).x, -shoulder.x, 1e-4f);
        // the head sits on the neck
        EXPECT_NEAR(head->bounds.min().y, 0.f, 0.07f);
    }
}

TEST(ModelKit, PersonTemplatesPutThePiecesAtTheJoints) {
    Json rig = readJson("models/people/rig.json");
    Engine engine({kAssets});
    for (const Json& person : rig["people"]) {
        SCOPED_TRACE(person["name"].get<std::string>());
        GameObject* root = engine.instantiateTemplate(person["template"].get<std::string>(), nullptr);
        ASSERT_NE(root, nullptr);
        const Json& joints = rig["bodies"][person["body"].get<std::string>()]["joints"];
        // The joint names double as the names of the template's children and as the keys of the
        // person's parts, so all three have to agree. The joint is compared with the child's local
        // position, the point a limb turns about.
        for (auto it = joints.begin(); it != joints.end(); ++it) {
            Transform* t = root->transform().find(it.key());
            ASSERT_NE(t, nullptr) << it.key();
            EXPECT_LT(glm::length(t->localPosition() - vec3(it.value())), 1e-4f) << it.key();
            auto* r = t->gameObject().getComponent<MeshRenderer>();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->mesh.name, person["parts"][it.key()].get<std::string>());
        }
        Transform* hat = root->transform().find("Head/Hat");
        // The hat hangs below the head, so it follows when the head turns. It must be there
        // exactly when the rig names one; the hat entry has to exist for each person, as null for
        // a bare head.
        EXPECT_EQ(hat != nullptr, !person["hat"].is_null());
    }
}

} // namespace
} // namespace tov
