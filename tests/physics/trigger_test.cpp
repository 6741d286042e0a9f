// Trigger volumes: enter and exit calls on both objects, once per contact, and the exact overlap
// tests behind them (turned boxes, box against ball, ball against ball).

#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tov {
namespace {

/// Writes down every trigger call it gets as "enter:<other object>" / "exit:<other object>".
class TriggerLog : public Component {
public:
    std::vector<std::string> calls;
    void onTriggerEnter(Collider& other) override { calls.push_back("enter:" + other.gameObject().name); }
    void onTriggerExit(Collider& other) override { calls.push_back("exit:" + other.gameObject().name); }
};

GameObject* makeDoor() {
    GameObject* door = GameObject::create("Door");
    auto* box = door->addComponent<BoxCollider>();
    box->size = {2.f, 2.f, 2.f};
    box->isTrigger = true;
    door->addComponent<TriggerLog>();
    return door;
}

GameObject* makePerson(Vec3 at) {
    GameObject* person = GameObject::create("Person");
    person->transform().setPosition(at);
    person->addComponent<SphereCollider>()->radius = 0.3f;
    person->addComponent<TriggerLog>();
    return person;
}

using Calls = std::vector<std::string>;

TEST(Trigger, EnterOnceStaySilentLeaveAndEnterAgain) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* door = makeDoor();
    GameObject* person = makePerson({5.f, 0.f, 0.f});
    auto& doorLog = door->getComponent<TriggerLog>()->calls;
    auto& personLog = person->getComponent<TriggerLog>()->calls;

    engine.step(0.02f);
    EXPECT_TRUE(doorLog.empty());

    person->transform().setPosition({1.2f, 0.f, 0.f});  // the ball reaches x = 0.9 < 1
    engine.step(0.02f);
    EXPECT_EQ(doorLog, Calls{"enter:Person"});
    EXPECT_EQ(personLog, Calls{"enter:Door"});

    for (int i = 0; i < 10; ++i) {  // walking about inside
        person->transform().setPosition({0.1f * float(i) - 0.5f, 0.f, 0.f});
        engine.step(0.02f);
    }
    EXPECT_EQ(doorLog.size(), 1u);

    person->transform().setPosition({1.35f, 0.f, 0.f});  // ball from 1.05: out
    engine.step(0.02f);
    EXPECT_EQ(doorLog, (Calls{"enter:Person", "exit:Person"}));
    EXPECT_EQ(personLog, (Calls{"enter:Door", "exit:Door"}));

    person->transform().setPosition({0.f, 0.f, 0.f});
    engine.step(0.02f);
    EXPECT_EQ(doorLog, (Calls{"enter:Person", "exit:Person", "enter:Person"}));

    // A frame of 0.1 s runs five physics steps: still one contact.
    engine.step(0.1f);
    EXPECT_EQ(doorLog.size(), 3u);
}

TEST(Trigger, DeactivatedOrDestroyedCollidersLeaveSilently) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* door = makeDoor();
    GameObject* person = makePerson({0.f, 0.f, 0.f});
    auto& doorLog = door->getComponent<TriggerLog>()->calls;
    engine.step(0.02f);
    ASSERT_EQ(doorLog, Calls{"enter:Person"});

    person->setActive(false);
    engine.step(0.02f);
    EXPECT_EQ(doorLog, Calls{"enter:Person"});
    person->setActive(true);  // back inside: a new contact
    engine.step(0.02f);
    EXPECT_EQ(doorLog, (Calls{"enter:Person", "enter:Person"}));

    person->getComponent<Collider>()->setEnabled(false);
    engine.step(0.02f);
    EXPECT_EQ(doorLog.size(), 2u);
    person->getComponent<Collider>()->setEnabled(true);
    engine.step(0.02f);
    EXPECT_EQ(doorLog.size(), 3u);

    destroy(person);
    engine.step(0.02f);
    engine.step(0.02f);
    EXPECT_EQ(doorLog.size(), 3u);

    // A disabled listener hears nothing; the other components on the object still do.
    GameObject* second = makePerson({0.f, 0.5f, 0.f});
    door->getComponent<TriggerLog>()->setEnabled(false);
    engine.step(0.02f);
    EXPECT_EQ(doorLog.size(), 3u);
    EXPECT_EQ(second->getComponent<TriggerLog>()->calls, Calls{"enter:Door"});
}

