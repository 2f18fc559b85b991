/*
 * Checks that stepping a zoom finds the neighbouring fixed step, also from between two steps; past
 * the last one, 100 stays put going up and drops to 16 going down.
 */
#include "paint/seams/zoom_steps.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoomSteps, TheFixedListStepsUpAndDownAndStopsAtItsEnds)
{
    struct Case {
        double z, next, prev;
    } cases[] = {
        {1.0, 2, 0.75},
        {0.7, 0.75, 0.5},
        {0.33335, 0.5, 0.25},  // compared as int(z x 10000): equal to 0.3333
        {16, 16, 8},
        {0.0625, 0.125, 0.0625},
        {100, 100, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_zoom_step(c.z), c.next) << c.z;
        EXPECT_EQ(prev_zoom_step(c.z), c.prev) << c.z;
    }
    EXPECT_EQ(max_zoom_step(), 16);
    EXPECT_EQ(min_zoom_step(), 0.0625);
}

}  // namespace
