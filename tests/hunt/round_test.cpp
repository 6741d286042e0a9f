// A whole single-player round on "House" through the real input path, and the round's rules.

#include "HuntFixture.h"

#include "app/PlayerBot.h"
#include "hunt/TargetScript.h"
#include "platform/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace tov {
namespace {

class HouseRound : public test::HuntFixture {
protected:
    Vec2 clickPointOf(GameObject& target) {
        Camera* cam = Camera::main();
        EXPECT_NE(cam, nullptr);
        auto p = PlayerBot::findClickPoint(*cam, target);
        if (!p) p = lookAround(*cam, target);
        EXPECT_TRUE(p.has_value()) << "no view shows " << target.name;
        return p.value_or(Vec2(0.f));
    }
    /// Brings the view to the target and turns round it, coming closer after each turn, as a
    /// player would, until it shows.
    std::optional<Vec2> lookAround(Camera& cam, GameObject& target) {
        lm().fbCamTarget->transform().setPosition(target.transform().position());
        const Vec3 pivot = lm().fbCamTarget->transform().position();
        for (int stage = 0; stage < 5; ++stage) {
            for (int i = 0; i < 24; ++i) {
                if (auto p = PlayerBot::findClickPoint(cam, target)) return p;
                cam.transform().rotateAround(pivot, vecUp(), 15.f);
            }
            const Vec3 away = cam.transform().position() - pivot;
            const float d = std::max(std::sqrt(20.f) + 0.01f, glm::length(away) - 7.f);
            cam.transform().setPosition(pivot + glm::normalize(away) * d);
        }
        return std::nullopt;
    }
    void click(Vec2 p) {
        Input::simulateMouseMove(p);
        Input::simulateMouseButton(0, true);
        engine->step(kDt);
        Input::simulateMouseButton(0, false);
        engine->step(kDt);
    }
    std::string text(const Ref<TextLabel>& l) { return l ? l->text : "<none>"; }
};

TEST_F(HouseRound, TargetsInOrderWithThePauseAndTheRoundedScore) {
    startLevel("House");
    ASSERT_GE(lm().targetList.size(), 15u);
    const int k = lm().numberOfTargetsToFindPerRound;
    EXPECT_EQ(k, 5);
    EXPECT_EQ(text(ui().targetCountdownText), "5");
    std::vector<int> order{lm().idxChosen};
    order.insert(order.end(), lm().remainingTargets.begin(), lm().remainingTargets.end());
    ASSERT_EQ(order.size(), 5u);

    for (int i = 0; i < k - 1; ++i) {
        GameObject* target = lm().currentTarget.get();
        ASSERT_EQ(target, lm().targetList[static_cast<size_t>(order[static_cast<size_t>(i)])].get());
        EXPECT_EQ(text(ui().targetCountdownText), std::to_string(k - i));
        EXPECT_EQ(target->layer, Layers::kTarget);
        click(clickPointOf(*target));
        // Found: the overlay shows, the target is unmarked, and for 2 s nothing is current.
        EXPECT_FALSE(lm().currentTarget);
        EXPECT_TRUE(ui().FoundItUI->activeSelf());
        EXPECT_FALSE(ui().followMePanel->activeSelf());
        EXPECT_NE(target->layer, Layers::kTarget);
        EXPECT_EQ(target->getComponent<TargetScript>(), nullptr);
        run(1.9f);
        EXPECT_FALSE(lm().currentTarget);
        run(0.2f);
        ASSERT_TRUE(lm().currentTarget);
        EXPECT_FALSE(ui().FoundItUI->activeSelf());
    }
    // The last find ends the round at once with the clock, halves rounded to even.
    GameObject* last = lm().currentTarget.get();
    EXPECT_EQ(text(ui().targetCountdownText), "1");
    Vec2 p = clickPointOf(*last);
    lm().singlePlayerCountdown = 57.5f;
    lm().lookForObjectAtPosition(Vec3(p, 0.f));
    EXPECT_TRUE(ui().gameOverPanel->activeSelf());
    EXPECT_FALSE(ui().FoundItUI->activeSelf());
    EXPECT_EQ(text(ui().finalScoreText), "58");
    EXPECT_EQ(Prefs::getInt("LEVEL_HIGHSCORE_House", 0), 58);

    // Restart: the countdown runs again, then a new round; 56.5 gives 56 (the best stays 58).
    ui().restartLevelTapped();
    run(4.5f);
    ASSERT_TRUE(lm().currentTarget);
    EXPECT_FALSE(ui().gameOverPanel->activeSelf());
    for (int i = 0; i < k - 1; ++i) {
        click(clickPointOf(*lm().currentTarget));
        run(2.1f);
    }
    p = clickPointOf(*lm().currentTarget);
    lm().singlePlayerCountdown = 56.5f;
    lm().lookForObjectAtPosition(Vec3(p, 0.f));
    EXPECT_EQ(text(ui().finalScoreText), "56");
    EXPECT_EQ(text(ui().highestScoreText), "58");
}

TEST_F(HouseRound, SkipCostsHundredSecondsAndNeverGoesBelowZero) {
    startLevel("House");
    GameObject* first = lm().currentTarget.get();
    lm().singlePlayerCountdown = 80.f;
    ui().skipButtonPressed();
    EXPECT_TRUE(ui().confirmSkipPanel->activeSelf());
    ui().confirmSkip();
    EXPECT_FALSE(ui().confirmSkipPanel->activeSelf());
    EXPECT_EQ(lm().singlePlayerCountdown, 0.f);
    ASSERT_TRUE(lm().currentTarget);  // straight on, without the overlay or the pause
    EXPECT_NE(lm().currentTarget.get(), first);
    EXPECT_FALSE(ui().FoundItUI->activeSelf());
    run(1.f);
    EXPECT_EQ(lm().singlePlayerCountdown, 0.f);  // the clock stops at 0 and the round goes on
    EXPECT_TRUE(lm().isGameActive);
}

TEST_F(HouseRound, SkipDuringThePauseAfterAFindCostsOneTargetAndHundredSeconds) {
    startLevel("House");
    click(clickPointOf(*lm().currentTarget));
    ASSERT_FALSE(lm().currentTarget) << "found: the 2 s pause before the next target";
    const std::vector<int> upcoming = lm().remainingTargets;
    ASSERT_EQ(upcoming.size(), 4u);
    run(0.5f);
    const float clock = lm().singlePlayerCountdown;
    ui().skipButtonPressed();
    ui().confirmSkip();
    EXPECT_EQ(lm().singlePlayerCountdown, clock - 100.f);
    // The skip goes on to the next target at once and takes the place of the pending one.
    auto expectOn = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(lm().currentTarget);
        EXPECT_EQ(lm().currentTarget.get(), lm().targetList[static_cast<size_t>(upcoming[0])].get());
        EXPECT_EQ(lm().remainingTargets, std::vector<int>(upcoming.begin() + 1, upcoming.end()));
        EXPECT_EQ(text(ui().targetCountdownText), "4");
    };
    expectOn("right after the skip");
    run(2.5f);  // past the end of the pause the find began
    expectOn("after the pause");
    EXPECT_NEAR(lm().singlePlayerCountdown, clock - 100.f - 2.5f, 0.05f) << "one penalty only";
}