TEST(Trigger, TwoTriggersMeetOnce) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    GameObject* a = makeDoor();
    a->name = "A";
    GameObject* b = makeDoor();
    b->name = "B";
    b->transform().setPosition({1.5f, 0.f, 0.f});
    engine.step(0.02f);
    EXPECT_EQ(a->getComponent<TriggerLog>()->calls, Calls{"enter:B"});
    EXPECT_EQ(b->getComponent<TriggerLog>()->calls, Calls{"enter:A"});
}

struct OverlapCase {
    const char* name;
    std::function<void(GameObject&)> shapeTrigger;  // adds the trigger's collider
    std::function<void(GameObject&)> shapeOther;    // adds the other collider
    Vec3 otherAt;
    bool overlap;
};

std::function<void(GameObject&)> box(Vec3 size, Quat turn = quatIdentity()) {
    return [=](GameObject& go) {
        go.transform().setRotation(turn);
        go.addComponent<BoxCollider>()->size = size;
    };
}
std::function<void(GameObject&)> ball(float radius) {
    return [=](GameObject& go) { go.addComponent<SphereCollider>()->radius = radius; };
}

std::vector<OverlapCase> overlapCases() {
    const float r2 = std::sqrt(2.f), r3 = std::sqrt(3.f);
    // A 2-box turned 45 degrees about y is |x - z| <= sqrt2 and |x + z| <= sqrt2: a 0.5-box on the
    // diagonal touches it only when its nearest corner has x + z <= sqrt2 (1.3 yes, 1.9 no).
    auto turned = box({2.f, 2.f, 2.f}, angleAxis(45.f, vecUp()));
    auto small = box({0.5f, 0.5f, 0.5f});
    auto cube2 = box({2.f, 2.f, 2.f});
    // Two unit boxes with crossed ridges: one turned 45 degrees about x (a ridge along x on top),
    // one about z (a ridge along z below), the pair tilted 30 degrees about z. Stacked along the
    // tilted up direction they touch when their centres are sqrt2 apart, and only the direction
    // across both ridges tells them apart.
    const Quat tilt = angleAxis(30.f, vecForward());
    auto ridgeX = box(Vec3(1.f), tilt * angleAxis(45.f, vecRight()));
    auto ridgeZ = box(Vec3(1.f), tilt * angleAxis(45.f, vecForward()));
    const Vec3 tiltedUp = tilt * vecUp();
    return {
        {"turned box, small box inside its bounds but apart", turned, small, {1.2f, 0.f, 1.2f}, false},
        {"turned box, small box touching its face", turned, small, {0.9f, 0.f, 0.9f}, true},
        // A 0.5 ball off the corner (1, 1, 1) of a 2-box: 0.3 * sqrt3 = 0.52 away, or 0.43.
        {"ball beside a box corner", cube2, ball(0.5f), {1.3f, 1.3f, 1.3f}, false},
        {"ball on a box corner", cube2, ball(0.5f), {1.25f, 1.25f, 1.25f}, true},
        {"box trigger around a ball", cube2, ball(0.5f), {0.f, 0.f, 0.f}, true},
        // Nearest corner of the 0.5-box at (0.75, 0.75, 0): 1.06 from the centre of a 1-ball.
        {"ball trigger, box beside it", ball(1.f), small, {1.f, 1.f, 0.f}, false},
        {"ball trigger, box reaching into it", ball(1.f), small, {0.8f, 0.f, 0.f}, true},
        {"two balls apart", ball(1.f), ball(0.5f), Vec3(1.51f / r3), false},
        {"two balls touching", ball(1.f), ball(0.5f), Vec3(1.49f / r3), true},
        {"crossed ridges apart", ridgeX, ridgeZ, tiltedUp * (r2 + 0.02f), false},
        {"crossed ridges meeting", ridgeX, ridgeZ, tiltedUp * (r2 - 0.02f), true},
    };
}

bool boundsOverlap(const Bounds& a, const Bounds& b) {
    return glm::all(glm::lessThanEqual(glm::abs(a.center - b.center), a.extents + b.extents));
}

