/*
 * Checks that a ruler set deletes the rulers put into it but only refers to its listeners.
 */
#include "paint/layer/ruler_set.h"

#include <gtest/gtest.h>

namespace {

struct CountingListener : paint::RulerSetListener {
    explicit CountingListener(int* alive) : alive(alive) { ++*alive; }
    ~CountingListener() override { --*alive; }
    int* alive;
};

TEST(RulerSetTest, DestroyingTheSetDeletesRulersButLeavesListenersAlive) {
    int alive = 0;
    // Lives on the stack, outside the set's scope; its destructor would bring the count back to 0.
    CountingListener listener(&alive);
    {
        paint::RulerSet set;
        auto* ruler = new paint::RulerData;
        ruler->name = "line";
        ruler->text = std::string(100, 'x');   // a heap string: a leak would show under ASan
        set.rulers.push_back(ruler);
        set.listeners.push_back(&listener);
    }
    EXPECT_EQ(alive, 1);
}

} // namespace
