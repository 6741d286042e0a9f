// The draw of a round's targets: every target once per cycle through the list, the double-draw
// round, and the edge cases of the list length.

#include "hunt/LevelManager.h"
#include "placement/LevelSettings.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace tov {
namespace {

struct DrawScene {
    explicit DrawScene(int targets, int perRound) {
        Log::setStderrEnabled(false);
        GameObject* root = GameObject::create("Level");
        root->tag = "LevelRoot";
        auto* settings = root->addComponent<LevelSettings>();
        for (int i = 0; i < targets; ++i)
            settings->targetList.emplace_back(GameObject::create("T" + std::to_string(i), &root->transform()));
        settings->numberOfTargetsToFindPerRound = perRound;
        settings->setEnabled(false);  // no templates to make here
        lm = GameObject::create("Logic")->addComponent<LevelManager>();
        engine.step(0.02f);  // start(): the count is capped at the list length
        Log::setStderrEnabled(true);
    }
    Engine engine;
    LevelManager* lm = nullptr;
};

TEST(TargetDraw, TwelveTargetsFiveARoundCycleThroughTheList) {
    for (std::uint64_t seed : {1u, 7u, 99u, 2024u}) {
        Random::initState(seed);
        DrawScene s(12, 5);
        std::vector<std::vector<int>> rounds;
        for (int r = 0; r < 4; ++r) {
            s.lm->reInitTargets();
            rounds.push_back(s.lm->remainingTargets);
            ASSERT_EQ(rounds.back().size(), 5u);
        }
        // Rounds 1 and 2: ten different targets.
        std::set<int> firstTen(rounds[0].begin(), rounds[0].end());
        firstTen.insert(rounds[1].begin(), rounds[1].end());
        EXPECT_EQ(firstTen.size(), 10u);
        // Round 3: the last two unseen targets first, then three from the already-hunted pool,
        // which at that moment holds those two as well (so one of them may come again).
        std::set<int> unseen;
        for (int i = 0; i < 12; ++i)
            if (!firstTen.count(i)) unseen.insert(i);
        EXPECT_EQ(std::set<int>(rounds[2].begin(), rounds[2].begin() + 2), unseen);
        for (int i = 2; i < 5; ++i) EXPECT_TRUE(rounds[2][static_cast<size_t>(i)] >= 0 && rounds[2][static_cast<size_t>(i)] < 12);
        // Round 4 starts a fresh cycle: five different targets again.
        EXPECT_EQ(std::set<int>(rounds[3].begin(), rounds[3].end()).size(), 5u);
        EXPECT_EQ(s.lm->notSelectedTargets.size(), 7u);
    }
}

TEST(TargetDraw, CountAboveTheListLengthAndEmptyList) {
    DrawScene six(6, 8);
    EXPECT_EQ(six.lm->numberOfTargetsToFindPerRound, 6);
    six.lm->reInitTargets();
    EXPECT_EQ(std::set<int>(six.lm->remainingTargets.begin(), six.lm->remainingTargets.end()).size(), 6u);

    DrawScene none(0, 5);
    EXPECT_EQ(none.lm->numberOfTargetsToFindPerRound, 0);
    none.lm->reInitTargets();
    EXPECT_TRUE(none.lm->remainingTargets.empty());
    EXPECT_FALSE(none.lm->selectNewTarget());
}

} // namespace
} // namespace tov
