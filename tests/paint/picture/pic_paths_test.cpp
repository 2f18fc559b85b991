/*
 * Checks which sub-path a picture's path collection treats as current, when it deletes one, and
 * what it tells its listeners. Each test builds a PicPaths on the fixture's listener list, drives
 * it through calls, then compares the calls recorded by PathWatcher and the number of
 * CountedSubPath objects still alive. A current sub-path is either listed in its path or loose,
 * meaning current but in no path's list, and both sorts have to be freed exactly once. The
 * PicPaths is a local of the test body, so it is gone before the fixture's final count of live
 * objects.
 */
#include "paint/picture/pic_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/layer/path.h"
#include "paint/picture/pic_listener.h"

namespace {

using paint::Path;
using paint::PicListener;
using paint::SubPath;

// Counts live sub-paths so that tests can see what was deleted.
class CountedSubPath : public SubPath {
public:
    CountedSubPath() { ++live; }
    // Has to count as well: clone() comes through here, and an implicit copy would skip the
    // increment while the destructor still decrements, driving the count below zero.
    CountedSubPath(const CountedSubPath& other) : SubPath(other), tag(other.tag) { ++live; }
    ~CountedSubPath() override { --live; }
    SubPath* clone() const override { return new CountedSubPath(*this); }
    // Shared by all tests and never reset, so a leak in one test also fails those that follow in
    // the same process. Sub-paths that PicPaths creates itself are not of this type and do not
    // show up here.
    static int live;
    int tag = 0;
};
int CountedSubPath::live = 0;

struct Shown {
    SubPath* sub_path;
    int code;
    int redraw;
    bool operator==(const Shown& o) const
    {
        return sub_path == o.sub_path && code == o.code && redraw == o.redraw;
    }
};

class PathWatcher : public PicListener {
public:
    void subpath_shown(SubPath* s, int32_t code, uint8_t redraw) override
    {
        // The pointer is kept only for comparison. Some recorded sub-paths are already deleted
        // when a test checks the list, so it must not be dereferenced.
        shown.push_back({s, code, redraw});
    }
    void path_added(Path* p) override { added.push_back(p); }
    void current_path_changed(Path* now, Path* old) override { changes.push_back({now, old}); }

    std::vector<Shown> shown;
    std::vector<Path*> added;
    std::vector<std::pair<Path*, Path*>> changes;
};

class PicPathsTest : public testing::Test {
protected:
    PicPathsTest() { listeners.add(&watcher); }
    // Above zero means a leaked sub-path, below zero one deleted twice.
    void TearDown() override { EXPECT_EQ(CountedSubPath::live, 0); }

