// What every level holds once it is loaded: enough targets, none like another, decoys around
// them, people and vehicles on paths, ambient behaviours and eggs; and every target can be
// picked: its collider sits on its own top object, the round moves it to the target layer, and
// it is not buried in a building or another piece of scenery.

#include "HuntFixture.h"

#include "animation/AutomaticDoor.h"
#include "animation/BlinkLights.h"
#include "animation/MoveAlongPath.h"
#include "animation/SheriffAnimatorScript.h"
#include "animation/Spin.h"
#include "animation/SwingAroundTop.h"
#include "platform/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace tov {
namespace {

struct LevelCase {
    const char* scene;
    bool redesigned;  // has its own hand-made layout with the full set of contents
};

// Every catalogue level; the ones still on the shared themed board only get the pick checks.
const LevelCase kLevels[] = {
    {"House", true},
    {"Eat Pray Hunt", true},
    {"Plimsa_1", true},
    {"Big Map", true},
    {"North_Pole", true},
    {"com.quillfen.tovalinn.westernsmall", true},
    {"PirateBay", true},
    {"com.quillfen.tovalinn.tortuga", true},
    {"com.quillfen.tovalinn.rubyvillage", true},
    {"com.quillfen.tovalinn.samurailevel", true},
    {"com.quillfen.tovalinn.westerncity", true},
    {"CloudsNeighborhood", true},
    {"Christmas free", true},
    {"Christmas", true},
    {"Graveyard Party", true},
    {"Trick or Treats", true},
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.scene; }

/// The meshes and colours an object shows, itself and everything below it.
std::string lookOf(GameObject& go) {
    std::vector<std::string> parts;
    for (MeshRenderer* r : go.getComponentsInChildren<MeshRenderer>(true)) {
        std::ostringstream s;
        s << r->mesh.name << " " << r->color.r << "," << r->color.g << "," << r->color.b;
        parts.push_back(s.str());
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (auto& p : parts) out += p + ";";
    return out;
}

bool isBelow(GameObject& go, GameObject& ancestor) {
    for (Transform* t = &go.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

bool inside(const Vec3& p, const Bounds& b) {
    Vec3 mn = b.min(), mx = b.max();
    for (int a = 0; a < 3; ++a)
        if (!(p[a] > mn[a] + 0.05f && p[a] < mx[a] - 0.05f)) return false;
    return true;
}

class LevelContent : public test::HuntFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelContent, HoldsAFairHunt) {
    const LevelCase& lc = GetParam();
    startLevel(lc.scene);
    GameObject* root = GameObject::findWithTag("LevelRoot");
    ASSERT_TRUE(root);
    GameObject* moving = GameObject::findWithTag("MovingObjects");
    ASSERT_TRUE(moving);
    std::vector<GameObject*> targets;
    for (auto& t : lm().targetList) {
        ASSERT_TRUE(t.get()) << "a target of the list is not in the scene";
        targets.push_back(t.get());
    }
    ASSERT_FALSE(targets.empty());

    // Scenery that can stand in the way of a pick: every solid collider that is no target, no
    // part of a target, no egg and nothing that moves.
    std::vector<Collider*> scenery;
    for (Collider* c : root->getComponentsInChildren<Collider>(true)) {
        GameObject& go = c->gameObject();
        if (c->isTrigger || go.layer == Layers::kIgnoreRaycast || isBelow(go, *moving)) continue;
        if (go.tag == "EasterEgg") continue;
        bool ofTarget = false;
        for (GameObject* t : targets) ofTarget = ofTarget || isBelow(go, *t);
        if (!ofTarget) scenery.push_back(c);
    }

    for (GameObject* t : targets) {
        SCOPED_TRACE(t->name);
        Collider* own = t->getComponent<Collider>();
        ASSERT_TRUE(own) << "a target is found only through a collider on its own object";
        EXPECT_FALSE(own->isTrigger);
        for (Collider* c : t->getComponentsInChildren<Collider>(true))
            EXPECT_EQ(c, own) << "a collider below the target would catch its picks: " << c->gameObject().name;
        lm().removeCurrentTarget();
        lm().currentTarget = t;
        lm().setupCurrentTarget();
        EXPECT_EQ(own->gameObject().layer, Layers::kTarget);
        lm().removeCurrentTarget();
        const Vec3 centre = own->bounds().center;
        for (Collider* s : scenery)
            EXPECT_FALSE(inside(centre, s->bounds())) << "sits inside " << s->gameObject().name;
    }

    if (!lc.redesigned) return;
    EXPECT_GE(targets.size(), 20u);
    std::map<std::string, std::string> looks;
    for (GameObject* t : targets) {
        auto [it, fresh] = looks.emplace(lookOf(*t), t->name);
        EXPECT_TRUE(fresh) << t->name << " looks like " << it->second;
    }
    GameObject* props = nullptr;
    for (Transform* c : root->transform().children())
        if (c->gameObject().name == "Props") props = &c->gameObject();
    ASSERT_TRUE(props);
    EXPECT_GE(props->transform().children().size(), 3 * targets.size()) << "at least three decoys per target";
    for (Transform* c : props->transform().children()) {
        auto it = looks.find(lookOf(c->gameObject()));
        EXPECT_TRUE(it == looks.end()) << "the decoy " << c->gameObject().name << " looks like the target " << it->second;
    }
    EXPECT_GE(moving->getComponentsInChildren<MoveAlongPath>(true).size(), 6u);
    size_t ambient = moving->getComponentsInChildren<AutomaticDoor>(true).size() +
                     moving->getComponentsInChildren<BlinkLights>(true).size() +
                     moving->getComponentsInChildren<SwingAroundTop>(true).size() +
                     moving->getComponentsInChildren<Spin>(true).size() +
                     moving->getComponentsInChildren<SheriffAnimatorScript>(true).size();
    EXPECT_GE(ambient, 3u);
    size_t eggs = GameObject::findGameObjectsWithTag("EasterEgg").size();
    EXPECT_GE(eggs, 1u);
    EXPECT_LE(eggs, 3u);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelContent, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             std::string n;
                             for (const char* p = info.param.scene; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

} // namespace
} // namespace tov
