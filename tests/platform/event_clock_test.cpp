// The mapping of an input route's clock onto the clock of the messages.
#include <gtest/gtest.h>

#include "platform/event_times.h"

// A route's clock is judged once, from its first stamp: a clock of its own that steps back to
// near the message clock stays a clock of its own, and is taken anew by the offset there.
TEST(EventClock, ARouteIsJudgedFromItsFirstStamp) {
    const struct {
        DWORD stamp, now, time;
    } steps[] = {
        {90000, 61000, 61000}, {90004, 61004, 61004},
        {60008, 61008, 61008},  // stepped back to 1 s behind the message clock
        {60012, 61012, 61012}, {60500, 61500, 61500}, {61020, 62020, 62020},
        {42024, 62024, 62024},  // and to 20 s behind it
        {42030, 62030, 62030},
    };
    kv_event_clock clock;
    for (const auto& step : steps)
        EXPECT_EQ(clock.time_of(step.stamp, step.now), step.time) << step.stamp << " read at " << step.now;
}
