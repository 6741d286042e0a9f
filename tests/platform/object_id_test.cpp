// Stable object ids: an id finds its object until the object is destroyed, never the object
// that later takes its slot, and persistent objects keep theirs across scene loads.

#include "TestSupport.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

#include <gtest/gtest.h>

#include <set>

namespace tov {
namespace {

TEST(ObjectIds, EachObjectIsFoundByItsId) {
    Engine engine;
    GameObject* a = GameObject::create("A");
    GameObject* b = GameObject::create("B", &a->transform());
    GameObject* c = GameObject::create("C");
    // A set drops equal values, so a size of 3 means the three ids differ from one another.
    std::set<std::uint64_t> values{a->id().value(), b->id().value(), c->id().value()};
    EXPECT_EQ(values.size(), 3u);
    for (GameObject* o : {a, b, c}) {
        EXPECT_TRUE(o->id().valid()) << o->name;
        EXPECT_EQ(engine.findObject(o->id()), o) << o->name;
    }
    EXPECT_FALSE(ObjectId{}.valid());
    EXPECT_EQ(engine.findObject(ObjectId{}), nullptr);
    EXPECT_EQ(engine.findObject(ObjectId{1000, 1}), nullptr);               // a slot never used
    // Index of a live object with the next generation: the slot alone would match, so only
    // comparing the generation can make this lookup fail.
    EXPECT_EQ(engine.findObject(ObjectId{a->id().index, a->id().generation + 1}), nullptr);
}

TEST(ObjectIds, DestroyedObjectsAreNotFoundAfterTheirFrame) {
    Engine engine;
    GameObject* parent = GameObject::create("Parent");
    GameObject* child = GameObject::create("Child", &parent->transform());
    GameObject* stays = GameObject::create("Stays");
    // Copied out now, because the objects cannot be asked for their ids once the step below has
    // destroyed them.
    const ObjectId parentId = parent->id(), childId = child->id();
    destroy(parent);
    // Like a handle, the id still finds the object until the end of the frame that destroyed it.
    EXPECT_EQ(engine.findObject(parentId), parent);
    engine.step(0.02f);
    EXPECT_EQ(engine.findObject(parentId), nullptr);
    EXPECT_EQ(engine.findObject(childId), nullptr);  // destroyed with its parent
    EXPECT_EQ(engine.findObject(stays->id()), stays);
}

TEST(ObjectIds, AReusedSlotHasANewGeneration) {
    Engine engine;
    std::vector<ObjectId> stale;
    GameObject* current = GameObject::create("First");
    // Each round adds one id to `stale` and looks all of them up again. In round 1 that catches a
    // generation that merely flips between two values: the third object would then carry the first
    // one's id and be found under it.
    for (int round = 0; round < 4; ++round) {
        const ObjectId old = current->id();
        destroy(current);
        // The step has to come before the next create(): it ends the frame, and only then is the
        // slot free to be used again.
        engine.step(0.02f);
        stale.push_back(old);
        current = GameObject::create("Next");
        EXPECT_EQ(current->id().index, old.index) << "round " << round << ": the freed slot is used again";
        EXPECT_NE(current->id().generation, old.generation) << "round " << round;
        EXPECT_EQ(engine.findObject(current->id()), current);
        for (const ObjectId& id : stale) EXPECT_EQ(engine.findObject(id), nullptr) << "round " << round;
    }
}

TEST(ObjectIds, PersistentObjectsKeepTheirIdsAcrossSceneLoads) {
    test::TempDir assets;
    assets.write("scenes/First.json", R"({"objects": [{"name": "Old"}]})");
    assets.write("scenes/Second.json", R"({"objects": [{"name": "New"}]})");
    Engine engine({assets.path()});
    ASSERT_TRUE(engine.loadSceneNow("First"));
    GameObject* keeper = GameObject::create("Keeper");
    GameObject* keeperChild = GameObject::create("Pocket", &keeper->transform());
    // Only the parent is passed; the child is expected to stay because it hangs below it.
    dontDestroyOnLoad(keeper);
    const ObjectId keeperId = keeper->id(), childId = keeperChild->id();
    const ObjectId oldId = GameObject::find("Old")->id();

    ASSERT_TRUE(engine.loadSceneNow("Second"));
    EXPECT_EQ(engine.findObject(keeperId), keeper);
    EXPECT_EQ(engine.findObject(childId), keeperChild);
    EXPECT_EQ(engine.findObject(oldId), nullptr);
    GameObject* fresh = GameObject::find("New");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(engine.findObject(fresh->id()), fresh);
    // Whole ids are compared, since the new object may sit in the old one's slot and differ only
    // in its generation.
    EXPECT_NE(fresh->id(), oldId);
}

} // namespace
} // namespace tov
