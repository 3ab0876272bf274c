/*
 * Checks tick and millisecond conversion through the counter frequency, and that a later reading
 * is not below an earlier one; partial milliseconds are dropped.
 */
#include "core/elapsed_time.h"
#include "core/link_services.h"

#include <gtest/gtest.h>

TEST(Clock, TicksAndMillisecondsConvertThroughTheFrequency) {
    int64_t t0 = ElapsedTime();
    ASSERT_GT(GetCounterFrequency(), 0);
    EXPECT_GE(ElapsedTime(), t0);
    int64_t nFrequency = GetCounterFrequency();
    EXPECT_EQ(1000, TicksToMsec(nFrequency));
    EXPECT_EQ(nFrequency, MsecToTicks(1000));
    EXPECT_EQ(0, TicksToMsec(nFrequency / 1000 - 1)) << "truncates";
    EXPECT_GE(ElapsedTimeMsec(), 0);
}
