// The moving scene stands still until the first target: every path follower and animation
// controller below the "MovingObjects" object, at any depth, from the level's start through the
// countdown, and moves from the first target on.

#include "HuntFixture.h"

#include "animation/MoveAlongPath.h"
#include "animation/Waypoint.h"
#include "placement/LevelSettings.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

#include <string>
#include <vector>

namespace tov {
namespace {

class MovingObjectsFreeze : public test::HuntFixture {
protected:
    struct Mover {
        std::string path;
        Vec3 position{0.f};
        float animationTime = 0.f;
    };
    /// Where every mover is now, and how far its walk animation has run.
    static std::vector<Mover> snapshot(const std::vector<std::string>& paths) {
        std::vector<Mover> out;
        for (const auto& p : paths) {
            GameObject* go = GameObject::find(p);
            EXPECT_NE(go, nullptr) << p;
            if (!go) continue;
            Animator* a = go->getComponent<Animator>();
            out.push_back({p, go->transform().position(), a ? a->normalizedTime() : 0.f});
        }
        return out;
    }
    /// Runs the countdown into the first target, checking every frame in which the level shows
    /// that no mover has moved from where it stood when the level first showed.
    void expectStillThroughTheCountdown(const std::string& rootName, const std::vector<std::string>& movers) {
        std::vector<Mover> first;
        std::vector<float> drift(movers.size(), 0.f), animated(movers.size(), 0.f);
        int shownFrames = 0;
        for (int i = 0; i < 60 * 10 && !(LevelManager::singleton && LevelManager::singleton->currentTarget); ++i) {
            engine->step(kDt);
            if (!GameObject::find(rootName)) continue;  // hidden until the countdown shows it
            if (first.empty()) first = snapshot(movers);
            // The first target is shown in this frame: from here on the scene may move.
            if (LevelManager::singleton && LevelManager::singleton->currentTarget) break;
            ++shownFrames;
            auto now = snapshot(movers);
            ASSERT_EQ(now.size(), movers.size());
            for (size_t m = 0; m < now.size(); ++m) {
                drift[m] = std::max(drift[m], glm::distance(now[m].position, first[m].position));
                animated[m] = std::max(animated[m], std::abs(now[m].animationTime - first[m].animationTime));
            }
        }
        for (size_t m = 0; m < movers.size(); ++m) {
            SCOPED_TRACE(movers[m]);
            EXPECT_EQ(drift[m], 0.f) << "moved during the countdown";
            EXPECT_EQ(animated[m], 0.f) << "animated during the countdown";
        }
        ASSERT_TRUE(LevelManager::singleton && LevelManager::singleton->currentTarget) << "no target after 10 s";
        EXPECT_GT(shownFrames, 30) << "the countdown shows the level for more than half a second";
        run(3.f);  // a walker may begin its path with a wait of up to 2 s at its first waypoint
        auto later = snapshot(movers);
        for (size_t m = 0; m < later.size(); ++m) {
            SCOPED_TRACE(later[m].path);
            EXPECT_GT(glm::distance(later[m].position, first[m].position), 0.1f) << "it moves after the first target";
        }
    }
};

TEST_F(MovingObjectsFreeze, HouseWalkersCartAndDuckStandStillUntilTheFirstTarget) {
    ASSERT_TRUE(engine->loadSceneNow("House"));
    expectStillThroughTheCountdown("House Garden", {"House Garden/MovingObjects/Gardener", "House Garden/MovingObjects/Kid",
                                                    "House Garden/MovingObjects/Neighbour",
                                                    "House Garden/MovingObjects/Garden Cart",
                                                    "House Garden/MovingObjects/Pond Float"});
    // The walk animation runs again too.
    Animator* walk = GameObject::find("House Garden/MovingObjects/Gardener")->getComponent<Animator>();
    EXPECT_TRUE(walk->enabled());
    EXPECT_GT(walk->normalizedTime(), 1.f);
}

TEST_F(MovingObjectsFreeze, MoversAtAnyDepthBelowTheRootAndOnlyTheOnesTheFreezeStopped) {
    // A small level built in code with the real templates: a walker right below "MovingObjects",
    // one two levels deeper, and a follower the level itself keeps switched off.
    GameObject* root = GameObject::create("Tiny Level");
    root->tag = "LevelRoot";
    GameObject* floor = GameObject::create("Floor", &root->transform());
    floor->addComponent<MeshRenderer>()->setMesh("plane");
    GameObject* target = GameObject::create("Target Box", &root->transform());
    target->addComponent<MeshRenderer>()->setMesh("cube");
    target->addComponent<BoxCollider>();
    GameObject* moving = GameObject::create("MovingObjects", &root->transform());
    moving->tag = "MovingObjects";
    auto follower = [&](const std::string& name, Transform* parent, Vec3 from, Vec3 to) {
        GameObject* path = GameObject::create(name + " Path", parent);
        for (Vec3 p : {from, to}) {
            GameObject* w = GameObject::create(name + " Waypoint", &path->transform());
            w->transform().setPosition(p);
            w->addComponent<Waypoint>();
        }
        GameObject* go = GameObject::create(name, parent);
        go->transform().setPosition(from);
        auto* m = go->addComponent<MoveAlongPath>();
        m->path = path;
        m->speed = 0.05f;
        return m;
    };
    follower("Walker", &moving->transform(), Vec3(-4.f, 0.f, 0.f), Vec3(4.f, 0.f, 0.f));
    GameObject* group = GameObject::create("Group", &moving->transform());
    GameObject* street = GameObject::create("Street", &group->transform());
    follower("Deep Walker", &street->transform(), Vec3(0.f, 0.f, -4.f), Vec3(0.f, 0.f, 4.f));
    MoveAlongPath* parked = follower("Parked Car", &moving->transform(), Vec3(2.f, 0.f, 2.f), Vec3(-2.f, 0.f, 2.f));
    parked->setEnabled(false);
    auto* settings = root->addComponent<LevelSettings>();
    settings->targetList = {target};
    settings->numberOfTargetsToFindPerRound = 1;
    settings->LevelBasicsPrefab = Template{"LevelBasics"};
    settings->LevelUIPrefab = Template{"LevelUI"};

    expectStillThroughTheCountdown("Tiny Level", {"Tiny Level/MovingObjects/Walker",
                                                  "Tiny Level/MovingObjects/Group/Street/Deep Walker"});
    EXPECT_FALSE(parked->enabled()) << "a follower the level keeps switched off stays off";
    EXPECT_EQ(parked->transform().position(), Vec3(2.f, 0.f, 2.f));
}

} // namespace
} // namespace tov
