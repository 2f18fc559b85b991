/*
 * Checks a vector of pointers that does not own what it points to. The fixture's items live in a
 * plain array and the vector holds their addresses, so results can be compared by address or by
 * id, and deleting an item would be an error.
 */
#include "paint/base/ptrvector.h"

#include <gtest/gtest.h>

namespace {

struct Item {
    int id;
};

class PtrVectorTest : public testing::Test {
protected:
    void fill(int n) {
        for (int i = 0; i < n && i < 10; ++i) v.push_back(&items[i]);
    }
    Item items[10] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}};
    ptrvector<Item> v;
};

TEST_F(PtrVectorTest, RemoveTakesEveryCopyAndReportsCount) {
    v.push_back(&items[1]);
    v.push_back(&items[2]);
    v.push_back(&items[1]);
    v.push_back(&items[1]);
    EXPECT_EQ(v.remove(&items[1]), 3);
    ASSERT_EQ(v.size(), 1);
    EXPECT_EQ(v[0], &items[2]);
    EXPECT_EQ(v.remove(&items[5]), 0);
    EXPECT_EQ(v.size(), 1);
}

TEST_F(PtrVectorTest, IndexOfFindsFirstIncludingNullSlots) {
    fill(3);
    v.push_back(&items[1]);
    EXPECT_EQ(v.index_of(&items[1]), 1);
    EXPECT_EQ(v.index_of(&items[9]), -1);
    // Growing adds null slots: four entries become six, and the first null is at index 4.
    v.resize(v.size() + 2);
    EXPECT_EQ(v.size(), 6);
    EXPECT_EQ(v.index_of(nullptr), 4);
    v.resize(0);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(items[1].id, 1);  // items are never deleted
}

TEST_F(PtrVectorTest, InsertAndEraseRanges) {
    fill(10);
    // The end is exclusive: items 2, 3 and 4 go, so index 2 now holds id 5. An equal start and end
    // removes nothing.
    v.erase_range(2, 5);
    ASSERT_EQ(v.size(), 7);
    for (int i = 2; i < 7; ++i) EXPECT_EQ(v[i]->id, i + 3);
    v.erase_range(3, 3);
    EXPECT_EQ(v.size(), 7);

    ptrvector<Item> other;
    other.push_back(&items[8]);
    other.push_back(&items[9]);
    v.insert_all(0, other);
    EXPECT_EQ(v[0]->id, 8);
    EXPECT_EQ(v[1]->id, 9);
    v.insert(v.size(), &items[4]);
    EXPECT_EQ(v.back(), &items[4]);
    // Ten entries become twenty. The old first entry, id 8, is copied to index 1 while the
    // original stays at 0.
    v.insert_all(1, v);  // into itself: sees the old contents
    EXPECT_EQ(v.size(), 20);
    EXPECT_EQ(v[1]->id, 8);
}

TEST_F(PtrVectorTest, SwapExchangesContents) {
    fill(3);
    ptrvector<Item> other;
    other.push_back(&items[7]);
    v.swap(other);
    EXPECT_EQ(v.size(), 1);
    EXPECT_EQ(other.size(), 3);
    // Swapping with itself must not lose the contents.
    v.swap(v);
    EXPECT_EQ(v.front(), &items[7]);
}

}  // namespace
