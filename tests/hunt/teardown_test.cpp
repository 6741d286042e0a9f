// Taking a level apart piece by piece: the round logic keeps its gesture recogniser by handle,
// so whichever of the two goes first, the other never follows a dangling pointer, and the
// gestures the round logic added are taken off a recogniser that outlives it.

#include "HuntFixture.h"

namespace tov {
namespace {

class Teardown : public test::HuntFixture {
protected:
    TouchGestureRecognizer* recogniser() {
        return lm().gameObject().getComponentInChildren<TouchGestureRecognizer>(true);
    }
};

TEST_F(Teardown, TheRecogniserGoingFirstLeavesTheRoundLogicNothingToFollow) {
    startLevel("House");
    TouchGestureRecognizer* rec = recogniser();
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->gestures().size(), 5u);
    GameObject& level = lm().gameObject();
    LogCapture log;
    destroy(&rec->gameObject());
    engine->step(kDt);
    destroy(&level);  // the round logic's onDestroy runs after its recogniser is gone
    engine->step(kDt);
    EXPECT_FALSE(LevelManager::singleton);
    for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(Teardown, TheRoundLogicGoingFirstTakesItsGesturesOffTheRecogniser) {
    startLevel("House");
    Ref<TouchGestureRecognizer> rec(recogniser());
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->gestures().size(), 5u);
    destroy(&lm());
    engine->step(kDt);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->gestures().empty());
}

} // namespace
} // namespace tov
