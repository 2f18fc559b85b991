/*
 * Checks how a picture's flat layer list becomes a tree of nodes, and what the rebuild writes back
 * into the layers. Each test lays out a list of names from top to bottom, has the tree built, and
 * compares nodes, parents, depths and effective values. Folders open at their own row and close at
 * an end marker below their content. The tree is a snapshot: after a property of a layer is
 * changed, rebuild_tree must run again before the result can be checked.
 */
#include <gtest/gtest.h>

#include "paint/layer/layer_node.h"
#include "paint/picture/pic_fixture.h"

namespace {

using paint::Layer;
using paint::LayerNode;

class PicTreeTest : public PicTest {
protected:
    // Names are given top-down as in a layer list, while children and layer indices run bottom-up,
    // so the expected orders below are reversed.
    void build(std::initializer_list<const char*> top_down)
    {
        lay_out(pic, top_down);
        pic.rebuild_tree();
    }
    // Gives null for layers that take no part in compositing as nodes of their own, such as end
    // markers and pass-through folders. Nodes are replaced by a rebuild, so look them up afresh
    // after one.
    LayerNode* node(const char* name) const { return named(name)->node; }
    LayerNode* root() const { return pic.root; }
};

TEST_F(PicTreeTest, OrdinaryFolderHoldsItsContentAndDepths)
{
    build({"top", "F", "a", "b", "E", "bottom"});
    EXPECT_EQ(pic.max_folder_depth, 1);
    ASSERT_EQ(root()->children.size(), 3);
    EXPECT_EQ(root()->children[0], node("bottom"));
    EXPECT_EQ(root()->children[1], node("F"));
    EXPECT_EQ(root()->children[2], node("top"));
    ASSERT_EQ(node("F")->children.size(), 2);
    EXPECT_EQ(node("F")->children[0], node("b"));
    EXPECT_EQ(node("F")->children[1], node("a"));
    EXPECT_EQ(node("a")->parent, node("F"));
    EXPECT_EQ(named("a")->parent, named("F"));
    // The end marker belongs to the folder it closes and shares the depth of its content, but gets
    // neither a node nor a row in the list.
    EXPECT_EQ(named("E")->parent, named("F"));
    EXPECT_EQ(named("a")->depth, 1);
    EXPECT_EQ(named("E")->depth, 1);
    EXPECT_EQ(named("F")->depth, 0);
    EXPECT_EQ(named("bottom")->parent, nullptr);
    EXPECT_EQ(named("E")->node, nullptr);
    EXPECT_FALSE(named("E")->listed);
    EXPECT_TRUE(paint::layer_is_inside(named("F"), named("a")));
    EXPECT_FALSE(paint::layer_is_inside(named("F"), named("top")));
    EXPECT_FALSE(paint::layer_is_inside(nullptr, named("a")));
}

TEST_F(PicTreeTest, PassThroughFolderFoldsItsOpacityIntoItsContent)
{
    build({"P", "a", "E", "bottom"});
    named("P")->opacity = 128;
    named("a")->opacity = 255;
    pic.rebuild_tree();
    // 128 * 255 / 255 = 128. The table maps full pixel opacity to the same value, so it has to be
    // refreshed along with eff_opacity.
    EXPECT_EQ(named("a")->eff_opacity, 128);
    EXPECT_EQ(named("a")->opacity_table[255], 128);
    EXPECT_EQ(node("P"), nullptr);
    EXPECT_EQ(node("a")->parent, root());
    EXPECT_EQ(root()->children.size(), 2);
}

TEST_F(PicTreeTest, NestedPassThroughInsideOrdinaryFolder)
{
    build({"F", "P", "a", "E", "E"});
    named("F")->opacity = 100;   // an ordinary folder does not fold its opacity in
    named("P")->opacity = 128;
    named("P")->visible = 0;
    named("a")->opacity = 200;
    pic.rebuild_tree();
    // 128 * 200 / 255 = 100 in integers. Had the ordinary folder's 100 been folded in as well, the
    // result would be 39.
    EXPECT_EQ(named("a")->eff_opacity, 128 * 200 / 255);
    EXPECT_EQ(named("a")->eff_visible, 0);
    EXPECT_EQ(node("a")->parent, node("F"));
    // Depth counts the pass-through folder too, although the node hangs directly under the
    // ordinary one: list nesting and tree nesting differ here.
    EXPECT_EQ(named("a")->depth, 2);
    EXPECT_EQ(pic.max_folder_depth, 2);
}

TEST_F(PicTreeTest, ClippedBottomLayerIsAnOrdinaryChild)
{
    build({"F", "c2", "c1", "base", "E"});
    named("c2")->clipping = 1;
    named("c1")->clipping = 1;
    named("base")->clipping = 1;   // bottom of its level: composited unclipped
    pic.rebuild_tree();
    LayerNode* folder = node("F");
    // Only the base is a child of the folder; the two layers clipped to it hang in its clipped
    // list, lowest first, with the base as their parent.
    ASSERT_EQ(folder->children.size(), 1);
    EXPECT_EQ(folder->children[0], node("base"));
    ASSERT_EQ(node("base")->clipped.size(), 2);
    EXPECT_EQ(node("base")->clipped[0], node("c1"));
    EXPECT_EQ(node("base")->clipped[1], node("c2"));
    EXPECT_EQ(node("c1")->parent, node("base"));
}

TEST_F(PicTreeTest, ClippingOfAPassThroughFolderReachesItsContent)
{
    build({"P", "a", "E", "base"});
    named("P")->clipping = 1;
    pic.rebuild_tree();
    // The layer's own clipping is not set; it takes the folder's, and so lands on the base below
    // the folder instead of among the root's children.
    EXPECT_EQ(named("a")->eff_clipping, 1);
    ASSERT_EQ(root()->children.size(), 1);
    EXPECT_EQ(node("base")->clipped[0], node("a"));
}

TEST_F(PicTreeTest, MissingEndMarkerIsSurvived)
{
    build({"top", "F", "a", "b"});
    EXPECT_EQ(node("b")->parent, node("F"));
    EXPECT_EQ(named("b")->depth, 1);
    // With no marker to find, the folder reaches to the bottom of the list and its lowest layer
    // serves as the end.
    EXPECT_EQ(pic.find_folder_end(named("F")), named("b"));
}

// A stray end marker must neither pop past the bottom of the folder stack nor hide the layers
// below it.
TEST_F(PicTreeTest, LoneEndMarkerIsIgnored)
{
    // Two markers are stray: the first comes before any folder is open, and the last follows the
    // one that has already closed the folder.
    build({"top", "E", "F", "a", "E", "E", "bottom"});
    EXPECT_EQ(pic.max_folder_depth, 1);
    ASSERT_NE(node("bottom"), nullptr);
    ASSERT_NE(node("a"), nullptr);
    EXPECT_EQ(root()->children.size(), 3);
    EXPECT_EQ(node("a")->parent, node("F"));
    EXPECT_EQ(named("bottom")->depth, 0);
    EXPECT_EQ(named("bottom")->parent, nullptr);
    EXPECT_EQ(named("top")->parent, nullptr);
    EXPECT_TRUE(named("bottom")->listed);
}

TEST_F(PicTreeTest, FindFolderEndCountsNesting)
{
    build({"F1", "F2", "a", "E2", "b", "E1", "c"});
    // The inner folder raises the nesting count and E2 lowers it again, so the search for F1 goes
    // on past E2 to its own marker.
    EXPECT_EQ(pic.find_folder_end(named("F1")), named("E1"));
    EXPECT_EQ(pic.find_folder_end(named("F2")), named("E2"));
    // Constructed for this picture but never put into its layer list, so there is no position to
    // search from.
    Layer stranger(&pic);
    EXPECT_EQ(pic.find_folder_end(&stranger), nullptr);
}

TEST_F(PicTreeTest, ClosedFolderHidesItsRowsFromTheList)
{
    build({"top", "F", "a", "E", "bottom"});
    named("F")->section_type = paint::SECTION_CLOSED_FOLDER;
    pic.rebuild_tree();
    EXPECT_FALSE(named("a")->listed);
    EXPECT_TRUE(named("F")->listed);
    // Index 1 is the end marker, counted from the bottom; the search moves up past it and the
    // hidden content to the folder's row.
    EXPECT_EQ(pic.next_listed_layer(1), named("F"));
    // A negative index starts the search at the bottom layer.
    EXPECT_EQ(pic.next_listed_layer(-4), named("bottom"));
    named("top")->listed = 0;
    EXPECT_EQ(pic.next_listed_layer(4), named("top"));   // none listed above: the top layer
}

TEST_F(PicTreeTest, RebuildAndDropLeaveNoStaleNodes)
{
    build({"F", "c", "base", "E"});
    named("c")->clipping = 1;
    pic.rebuild_tree();
    // The second rebuild replaces an existing tree, clipped nodes included; the links must then
    // lead to the new nodes.
    pic.rebuild_tree();
    EXPECT_EQ(node("c")->parent, node("base"));
    pic.drop_tree();
    EXPECT_EQ(root(), nullptr);
    // Dropping the tree must also clear the node pointer in every layer, or they would point to
    // nodes that are gone.
    for (int i = 0; i < pic.layer_count(); ++i)
        EXPECT_EQ(pic.layer_at(i)->node, nullptr);
}

TEST_F(PicTreeTest, EmptyListGivesAnEmptyRoot)
{
    pic.rebuild_tree();
    // A picture without layers still gets a root, so a built tree can be told from a dropped one,
    // whose root is null.
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->children.size(), 0);
    EXPECT_EQ(pic.next_listed_layer(0), nullptr);
}

}  // namespace
