/*
 * Checks an array of fixed capacity that builds its elements in place. The element type can be
 * neither copied nor moved and writes its id to a shared log when destroyed, so the log shows
 * which objects were destroyed and in what order.
 */
#include "paint/base/fixed_array.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Neither copied nor moved; logs its destruction, and refuses to be made from a negative id.
class logged {
public:
    logged(std::vector<int>& log, int id) : log_(log), id_(id)
    {
        // An object whose constructor throws is never destroyed, so a refused id does not reach
        // the log.
        if (id < 0)
            throw std::runtime_error("refused");
    }
    ~logged() { log_.push_back(id_); }
    logged(const logged&) = delete;
    logged& operator=(const logged&) = delete;
    int id() const { return id_; }

private:
    std::vector<int>& log_;
    int id_;
};

TEST(FixedArray, MakesInPlaceAndDestroysLastMadeFirst)
{
    // Declared outside the block because the elements write to it while the array is being
    // destroyed.
    std::vector<int> log;
    {
        paint::fixed_array<logged> a(3);
        a.emplace_back(log, 1);
        a.emplace_back(log, 2);
        a.pop_back();
        EXPECT_EQ(log, std::vector<int>{2});
        a.emplace_back(log, 3);
        a.emplace_back(log, 4);
        // Capacity counts live elements: pop_back freed the place of 2, and 1, 3 and 4 now fill
        // all three.
        EXPECT_THROW(a.emplace_back(log, 5), std::length_error);
        std::string ids;
        for (const logged& x : a)
            ids += std::to_string(x.id());
        EXPECT_EQ(ids, "134");
        EXPECT_EQ(a.back().id(), 4);
    }
    // The 2 comes from pop_back; 4, 3, 1 follow when the block ends.
    EXPECT_EQ(log, (std::vector<int>{2, 4, 3, 1}));
}

TEST(FixedArray, AnObjectThatFailsToBeMadeLeavesTheOthers)
{
    std::vector<int> log;
    {
        paint::fixed_array<logged> a(2);
        a.emplace_back(log, 1);
        EXPECT_THROW(a.emplace_back(log, -1), std::runtime_error);
        EXPECT_EQ(a.size(), 1u);
        paint::fixed_array<logged> empty(0);
        EXPECT_EQ(empty.begin(), empty.end());
    }
    EXPECT_EQ(log, std::vector<int>{1});
}

}  // namespace
