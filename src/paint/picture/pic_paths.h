#pragma once
// The paths a picture keeps for the drawing tools: the work path (drawn and stroked by the curve
// tools), the ruler path (the outline of the ruler the brush snaps to while it is shown), the
// selection path (the outline a selection tool is drawing) and the named saved paths, one of them
// current. The picture owns every one of them.
#include <cstdint>
#include <memory>
#include <string>

#include "paint/base/ptrvector.h"

namespace paint {

class Path;
class PicListenerList;
class SubPath;

// The base through which the picture owns the drawing tools' perspective grid (the tools build
// the grid; the picture deletes it when it drops or replaces it).
class GridBase {
public:
    virtual ~GridBase() = default;
};

class PicPaths {
public:
    // An empty selection path, then an empty work path.
    explicit PicPaths(const PicListenerList& listeners);
    // Deletes the guide sub-path, the selection path (with the current selection sub-path when
    // the path does not hold it), the work path and the saved paths.
    ~PicPaths();
    PicPaths(const PicPaths&) = delete;
    PicPaths& operator=(const PicPaths&) = delete;

    // Deletes the guide sub-path, the selection path, the work path and the ruler path (the
    // picture's first teardown step); the saved paths stay.
    void drop_drawing_paths();

    // Tells the listeners to show (code 2) or hide (-2) each sub-path of the path; only the
    // last one carries the redraw flag.
    void show_path(Path* path, int32_t code, bool redraw) const;
    void show_subpath(SubPath* sub_path, int32_t code, bool redraw) const;

    Path* new_work_path();
    void drop_work_subpath();
    // A deep copy of the sub-path becomes the current work sub-path, appended to the work path.
    void add_work_subpath(const SubPath* sub_path);
    // Both make a new current work sub-path: a current one the work path does not hold is freed.
    void new_work_subpath();
    // Hides, unlinks and deletes the current work sub-path; the given one (now owned here, not
    // added to the work path's list) becomes current and is shown. Null leaves none current.
    void replace_work_subpath(SubPath* sub_path);

    // The ruler path: a new empty one, with no current ruler sub-path.
    void reset_ruler_path();
    // A new empty sub-path appended to the ruler path becomes current.
    void begin_ruler_subpath();
    // A deep copy of the sub-path (which stays the caller's) appended and made current.
    void add_ruler_subpath(const SubPath* sub_path);
    // Unlinks and deletes the current ruler sub-path; nothing when there is none.
    void drop_ruler_subpath();

    Path* new_selection_path();
    void new_selection_subpath();
    // Hides and deletes the current selection sub-path; a non-null sub-path (now owned here,
    // not added to the selection path) then becomes current and is shown.
    void set_selection_subpath(SubPath* sub_path);

    // Makes the saved path "temp" current when no saved path is, then starts a new sub-path on
    // the current saved path.
    void begin_temp_path();
    // A new saved path with the name, announced to the listeners.
    Path* new_saved_path(const std::string& name);
    // Null or one of the saved paths; anything else is ignored.
    void set_current_path(Path* path);
    int path_count() const { return saved_paths.size(); }
    Path* path_at(int index) const;

    Path* work_path = nullptr;
    SubPath* work_subpath = nullptr;
    Path* ruler_path = nullptr;
    SubPath* ruler_subpath = nullptr;
    std::unique_ptr<GridBase> grid;     // the current perspective grid, or null
    SubPath* brush_cursor_subpath = nullptr;  // the brush outline at the cursor; owned
    SubPath* guide_subpath = nullptr;   // set by the drawing tools; owned
    SubPath* selection_subpath = nullptr;
    Path* selection_path = nullptr;
    Path* temp_path = nullptr;
    Path* current_path = nullptr;
    SubPath* current_subpath = nullptr;
    ptrvector<Path> saved_paths;        // owned

private:
    // Deletes the current work sub-path when the work path does not hold it.
    void drop_loose_work_subpath();
    // Deletes the current selection sub-path when the selection path does not hold it.
    void drop_loose_selection_subpath();

    const PicListenerList& listeners_;
};

}  // namespace paint
