#include "platform/crt_rand.h"

#include <gtest/gtest.h>

// The first values of the Microsoft C runtime's generator for seed 1 and seed 0.
TEST(CrtRand, MatchesMicrosoftSequence) {
    kvplatform::crt_srand(1);
    const int seed1[] = {41, 18467, 6334, 26500, 19169};
    for (int v : seed1) EXPECT_EQ(kvplatform::crt_rand(), v);
    kvplatform::crt_srand(0);
    const int seed0[] = {38, 7719, 21238, 2437};
    for (int v : seed0) EXPECT_EQ(kvplatform::crt_rand(), v);
    // The state taken anywhere restarts the sequence there.
    const unsigned state = kvplatform::crt_rand_state();
    const int next = kvplatform::crt_rand();
    kvplatform::crt_srand(state);
    EXPECT_EQ(kvplatform::crt_rand(), next);
}