    // Declared before the list that points to it, so it is destroyed after that list.
    PathWatcher watcher;
    paint::PicListenerList listeners;
};

TEST_F(PicPathsTest, StartsWithEmptyWorkAndSelectionPathsAndNoSavedPath)
{
    paint::PicPaths paths(listeners);
    ASSERT_NE(paths.work_path, nullptr);
    ASSERT_NE(paths.selection_path, nullptr);
    EXPECT_EQ(paths.work_path->subpaths.size(), 0);
    EXPECT_EQ(paths.path_count(), 0);
    EXPECT_EQ(paths.path_at(0), nullptr);
    EXPECT_EQ(paths.current_path, nullptr);
}

TEST_F(PicPathsTest, TwoTempPathsMakeOneTempPathWithTwoSubPaths)
{
    paint::PicPaths paths(listeners);
    paths.begin_temp_path();
    SubPath* first = paths.current_subpath;
    // The first call made the temp path current, so this one appends to it; hence one path_added
    // and one change notification for two calls.
    paths.begin_temp_path();
    ASSERT_EQ(paths.path_count(), 1);
    Path* temp = paths.path_at(0);
    EXPECT_EQ(temp->name, "temp");
    EXPECT_EQ(paths.current_path, temp);
    ASSERT_EQ(temp->subpaths.size(), 2);
    EXPECT_EQ(temp->subpaths[0], first);
    EXPECT_EQ(temp->subpaths[1], paths.current_subpath);
    EXPECT_EQ(watcher.added, std::vector<Path*>{temp});
    ASSERT_EQ(watcher.changes.size(), 1u);
    EXPECT_EQ(watcher.changes[0], std::make_pair(temp, static_cast<Path*>(nullptr)));
}

TEST_F(PicPathsTest, TempPathGoesOnTheCurrentSavedPathWhenThereIsOne)
{
    paint::PicPaths paths(listeners);
    Path* mine = paths.new_saved_path("mine");
    paths.set_current_path(mine);
    paths.begin_temp_path();
    EXPECT_EQ(paths.path_count(), 1);
    EXPECT_EQ(mine->subpaths.size(), 1);
}

TEST_F(PicPathsTest, SetCurrentPathTellsOnlyOnChangeAndRefusesForeignPaths)
{
    paint::PicPaths paths(listeners);
    Path* p1 = paths.new_saved_path("one");
    Path* p2 = paths.new_saved_path("two");
    paths.set_current_path(p1);
    // Gives p1 a current sub-path, so that the switch to p2 below has something to clear.
    paths.begin_temp_path();
    paths.set_current_path(p1);
    // The work path is not among the saved paths, so the call is ignored and p1 stays current.
    paths.set_current_path(paths.work_path);
    EXPECT_EQ(paths.current_path, p1);
    paths.set_current_path(p2);
    EXPECT_EQ(paths.current_subpath, nullptr);
    paths.set_current_path(nullptr);
    // Five calls leave three entries: the repeated p1 and the refused work path report nothing.
    EXPECT_EQ(watcher.changes,
              (std::vector<std::pair<Path*, Path*>>{{p1, nullptr}, {p2, p1}, {nullptr, p2}}));
}

TEST_F(PicPathsTest, ShowPathPassesRedrawOnlyWithTheLastSubPath)
{
    paint::PicPaths paths(listeners);
    for (int i = 0; i < 3; ++i)
        paths.new_work_subpath();
    Path* work = paths.work_path;
    paths.show_path(work, paint::PATH_HIDE, true);
    EXPECT_EQ(watcher.shown, (std::vector<Shown>{{work->subpaths[0], -2, 0},
                                                 {work->subpaths[1], -2, 0},
                                                 {work->subpaths[2], -2, 1}}));
    watcher.shown.clear();
    paths.show_path(work, paint::PATH_SHOW, false);
    EXPECT_EQ(watcher.shown.back(), (Shown{work->subpaths[2], 2, 0}));
    paths.show_path(nullptr, paint::PATH_SHOW, true);
    // Still the three entries of the call before: a null path notifies nobody.
    EXPECT_EQ(watcher.shown.size(), 3u);
}

TEST_F(PicPathsTest, WorkSubPathsAreCopiedDroppedAndReplaced)
{
    paint::PicPaths paths(listeners);
    CountedSubPath source;
    source.tag = 7;
    paths.add_work_subpath(&source);
    ASSERT_EQ(paths.work_path->subpaths.size(), 1);
    // The cast succeeds only if the copy was made through the virtual clone(); a plain SubPath
    // copy would lose the derived type and the tag.
    auto* copy = dynamic_cast<CountedSubPath*>(paths.work_subpath);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &source);
    EXPECT_EQ(copy->tag, 7);
    EXPECT_EQ(CountedSubPath::live, 2);

    paths.drop_work_subpath();
    EXPECT_EQ(paths.work_subpath, nullptr);
    EXPECT_EQ(paths.work_path->subpaths.size(), 0);
    EXPECT_EQ(CountedSubPath::live, 1);
    paths.drop_work_subpath();   // nothing current: nothing happens

    paths.add_work_subpath(&source);
    Path* old = paths.work_path;
    Path* fresh = paths.new_work_path();
    // Compares addresses only; they are sure to differ only if the new path is allocated before
    // the old one is freed.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(paths.work_path, fresh);
    EXPECT_EQ(paths.work_subpath, nullptr);
    EXPECT_EQ(CountedSubPath::live, 1);
}

