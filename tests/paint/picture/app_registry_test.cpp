/*
 * Checks the integer handles that pictures and layers receive from the one current HandleTables
 * object, which is current from its construction to its destruction. Each new object takes the
 * next index, and destroying it marks its record invalid without removing it, so an old index
 * finds nothing rather than a newer object. The tests create the tables before the pictures, since
 * an object made without them keeps handle -1.
 */
#include "paint/seams/app_registry.h"
#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include <memory>

#include "paint/layer/layer.h"
#include "paint/picture/pic.h"

namespace {

using paint::HandleTables;
using paint::Pic;

std::unique_ptr<Pic> new_pic()
{
    return std::make_unique<Pic>(get_tile_mgr(), 10, 10);
}

TEST(HandleTablesTest, PicturesGetIndicesInOrderAndKeepThemInvalidOnceDestroyed)
{
    HandleTables tables;
    EXPECT_EQ(paint::app_handle_tables(), &tables);
    auto first = new_pic();
    auto second = new_pic();
    auto third = new_pic();
    EXPECT_EQ(first->handle, 0);
    EXPECT_EQ(second->handle, 1);
    EXPECT_EQ(third->handle, 2);
    EXPECT_EQ(get_picture_by_handle(1), second.get());

    second.reset();
    EXPECT_EQ(tables.pictures.size(), 3);
    EXPECT_TRUE(paint::a_pic::is_invalid(tables.picture_record(1)));
    EXPECT_EQ(get_picture_by_handle(1), nullptr);
    EXPECT_EQ(get_picture_by_handle(2), third.get());
    // This temporary picture is destroyed at the end of the statement but leaves a fourth record,
    // so index 5 below is still past the end.
    EXPECT_EQ(new_pic()->handle, 3);   // indices are never reused

    for (int index : {-1, 5})
        EXPECT_EQ(get_picture_by_handle(index), nullptr) << index;
    EXPECT_TRUE(paint::a_pic::is_invalid(nullptr));
}

TEST(HandleTablesTest, LayersAndChannelsShareOneTable)
{
    HandleTables tables;
    auto pic = new_pic();
    paint::Layer* bottom = pic->new_layer(0);
    paint::Layer* top = pic->new_layer(1);
    EXPECT_EQ(bottom->handle, 0);
    EXPECT_EQ(top->handle, 1);
    EXPECT_EQ(paint::a_layer::layer(tables.layer_record(1)), top);
    EXPECT_FALSE(paint::a_layer::is_invalid(tables.layer_record(0)));

    pic.reset();
    for (int index : {0, 1}) {
        EXPECT_TRUE(paint::a_layer::is_invalid(tables.layer_record(index))) << index;
        // An invalid record still returns a non-null layer pointer, so a null check proves
        // nothing; is_invalid has to be asked first.
        EXPECT_NE(paint::a_layer::layer(tables.layer_record(index)), nullptr) << index;
    }
    EXPECT_EQ(paint::a_layer::layer(nullptr), nullptr);
    EXPECT_EQ(tables.layer_record(2), nullptr);
}

TEST(HandleTablesTest, WithoutTablesHandlesStayUnset)
{
    // Requires that no tables from an earlier test are still alive.
    ASSERT_EQ(paint::app_handle_tables(), nullptr);
    auto pic = new_pic();
    EXPECT_EQ(pic->handle, -1);
    EXPECT_EQ(pic->new_layer(0)->handle, -1);
    EXPECT_EQ(get_picture_by_handle(0), nullptr);
}

TEST(HandleTablesTest, AnObjectOutlivingItsTablesLeavesTheNextOnesAlone)
{
    auto old_tables = std::make_unique<HandleTables>();
    auto old_pic = new_pic();
    paint::Layer* old_layer = old_pic->new_layer(0);
    EXPECT_EQ(old_layer->handle, 0);
    old_tables.reset();

    HandleTables tables;
    auto pic = new_pic();
    paint::Layer* layer = pic->new_layer(0);
    ASSERT_EQ(pic->handle, 0);
    ASSERT_EQ(layer->handle, 0);
    // Both pictures and both layers have handle 0. The old ones are destroyed while the new tables
    // are current, so clearing records by index alone would invalidate the new objects.
    old_pic.reset();
    EXPECT_EQ(get_picture_by_handle(0), pic.get());
    EXPECT_FALSE(paint::a_layer::is_invalid(tables.layer_record(0)));
}

TEST(HandleTablesTest, OnlyOneSetExistsAtATime)
{
    HandleTables tables;
    // The exception is a plain C string, not a std::exception, and the failed construction must
    // leave the first tables current.
    EXPECT_THROW(HandleTables(), const char*);
    EXPECT_EQ(paint::app_handle_tables(), &tables);
}

}  // namespace