TEST_F(HouseRound, PicksThatAreNotFinds) {
    startLevel("House");
    GameObject* target = lm().currentTarget.get();
    Vec2 p = clickPointOf(*target);

    // A collider on a child of the target does not count: put one in front of the target's own.
    GameObject* shield = GameObject::create("Shield", &target->transform());
    auto* own = target->getComponent<BoxCollider>();
    ASSERT_NE(own, nullptr);
    auto* box = shield->addComponent<BoxCollider>();
    box->center = own->center;
    box->size = own->size * 1.5f;  // wraps the target's own collider
    engine->step(kDt);
    click(p);
    EXPECT_EQ(lm().currentTarget.get(), target);
    destroy(shield);
    engine->step(kDt);

    // The interface test: over an element, something selected, drawn, not "ClickThrough".
    GameObject* canvasObj = GameObject::create("Blocker Canvas");
    canvasObj->addComponent<Canvas>()->sortOrder = 10;
    canvasObj->addComponent<RectTransform>()->stretchToParent();
    GameObject* blocker = GameObject::create("Blocker", &canvasObj->transform());
    blocker->addComponent<RectTransform>()->stretchToParent();
    blocker->addComponent<UiImage>()->color = Color{0, 0, 0, 0};
    blocker->addComponent<Button>();
    engine->step(kDt);
    EventSystem::setSelectedGameObject(blocker);
    click(p);
    EXPECT_EQ(lm().currentTarget.get(), target) << "a pick over the selected interface must be ignored";
    blocker->tag = "ClickThrough";
    EventSystem::setSelectedGameObject(blocker);
    click(p);
    EXPECT_FALSE(lm().currentTarget) << "a ClickThrough element lets the pick through";
}