TEST_F(PicPathsTest, SetSelectionSubPathHidesAndDeletesTheOldOne)
{
    paint::PicPaths paths(listeners);
    paths.new_selection_subpath();
    SubPath* listed = paths.selection_subpath;
    ASSERT_EQ(paths.selection_path->subpaths.size(), 1);

    // Ownership passes to the PicPaths with the next call, so the test never deletes it.
    auto* loose = new CountedSubPath;
    paths.set_selection_subpath(loose);
    EXPECT_EQ(paths.selection_path->subpaths.size(), 0);
    EXPECT_EQ(paths.selection_subpath, loose);
    paths.set_selection_subpath(nullptr);
    EXPECT_EQ(paths.selection_subpath, nullptr);
    EXPECT_EQ(CountedSubPath::live, 0);
    // Replacing gives a hide and then a show, and clearing with null gives just a hide. Creating
    // the listed sub-path sent nothing.
    EXPECT_EQ(watcher.shown, (std::vector<Shown>{{listed, -2, 1}, {loose, 2, 1}, {loose, -2, 1}}));
}

TEST_F(PicPathsTest, LooseSelectionSubPathIsFreedWithItsPathOrThePicture)
{
    {
        paint::PicPaths paths(listeners);
        paths.set_selection_subpath(new CountedSubPath);
        paths.new_selection_path();
        EXPECT_EQ(CountedSubPath::live, 0);
        EXPECT_EQ(paths.selection_subpath, nullptr);
        // This one and the guide sub-path are still set when the scope closes, so the destructor
        // has to free both.
        paths.set_selection_subpath(new CountedSubPath);
        paths.guide_subpath = new CountedSubPath;
    }
    EXPECT_EQ(CountedSubPath::live, 0);
}

TEST_F(PicPathsTest, ReplacingTheWorkSubPathHidesAndFreesTheOldOneAndKeepsTheNewOneLoose)
{
    {
        paint::PicPaths paths(listeners);
        paths.new_work_subpath();
        SubPath* listed = paths.work_subpath;
        auto* loose = new CountedSubPath;
        paths.replace_work_subpath(loose);
        EXPECT_EQ(paths.work_subpath, loose);
        EXPECT_EQ(paths.work_path->subpaths.size(), 0);
        EXPECT_EQ(watcher.shown, (std::vector<Shown>{{listed, -2, 1}, {loose, 2, 1}}));
        paths.replace_work_subpath(new CountedSubPath);   // the loose one is freed
        EXPECT_EQ(CountedSubPath::live, 1);
        paths.new_work_path();                            // and so is the next, with the path
        EXPECT_EQ(CountedSubPath::live, 0);
        paths.replace_work_subpath(new CountedSubPath);   // or when a new one becomes current
        paths.new_work_subpath();
        EXPECT_EQ(CountedSubPath::live, 0);
        // Destroyed before paths, being declared later, which is harmless because the path lists a
        // clone and not this object.
        const CountedSubPath source;
        paths.replace_work_subpath(new CountedSubPath);
        paths.add_work_subpath(&source);
        EXPECT_EQ(CountedSubPath::live, 2);               // the source and its listed copy
        paths.replace_work_subpath(new CountedSubPath);   // the picture frees the last one
    }
    EXPECT_EQ(CountedSubPath::live, 0);
}

TEST_F(PicPathsTest, RulerSubPathsAreCopiedStartedDroppedAndReset)
{
    paint::PicPaths paths(listeners);
    CountedSubPath source;
    paths.add_ruler_subpath(&source);
    SubPath* copy = paths.ruler_subpath;
    EXPECT_NE(copy, &source);
    EXPECT_EQ(CountedSubPath::live, 2);
    paths.begin_ruler_subpath();
    EXPECT_EQ(paths.ruler_path->subpaths.size(), 2);
    EXPECT_NE(paths.ruler_subpath, copy);
    paths.drop_ruler_subpath();
    EXPECT_EQ(paths.ruler_subpath, nullptr);
    // Only the current sub-path was removed; the earlier copy stays listed but does not become
    // current again.
    EXPECT_EQ(paths.ruler_path->subpaths.size(), 1);
    paths.drop_ruler_subpath();   // nothing current: nothing happens
    paths.add_ruler_subpath(&source);
    Path* old = paths.ruler_path;
    paths.reset_ruler_path();
    EXPECT_NE(paths.ruler_path, old);
    EXPECT_EQ(paths.ruler_subpath, nullptr);
    // Before the reset three were alive: the source and two listed copies. Replacing the path
    // deletes both copies, the current one and the one that was merely listed.
    EXPECT_EQ(CountedSubPath::live, 1);   // only the caller's source
    paths.add_ruler_subpath(&source);     // freed with the picture's paths
}

}  // namespace
