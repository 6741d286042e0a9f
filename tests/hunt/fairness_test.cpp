// Every target of every level can be found by looking: drawn by the object-id pass of the OpenGL
// renderer from the views a player reaches with the view keys, some view shows at least
// LevelManager::kVisibleTargetPixels of it unhidden at 1280 x 720 (drawn at 640 x 360 here, the
// count scaled, to keep the test quick), and a click on those pixels through the real input path
// picks it. So no target hides inside scenery or behind it for good. The seen-only pick itself:
// a wall without a collider stops the pick of what stands behind it.
//
// Also: the built-in player finds every target of a round that asks for the whole list, in every
// level, without a skip, and skips through the skip question a target that no view shows; the
// views above are the ones the view keys really reach.
//
// With TOVALINN_FAIRNESS_DIR set, the best view of a target that does not show enough is saved
// there as a picture (the target red), for looking at.

#include "LevelViews.h"

#include "app/PlayerBot.h"
#include "placement/LevelSettings.h"
#include "platform/Input.h"
#include "platform/Layers.h"
#include "platform/physics/Collider.h"

#include <sstream>

namespace tov {
namespace {

constexpr int kPictureWidth = 640, kPictureHeight = 360;  // half of 1280 x 720 each way
constexpr float kScale = 1280.f / kPictureWidth;

class Fairness : public test::DrawnLevelFixture {
protected:
    /// Clicks at a screen point through the real input path; answers whether it found `t`.
    bool clickFinds(GameObject& t, Vec2 screen) {
        makeCurrent(t);
        lm().remainingTargets = {0};  // a find goes on to a next target, no end of the round
        const int found = lm().foundThisRound;
        Input::simulateMouseMove(screen);
        Input::simulateMouseButton(0, true);
        engine->step(kDt);
        Input::simulateMouseButton(0, false);
        engine->step(kDt);
        const bool ok = lm().foundThisRound == found + 1 && !lm().currentTarget;
        lm().cancelInvoke("findNext");
        lm().hideTargetFound();
        return ok;
    }
};

TEST_P(Fairness, EveryTargetShowsFromSomeViewAndATapThereFindsIt) {
    startLevel(GetParam());
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    const Vec3 opening = cam->transform().position() - lm().fbCamTarget->transform().position();
    const float needed = LevelManager::visiblePixelsNeeded(kPictureWidth, kPictureHeight);
    std::vector<GameObject*> targets;
    for (auto& t : lm().targetList) targets.push_back(t.get());
    ASSERT_GE(targets.size(), 1u);

    IdPicture pic;
    for (GameObject* t : targets) {
        ASSERT_TRUE(t);
        SCOPED_TRACE(t->name);
        makeCurrent(*t);
        int best = 0;
        std::string bestView = "none";
        IdPicture bestPicture;
        bool tapped = false, shown = false;
        // the closest stages first: they show small targets best
        std::vector<test::PlayerView> views = test::reachableViews(lm(), t->transform().position(), opening);
        std::stable_sort(views.begin(), views.end(), [](auto& a, auto& b) { return a.stage > b.stage; });
        for (const test::PlayerView& v : views) {
            // Space follows a moving target: the view is taken round where it is now
            test::PlayerView here = v;
            here.camera += t->transform().position() - v.pivot;
            here.pivot = t->transform().position();
            test::takeView(lm(), *cam, here);
            idPass->draw(*cam, kPictureWidth, kPictureHeight, pic);
            const test::Showing s = test::showingOf(pic, *t, kScale);
            if (s.pixels > best) {
                best = s.pixels;
                std::ostringstream where;
                where << "heading " << v.heading << " stage " << v.stage;
                bestView = where.str();
                bestPicture = pic;
            }
            if (static_cast<float>(s.pixels) < needed) continue;
            shown = true;
            const Vec2 screen((s.deepest.x + 0.5f) * kScale, (s.deepest.y + 0.5f) * kScale);
            if (clickFinds(*t, screen)) {
                tapped = true;
                break;
            }
            makeCurrent(*t);
        }
        const char* keep = std::getenv("TOVALINN_FAIRNESS_DIR");
        if (keep && !shown && bestPicture.width > 0)
            test::saveIdPicture(bestPicture, *t, std::string(keep) + "/" + test::sceneTestName(GetParam()) + "-" +
                                                     test::sceneTestName(t->name) + ".png");
        EXPECT_TRUE(shown) << "no view shows " << needed << " pixels of it at " << kPictureWidth << "x" << kPictureHeight
                           << "; the most: " << best << " (" << bestView << ")";
        EXPECT_TRUE(!shown || tapped) << "it shows, but a click on it does not find it";
        lm().removeCurrentTarget();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Fairness, ::testing::ValuesIn(test::catalogueLevels()),
                         [](const auto& info) { return test::sceneTestName(info.param); });

// The bot plays a round that asks for every target of the level and finds them all.
class BotHunt : public test::HuntFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(BotHunt, FindsEveryTargetOfAFullRoundWithoutASkip) {
    ASSERT_TRUE(engine->loadSceneNow(GetParam()));
    GameObject* root = GameObject::findWithTag("LevelRoot");
    ASSERT_TRUE(root);
    auto* settings = root->getComponent<LevelSettings>();
    ASSERT_TRUE(settings);
    const size_t n = settings->targetList.size();
    settings->numberOfTargetsToFindPerRound = static_cast<int>(n);  // the round logic copies it when it is made
    auto* bot = GameObject::create("Player Bot")->addComponent<PlayerBot>();
    bot->minThinkSeconds = 0.1f;
    bot->maxThinkSeconds = 0.2f;
    LogCapture log;
    // the countdown, then per target a look round and the 2 s pause after a find
    for (int i = 0; i < 60 * 60 * 10; ++i) {
        engine->step(kDt);
        if (UIHandler::singleton && UIHandler::singleton->gameOverPanel && UIHandler::singleton->gameOverPanel->activeInHierarchy())
            break;
    }
    ASSERT_TRUE(LevelManager::singleton);
    EXPECT_EQ(lm().foundThisRound, static_cast<int>(n));
    EXPECT_EQ(lm().skippedThisRound, 0);
    for (auto& l : log.lines())
        if (l.text.find("Bot: no view shows") != std::string::npos) ADD_FAILURE() << l.text;
    ASSERT_TRUE(ui().gameOverPanel);
    EXPECT_TRUE(ui().gameOverPanel->activeInHierarchy()) << "the round did not end";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, BotHunt, ::testing::ValuesIn(test::catalogueLevels()),
                         [](const auto& info) { return test::sceneTestName(info.param); });

// The views the checks use are the ones the keys reach: Space, a turn with the Left arrow and
// the Up arrow end where reachableViews says.
using ViewKeys = test::HuntFixture;

TEST_F(ViewKeys, SpaceTurnAndZoomReachTheViewsTheChecksUse) {
    startLevel("House");
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    GameObject* t = lm().currentTarget.get();
    const Vec3 opening = cam->transform().position() - lm().fbCamTarget->transform().position();
    auto hold = [&](Key k, int frames) {
        for (int i = 0; i < frames; ++i) {
            Input::simulateKey(k, true);
            engine->step(kDt);
            Input::simulateKey(k, false);
            engine->step(kDt);
        }
    };
    // held and released on alternate frames: one press per pair
    hold(Key::Space, 1);
    const Vec3 pivot = lm().fbCamTarget->transform().position();
    EXPECT_LT(glm::length(pivot - t->transform().position()), 0.5f) << "Space brings the pivot to the target";
    hold(Key::DownArrow, 56);
    hold(Key::LeftArrow, 30);  // 90 degrees
    hold(Key::UpArrow, 14);
    const auto views = test::reachableViews(lm(), pivot, opening);
    float nearest = 1e9f;
    for (const auto& v : views)
        if (v.stage == 1) nearest = std::min(nearest, glm::length(v.camera - cam->transform().position()));
    EXPECT_LT(nearest, 0.2f) << "the keys end at a view of the second stage";
}

// A wall with no collider at all still stops a pick of what stands behind it; beside it the
// pick goes through.
using SeenPick = test::HuntFixture;

TEST_F(SeenPick, AWallWithoutAColliderHidesWhatIsBehindIt) {
    startLevel("House");
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    GameObject* t = lm().currentTarget.get();
    ASSERT_TRUE(t);
    Collider* c = t->getComponent<Collider>();
    ASSERT_TRUE(c);
    // look straight at the target from 6 units, over nothing else
    const Vec3 centre = c->bounds().center;
    lm().fbCamTarget->transform().setPosition(centre);
    cam->transform().setPosition(centre + Vec3(0.f, 20.f, 0.f));
    cam->transform().lookAt(centre, Vec3(0.f, 0.f, 1.f));
    const Vec3 onScreen = cam->worldToScreenPoint(centre);
    const Vec3 tap(onScreen.x, onScreen.y, 0.f);
    RaycastHit hit;
    const bool seenBefore = raycastSeen(*cam, cam->screenPointToRay(tap), hit, 200.f);
    ASSERT_TRUE(seenBefore && &hit.collider->gameObject() == t) << "nothing above " << t->name << " for this test";

    GameObject* wall = GameObject::create("Wall");
    wall->transform().setPosition(centre + Vec3(0.f, 10.f, 0.f));
    wall->transform().setLocalScale(Vec3(4.f, 0.2f, 4.f));
    wall->addComponent<MeshRenderer>()->setMesh("cube");
    EXPECT_FALSE(raycastSeen(*cam, cam->screenPointToRay(tap), hit, 200.f));
    const int found = lm().foundThisRound;
    lm().lookForObjectAtPosition(tap);
    EXPECT_EQ(lm().foundThisRound, found) << "the pick went through the wall";

    // see-through, it hides nothing
    wall->getComponent<MeshRenderer>()->color.a = 0.5f;
    EXPECT_TRUE(raycastSeen(*cam, cam->screenPointToRay(tap), hit, 200.f));
    wall->getComponent<MeshRenderer>()->color.a = 1.f;
    // moved aside, the target is picked again
    wall->transform().setPosition(centre + Vec3(8.f, 10.f, 0.f));
    lm().lookForObjectAtPosition(tap);
    EXPECT_EQ(lm().foundThisRound, found + 1);
}

} // namespace
} // namespace tov

namespace tov {
namespace {

// A target that no view shows (boxed in by scenery without a collider) is skipped through the
// skip question's buttons, after the bot has looked round it; the round goes on.
using BotSkip = test::HuntFixture;

TEST_F(BotSkip, ATargetNoViewShowsIsSkippedThroughTheQuestion) {
    startLevel("House");
    GameObject* t = lm().currentTarget.get();
    ASSERT_TRUE(t);
    const Bounds b = combinedBounds(renderersBelow(*t));
    GameObject* crate = GameObject::create("Crate Over It");
    crate->transform().setPosition(b.center);
    crate->transform().setLocalScale(b.size() + Vec3(1.f));
    crate->addComponent<MeshRenderer>()->setMesh("cube");
    auto* bot = GameObject::create("Player Bot")->addComponent<PlayerBot>();
    bot->minThinkSeconds = bot->maxThinkSeconds = 0.1f;
    LogCapture log;
    for (int i = 0; i < 60 * 30 && lm().currentTarget.get() == t; ++i) engine->step(kDt);
    EXPECT_NE(lm().currentTarget.get(), t) << "the bot did not get past the boxed-in target";
    EXPECT_EQ(lm().skippedThisRound, 1);
    EXPECT_EQ(lm().foundThisRound, 0);
    EXPECT_TRUE(log.has(LogLevel::Warning, "Bot: no view shows '" + t->name + "': skipping it"));
    EXPECT_LT(lm().singlePlayerCountdown, 400.f) << "a skip costs 100 s";
}

} // namespace
} // namespace tov