TEST_F(HouseRound, AimModePicksAtTheScreenCentre) {
    startLevel("House");
    ApplicationState::controlType = ControlType::AIM;
    GameObject* target = lm().currentTarget.get();
    Camera* cam = Camera::main();
    Vec2 p = clickPointOf(*target);
    // Turn the camera so that the clickable point sits at the centre, then click in a corner.
    Ray ray = cam->screenPointToRay(Vec3(p, 0.f));
    cam->transform().lookAt(ray.origin + ray.direction * 10.f, vecUp());
    engine->step(kDt);
    LogCapture log;
    click(Vec2(Screen::width() * 0.6f, Screen::height() * 0.55f));
    EXPECT_TRUE(log.has(LogLevel::Info, "GET SCREEN CENTER AS ControlType IS AIM!"));
    EXPECT_FALSE(lm().currentTarget);
}

TEST_F(HouseRound, EveryTargetCanBeFoundFromTheDefaultViewOrByLookingRoundIt) {
    startLevel("House");
    Camera* cam = Camera::main();
    Vec3 home = cam->transform().position();
    Quat homeRot = cam->transform().rotation();
    for (size_t i = 0; i < lm().targetList.size(); ++i) {
        GameObject& t = *lm().targetList[i];
        SCOPED_TRACE(t.name);
        cam->transform().setPosition(home);
        cam->transform().setRotation(homeRot);
        bool seen = PlayerBot::findClickPoint(*cam, t).has_value();
        if (!seen) seen = lookAround(*cam, t).has_value();
        EXPECT_TRUE(seen);
    }
}

} // namespace
} // namespace tov

namespace tov {
namespace {

class HouseAlive : public test::HuntFixture {};

TEST_F(HouseAlive, MoversStandStillUntilTheLevelShowsAndTheBotCatchesTheMovingDuck) {
    ASSERT_TRUE(engine->loadSceneNow("House"));
    engine->step(kDt);
    GameObject* cart = engine->find("Garden Cart");
    EXPECT_EQ(cart, nullptr) << "the level is hidden (and still) until the countdown shows it";
    startLevel("House");
    cart = GameObject::find("Garden Cart");
    ASSERT_NE(cart, nullptr);
    Vec3 before = cart->transform().position();
    run(1.f);
    EXPECT_GT(glm::distance(cart->transform().position(), before), 0.5f);

    // Make the duck on its float the current target; the bot must still find it.
    GameObject* duck = GameObject::find("Pond Float/Rubber Duck");
    ASSERT_NE(duck, nullptr);
    lm().switchToTarget = duck;
    engine->step(kDt);
    ASSERT_EQ(lm().currentTarget.get(), duck);
    auto* script = duck->getComponent<TargetScript>();
    ASSERT_NE(script, nullptr);
    engine->step(kDt);
    EXPECT_FALSE(script->isStatic) << "a target on a mover is framed riding along";
    GameObject::create("Bot")->addComponent<PlayerBot>();
    for (int i = 0; i < 60 * 20 && lm().currentTarget.get() == duck; ++i) engine->step(kDt);
    EXPECT_NE(lm().currentTarget.get(), duck) << "the bot did not catch the moving duck";
}

} // namespace
} // namespace tov
