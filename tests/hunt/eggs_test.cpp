// The egg collection: its stored form across runs, the notices and the rabbit, and eggs found in
// an earlier run.

#include "HuntFixture.h"

#include "app/PlayerBot.h"
#include "hunt/EasterEgg.h"
#include "platform/Layers.h"

namespace tov {
namespace {

class EggHunt : public test::HuntFixture {
protected:
    void SetUp() override {
        HuntFixture::SetUp();
        EasterEggController::foundEasterEggs.reset();  // a new run of the game
    }
    void newRun() { EasterEggController::foundEasterEggs.reset(); }
    void findEgg(const std::string& id) {
        GameObject* egg = nullptr;
        for (GameObject* e : GameObject::findGameObjectsWithTag("EasterEgg"))
            if (e->getComponent<EasterEgg>()->eggId == id) egg = e;
        ASSERT_NE(egg, nullptr) << id;
        EasterEggController::instance->HasBeenFound(*egg);
    }
};

TEST_F(EggHunt, StoredFormAcrossRunsAndAfterReset) {
    // Two runs without reset: ',E1,' then ',E1,E2,'.
    EasterEggController::loadFoundEggs();
    EasterEggController::foundEasterEggs->push_back("E1");
    EasterEggController::storeFoundEggs();
    EXPECT_EQ(Prefs::getString("foundEggsDict", "?"), ",E1,");
    newRun();
    EXPECT_TRUE(EasterEggController::getEggIsFound("E1"));
    EXPECT_TRUE(EasterEggController::getEggIsFound(""));  // the empty key every read enters
    EasterEggController::foundEasterEggs->push_back("E2");
    EasterEggController::storeFoundEggs();
    EXPECT_EQ(Prefs::getString("foundEggsDict", "?"), ",E1,E2,");

    // Reset, a find of E1 in the same run: 'E1,'; the next run reads E1 and the empty key, E2 then gives 'E1,,E2,'.
    EasterEggController::reset();
    EXPECT_FALSE(Prefs::hasKey("foundEggsDict"));
    EXPECT_FALSE(EasterEggController::getEggIsFound(""));
    EasterEggController::foundEasterEggs->push_back("E1");
    EasterEggController::storeFoundEggs();
    EXPECT_EQ(Prefs::getString("foundEggsDict", "?"), "E1,");
    newRun();
    EasterEggController::loadFoundEggs();
    EXPECT_EQ(*EasterEggController::foundEasterEggs, (std::vector<std::string>{"E1", ""}));
    EasterEggController::foundEasterEggs->push_back("E2");
    EasterEggController::storeFoundEggs();
    EXPECT_EQ(Prefs::getString("foundEggsDict", "?"), "E1,,E2,");
}

TEST_F(EggHunt, ThreeEggsTwoNoticesThenTheRabbit) {
    startLevel("House");
    auto& c = *EasterEggController::instance;
    EXPECT_EQ(EasterEggController::countActiveEggs(), 3);
    EXPECT_TRUE(ui().eggsLeftText->gameObject().activeSelf());
    EXPECT_EQ(ui().eggsLeftText->text, "3");

    findEgg("HOUSE_EGG_SHED");
    engine->step(kDt);
    EXPECT_TRUE(ui().foundEggPanel->activeSelf());
    run(1.6f);
    EXPECT_FALSE(ui().foundEggPanel->activeSelf());
    EXPECT_EQ(ui().eggsLeftText->text, "2");

    findEgg("HOUSE_EGG_CABBAGE");
    engine->step(kDt);
    EXPECT_TRUE(ui().foundEggPanel->activeSelf());
    run(1.6f);
    EXPECT_EQ(ui().eggsLeftText->text, "1");

    findEgg("HOUSE_EGG_POND");  // the last one: the rabbit for 3 s
    engine->step(kDt);
    EXPECT_TRUE(ui().foundAllEggsPanel->activeSelf());
    EXPECT_EQ(ui().allEggsFound->text, "Great! You have found all hidden eggs in this level!");
    EXPECT_TRUE(c.RabbitCam->enabled());
    EXPECT_EQ(c.rabbit->layer, Layers::kRabbitCam);
    run(2.8f);
    EXPECT_TRUE(ui().foundAllEggsPanel->activeSelf());
    run(0.3f);
    EXPECT_FALSE(ui().foundAllEggsPanel->activeSelf());
    EXPECT_FALSE(c.RabbitCam->enabled());
    EXPECT_EQ(c.rabbit->layer, Layers::kDefault);
    EXPECT_FALSE(ui().eggsLeftText->gameObject().activeSelf());  // the counter hides itself
    EXPECT_EQ(Prefs::getString("foundEggsDict", ""), ",HOUSE_EGG_SHED,HOUSE_EGG_CABBAGE,HOUSE_EGG_POND,");
}

TEST_F(EggHunt, APickFindsAnEggThroughTheRoundLogic) {
    startLevel("House");
    GameObject* egg = nullptr;
    for (GameObject* e : GameObject::findGameObjectsWithTag("EasterEgg")) egg = e;
    ASSERT_NE(egg, nullptr);
    Camera* cam = Camera::main();
    lm().fbCamTarget->transform().setPosition(egg->transform().position());
    const Vec3 pivot = egg->transform().position();
    std::optional<Vec2> p;
    // turn round it, and come closer after each turn, until enough of it shows
    for (int stage = 0; stage < 5 && !p; ++stage) {
        for (int i = 0; i < 24 && !(p = PlayerBot::findClickPoint(*cam, *egg)); ++i)
            cam->transform().rotateAround(pivot, vecUp(), 15.f);
        const Vec3 away = cam->transform().position() - pivot;
        cam->transform().setPosition(pivot + glm::normalize(away) * std::max(4.5f, glm::length(away) - 7.f));
    }
    ASSERT_TRUE(p.has_value());
    Ref<GameObject> eggRef(egg);
    lm().lookForObjectAtPosition(Vec3(*p, 0.f));
    engine->step(kDt);
    EXPECT_FALSE(eggRef);
    EXPECT_EQ(EasterEggController::countActiveEggs(), 2);
}

TEST_F(EggHunt, EggsFoundEarlierAreGoneBeforeTheFirstFrameAndEmptyIdsToo) {
    Prefs::setString("foundEggsDict", ",HOUSE_EGG_POND,");
    startLevel("House");
    EXPECT_EQ(EasterEggController::countActiveEggs(), 2);
    EXPECT_EQ(ui().eggsLeftText->text, "2");

    // An egg whose id is empty counts as found as soon as the set was read.
    GameObject* blank = GameObject::create("Blank Egg");
    blank->tag = "EasterEgg";
    blank->addComponent<EasterEgg>();
    Ref<GameObject> ref(blank);
    engine->step(kDt);
    EXPECT_FALSE(ref);
}

} // namespace
} // namespace tov