TEST(Trigger, ExactOverlapDecidesEnter) {
    for (const OverlapCase& c : overlapCases()) {
        SCOPED_TRACE(c.name);
        Engine engine;
        engine.add<physics::PhysicsWorld>();
        GameObject* trigger = GameObject::create("Trigger");
        c.shapeTrigger(*trigger);
        Collider* volume = trigger->getComponent<Collider>();
        volume->isTrigger = true;
        auto* log = trigger->addComponent<TriggerLog>();
        GameObject* other = GameObject::create("Other");
        other->transform().setPosition(c.otherAt);
        c.shapeOther(*other);
        Collider* visitor = other->getComponent<Collider>();

        // The world boxes overlap in every case: the exact test is what decides.
        EXPECT_TRUE(boundsOverlap(volume->bounds(), visitor->bounds()));
        EXPECT_EQ(Physics::overlap(*volume, *visitor), c.overlap);
        EXPECT_EQ(Physics::overlap(*visitor, *volume), c.overlap);
        engine.step(0.02f);
        EXPECT_EQ(log->calls, c.overlap ? Calls{"enter:Other"} : Calls{});
    }
}

// A crowd of boxes and balls, a fifth of them triggers: after each step every object has heard
// exactly the contacts that began and ended, as found by testing every pair directly.
TEST(Trigger, RandomCrowdMatchesEveryPairTested) {
    Engine engine;
    engine.add<physics::PhysicsWorld>();
    std::mt19937 rng(99);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<Collider*> colliders;
    for (int i = 0; i < 160; ++i) {
        GameObject* go = GameObject::create("C" + std::to_string(i));
        go->transform().setPosition({uni(-12.f, 12.f), uni(-2.f, 2.f), uni(-12.f, 12.f)});
        go->transform().setEulerAngles({uni(0.f, 360.f), uni(0.f, 360.f), uni(0.f, 360.f)});
        Collider* c;
        if (i % 3 == 0) {
            auto* b = go->addComponent<SphereCollider>();
            b->radius = uni(0.3f, 1.5f);
            c = b;
        } else {
            auto* b = go->addComponent<BoxCollider>();
            b->size = {uni(0.3f, 3.f), uni(0.3f, 3.f), uni(0.3f, 3.f)};
            c = b;
        }
        c->isTrigger = i % 5 == 0;
        go->addComponent<TriggerLog>();
        colliders.push_back(c);
    }
    using PairSet = std::set<std::pair<Collider*, Collider*>>;  // (listener's collider, other)
    auto contacts = [&] {
        PairSet out;
        for (Collider* a : colliders)
            for (Collider* b : colliders)
                if (a != b && (a->isTrigger || b->isTrigger) && Physics::overlap(*a, *b)) out.insert({a, b});
        return out;
    };
    auto heard = [&] {
        std::multiset<std::string> out;
        for (Collider* c : colliders) {
            auto* log = c->gameObject().getComponent<TriggerLog>();
            for (const std::string& call : log->calls) out.insert(c->gameObject().name + " " + call);
            log->calls.clear();
        }
        return out;
    };
    auto expected = [](const PairSet& before, const PairSet& after) {
        std::multiset<std::string> out;
        for (auto& [a, b] : after)
            if (!before.count({a, b})) out.insert(a->gameObject().name + " enter:" + b->gameObject().name);
        for (auto& [a, b] : before)
            if (!after.count({a, b})) out.insert(a->gameObject().name + " exit:" + b->gameObject().name);
        return out;
    };

    PairSet before;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        engine.step(0.02f);
        PairSet now = contacts();
        if (round == 0) {
            EXPECT_GT(now.size(), 40u);  // a crowd, not a scattering
        }
        EXPECT_EQ(heard(), expected(before, now));
        before = now;
        for (size_t i = size_t(round) % 2; i < colliders.size(); i += 2)
            colliders[i]->transform().translate({uni(-1.5f, 1.5f), 0.f, uni(-1.5f, 1.5f)}, Space::World);
    }
}

TEST(Trigger, CollidersAreRegisteredWithTheirFields) {
    const ComponentInfo* box = ComponentRegistry::instance().find("BoxCollider");
    const ComponentInfo* ballInfo = ComponentRegistry::instance().find("SphereCollider");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(ballInfo, nullptr);
    auto names = [](const ComponentInfo* info) {
        std::vector<std::string> out;
        for (const FieldInfo* f : info->allFields()) out.push_back(f->name);
        return out;
    };
    EXPECT_EQ(names(box), (std::vector<std::string>{"isTrigger", "center", "size"}));
    EXPECT_EQ(names(ballInfo), (std::vector<std::string>{"isTrigger", "center", "radius"}));
}

} // namespace
} // namespace tov
