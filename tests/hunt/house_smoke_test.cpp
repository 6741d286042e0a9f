/*
 * Starts House and checks that a round is running with its target on layer 8 and no error in the
 * log.
 */
#include "HuntFixture.h"

namespace tov {
namespace {

using HouseLevel = test::HuntFixture;

TEST_F(HouseLevel, CountdownLeadsIntoTheFirstTarget) {
    // Opened before startLevel so that it catches the start-up lines.
    LogCapture log;
    startLevel("House");

    EXPECT_TRUE(lm().isGameActive);
    EXPECT_EQ(lm().currentTarget->layer, 8);
    EXPECT_TRUE(log.has(LogLevel::Info, "Starting NO AR Initializer!"));
    EXPECT_TRUE(log.has(LogLevel::Info, "Levelinitializer started!"));
    EXPECT_TRUE(log.has(LogLevel::Info, "runCountdownAnimation"));
    for (auto& l : log.lines())
        if (l.level == LogLevel::Error) ADD_FAILURE() << l.text;
}

} // namespace
} // namespace tov
