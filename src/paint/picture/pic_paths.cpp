/*
 * Owns and swaps the paths the drawing tools edit, and tells the picture's listeners when
 * sub-paths are shown or hidden and saved paths are added or switched. The work, ruler, selection
 * and saved paths are each paired with a current sub-path pointer, which for work and selection
 * may also point at a loose sub-path outside the path's list. A listed sub-path goes with its
 * path, but a loose one must be freed separately, hence the membership checks. When a whole path
 * is replaced, the new one is allocated first, so a failed allocation leaves the old one in place.
 */
#include "paint/picture/pic_paths.h"

#include <memory>

#include "paint/layer/path.h"
#include "paint/picture/pic_listener.h"

namespace paint {

namespace {

// A new empty sub-path appended to the path; returns it.
SubPath* append_new_subpath(Path* path)
{
    // The unique_ptr frees the sub-path if push_back throws; once listed, the path holds it.
    auto sub_path = std::make_unique<SubPath>();
    path->subpaths.push_back(sub_path.get());
    return sub_path.release();
}

}  // namespace

PicPaths::PicPaths(const PicListenerList& listeners) : listeners_(listeners)
{
    auto selection = std::make_unique<Path>();
    auto ruler = std::make_unique<Path>();
    // Allocated last because it is a raw pointer: nothing after it can throw, and the two paths
    // above are still guarded, as a failed constructor runs no destructor.
    work_path = new Path;
    ruler_path = ruler.release();
    selection_path = selection.release();
}

PicPaths::~PicPaths()
{
    drop_drawing_paths();
    for (int i = 0; i < saved_paths.size(); ++i)
        delete saved_paths[i];
    saved_paths.resize(0);
}

void PicPaths::drop_drawing_paths()
{
    delete guide_subpath;
    guide_subpath = nullptr;
    delete brush_cursor_subpath;
    brush_cursor_subpath = nullptr;
    grid.reset();
    // Loose sub-paths go before their paths, because the membership test reads the path's list.
    // The pointers are nulled so that the destructor can run this again after an earlier teardown.
    drop_loose_selection_subpath();
    selection_subpath = nullptr;
    delete selection_path;
    selection_path = nullptr;
    drop_loose_work_subpath();
    delete work_path;
    work_path = nullptr;
    delete ruler_path;
    ruler_path = nullptr;
    ruler_subpath = nullptr;
}

void PicPaths::show_path(Path* path, int32_t code, bool redraw) const
{
    if (!path)
        return;
    const int n = path->subpaths.size();
    // With three sub-paths and redraw set, the flags sent are 0, 0, 1; an empty path sends
    // nothing.
    for (int i = 0; i < n; ++i)
        show_subpath(path->subpaths[i], code, redraw && i == n - 1);
}

void PicPaths::show_subpath(SubPath* sub_path, int32_t code, bool redraw) const
{
    listeners_.notify(&PicListener::subpath_shown, sub_path, code, uint8_t(redraw ? 1 : 0));
}

Path* PicPaths::new_work_path()
{
    auto fresh = std::make_unique<Path>();
    drop_loose_work_subpath();
    delete work_path;
    work_path = fresh.release();
    return work_path;
}

void PicPaths::drop_work_subpath()
{
    work_path->subpaths.remove(work_subpath);
    delete work_subpath;
    work_subpath = nullptr;
}

void PicPaths::add_work_subpath(const SubPath* sub_path)
{
    if (!sub_path)
        return;
    // Cloned before the old one is dropped, so the argument may be the current work sub-path
    // itself.
    std::unique_ptr<SubPath> copy(sub_path->clone());
    work_path->subpaths.push_back(copy.get());
    drop_loose_work_subpath();
    work_subpath = copy.release();
}

void PicPaths::new_work_subpath()
{
    drop_loose_work_subpath();
    work_subpath = append_new_subpath(work_path);
}

void PicPaths::replace_work_subpath(SubPath* sub_path)
{
    if (work_subpath) {
        show_subpath(work_subpath, PATH_HIDE, true);
        drop_work_subpath();
    }
    // Left out of the work path's list, so a later drop_loose_work_subpath deletes it.
    work_subpath = sub_path;
    if (sub_path)
        show_subpath(sub_path, PATH_SHOW, true);
}

void PicPaths::reset_ruler_path()
{
    auto fresh = std::make_unique<Path>();
    ruler_subpath = nullptr;
    delete ruler_path;
    ruler_path = fresh.release();
}

void PicPaths::begin_ruler_subpath()
{
    ruler_subpath = append_new_subpath(ruler_path);
}

void PicPaths::add_ruler_subpath(const SubPath* sub_path)
{
    if (!sub_path)
        return;
    std::unique_ptr<SubPath> copy(sub_path->clone());
    ruler_path->subpaths.push_back(copy.get());
    ruler_subpath = copy.release();
}

void PicPaths::drop_ruler_subpath()
{
    if (!ruler_subpath)
        return;
    ruler_path->subpaths.remove(ruler_subpath);
    delete ruler_subpath;
    ruler_subpath = nullptr;
}

Path* PicPaths::new_selection_path()
{
    auto fresh = std::make_unique<Path>();
    drop_loose_selection_subpath();
    selection_subpath = nullptr;
    delete selection_path;
    selection_path = fresh.release();
    return selection_path;
}

void PicPaths::new_selection_subpath()
{
    selection_subpath = append_new_subpath(selection_path);
}

void PicPaths::set_selection_subpath(SubPath* sub_path)
{
    if (selection_subpath) {
        show_subpath(selection_subpath, PATH_HIDE, true);
        selection_path->subpaths.remove(selection_subpath);
        delete selection_subpath;
        selection_subpath = nullptr;
    }
    if (!sub_path)
        return;
    selection_subpath = sub_path;
    show_subpath(sub_path, PATH_SHOW, true);
}

void PicPaths::begin_temp_path()
{
    if (!current_path) {
        // temp_path is remembered when another path becomes current, so a later call with none
        // current reuses it.
        if (!temp_path)
            temp_path = new_saved_path("temp");
        set_current_path(temp_path);
    }
    current_subpath = append_new_subpath(current_path);
}

Path* PicPaths::new_saved_path(const std::string& name)
{
    auto path = std::make_unique<Path>();
    path->name = name;
    saved_paths.push_back(path.get());
    Path* added = path.release();
    listeners_.notify(&PicListener::path_added, added);
    return added;
}

void PicPaths::set_current_path(Path* path)
{
    // Choosing the current path again returns here and keeps current_subpath; a real change clears
    // it.
    if (path == current_path || (path && saved_paths.index_of(path) < 0))
        return;
    Path* old = current_path;
    current_subpath = nullptr;
    current_path = path;
    listeners_.notify(&PicListener::current_path_changed, path, old);
}

Path* PicPaths::path_at(int index) const
{
    return index >= 0 && index < saved_paths.size() ? saved_paths[index] : nullptr;
}

void PicPaths::drop_loose_work_subpath()
{
    // A listed sub-path is only forgotten here, since its path still holds it; an index below 0
    // means loose.
    if (work_subpath && work_path && work_path->subpaths.index_of(work_subpath) < 0)
        delete work_subpath;
    work_subpath = nullptr;
}

void PicPaths::drop_loose_selection_subpath()
{
    if (selection_subpath && selection_path->subpaths.index_of(selection_subpath) < 0)
        delete selection_subpath;
    selection_subpath = nullptr;
}

}  // namespace paint
