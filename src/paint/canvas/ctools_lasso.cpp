// The lasso (13) and the lasso fill (33): a freehand outline dragged with the mouse or the pen,
// or a polygon clicked while shift (or the key that chose the lasso) is held, collected in the
// picture's work sub-path and shown in the view's overlay path; its end fills or erases the
// layer, or selects or deselects the area.
#include "paint/canvas/ctools.h"

#include <algorithm>
#include <cmath>

#include "paint/base/modifier_keys.h"
#include "paint/brush/tool_textures.h"
#include "paint/canvas/app_commands.h"
#include "paint/canvas/canvas_view.h"
#include "paint/fill/fill_stroke.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/seams/lasso_key.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tablet.h"
#include "paint/tools/tool_types.h"
#include "platform/win32_input.h"

namespace paint {

namespace {

constexpr int32_t kLassoCommand = 35874;
constexpr double kLassoMoveSlop = 5;
constexpr int kLassoShiftKey = 16;

// The screen box spanned by the points, one pixel wider than their difference.
void blit_between(CanvasView* view, std::initializer_list<const double*> points)
{
    double x0 = points.begin()[0][0], x1 = x0, y0 = points.begin()[0][1], y1 = y0;
    for (const double* p : points) {
        x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
    }
    const int left = static_cast<int>(std::floor(std::max(x0, -1e9))) - 1;
    const int top = static_cast<int>(std::floor(std::max(y0, -1e9))) - 1;
    const int right = static_cast<int>(std::ceil(std::min(x1, 1e9))) + 2;
    const int bottom = static_cast<int>(std::ceil(std::min(y1, 1e9))) + 2;
    view->mark_screen_rect_for_blit(left, top, right - left, bottom - top, true);
}

void announce_last_segment(Pic* pic, const SubPath& work)
{
    const int n = work.size();
    if (n >= 2)
        pic->relay_to_listeners_6(reinterpret_cast<intptr_t>(work.item(n - 2)),
                                  reinterpret_cast<intptr_t>(work.item(n - 1)), 2, 1);
}

c_path_item* append_lasso_node(CanvasView* view, SubPath& work, double x, double y)
{
    double p[2];
    view->screen_to_picture(x, y, p);
    const pos2d q{p[0], p[1]};
    c_path_item* item = work.add_item(q, q, q, 1.0, 2.0);
    item->anchor_flag = 0;
    return item;
}

// The overlay's copy of the work sub-path when it is one: the overlay's only sub-path, of the
// size given, whose first node and the node before the work sub-path's newest are the work
// sub-path's (the newest node is the only one that changes between two events).
SubPath* lasso_overlay_copy(CanvasView* view, const SubPath& work, int size)
{
    const int n = work.size();
    if (!view->canvas_path || view->canvas_path->subpaths.size() != 1 || n < 2)
        return nullptr;
    SubPath* shown = view->canvas_path->subpaths[0];
    if (shown->size() != size)
        return nullptr;
    const auto same = [&](int i) {
        return shown->item(i)->anchor.x == work.item(i)->anchor.x && shown->item(i)->anchor.y == work.item(i)->anchor.y;
    };
    return same(0) && same(n - 2) ? shown : nullptr;
}

// The overlay shows the work sub-path as it now is. Its newest node is copied alone when the
// overlay holds the path as it was before it (one node per event): copying the whole path at
// every event would cost a long lasso more than the time between two events.
void show_lasso_path(CanvasView* view, const SubPath& work)
{
    const int n = work.size();
    if (SubPath* shown = lasso_overlay_copy(view, work, n - 1)) {
        shown->items.push_back(new c_path_item(*work.item(n - 1)));
        return;
    }
    if (SubPath* shown = lasso_overlay_copy(view, work, n)) {
        *shown->items[n - 1] = *work.item(n - 1);
        return;
    }
    view->clear_canvas_path();
    view->add_canvas_subpath(work.clone());
}

bool lasso_keep_open_keys_held()
{
    if (params::lasso_shift_key == 1 && held_modifiers().shift)
        return true;
    return lasso_key() != 0 && GetKeyState(lasso_key()) < 0;
}

}  // namespace

void c_ctools::lasso_press(int x, int y, int)
{
    lasso_pressing = 1;
    lasso_tool = view->press_tool;
    if (!lasso_open) {
        lasso_open = 1;
        pic->set_running_command(kLassoCommand, nullptr);
        if (!pic->paths->work_subpath)
            pic->new_work_subpath();
        lasso_press_point[0] = x;
        lasso_press_point[1] = y;
        lasso_moved = 0;
        SubPath& work = *pic->paths->work_subpath;
        append_lasso_node(view, work, x, y);
        announce_last_segment(pic, work);
    }
    c_tablet* tablet = view->get_tablet();
    tablet->poll(x, y);
    tablet->begin_stroke();
    tablet->in_stroke = 1;
}

void c_ctools::lasso_add_point(double x, double y)
{
    if (std::hypot(x - lasso_press_point[0], y - lasso_press_point[1]) > kLassoMoveSlop)
        lasso_moved = 1;
    SubPath* work = pic->paths->work_subpath;
    if (!work || work->size() == 0)
        return;
    double previous[2];
    const pos2d last = work->item(work->size() - 1)->anchor;
    view->picture_to_screen(last.x, last.y, previous);
    append_lasso_node(view, *work, x, y);
    announce_last_segment(pic, *work);
    show_lasso_path(view, *work);
    const double here[2] = {x, y};
    blit_between(view, {here, previous});
}

void c_ctools::lasso_drag(int x, int y, int)
{
    c_tablet* tablet = view->get_tablet();
    tablet->poll(x, y);
    if (!view->pen_in_range) {
        lasso_add_point(x, y);
        return;
    }
    int origin[2];
    to_screen(0, 0, origin);
    while (tablet->next_packet()) {
        const c_tablet_packet& packet = tablet->current;
        if (packet.pressure > 0)
            lasso_add_point(packet.x - origin[0], packet.y - origin[1]);
    }
}

void c_ctools::lasso_release(int x, int y, int flags)
{
    lasso_drag(x, y, flags);
    c_tablet* tablet = view->get_tablet();
    tablet->end_stroke();
    tablet->in_stroke = 0;
    lasso_rubber_end = 0;
    lasso_pressing = 0;
    if (lasso_keep_open_keys_held())
        return;
    if (lasso_moved) {
        lasso_commit();
        return;
    }
    // A click (the pointer never left the press's circle) deselects.
    lasso_open = 0;
    pic->new_work_path();
    view->clear_canvas_path();
    view->mark_all_cells_for_blit();
    pic->set_running_command(0, nullptr);
    run_command(kDeselectAllCommand);
}

void c_ctools::lasso_hover(int x, int y)
{
    SubPath* work = pic ? pic->paths->work_subpath : nullptr;
    if (!lasso_open || lasso_pressing || !work || work->size() < 2)
        return;
    const int n = work->size();
    const double here[2] = {double(x), double(y)};
    double previous[2];
    if (!lasso_rubber_end) {
        lasso_rubber_end = 1;
        const pos2d last = work->item(n - 1)->anchor;
        view->picture_to_screen(last.x, last.y, previous);
        append_lasso_node(view, *work, x, y);
        announce_last_segment(pic, *work);
        show_lasso_path(view, *work);
        blit_between(view, {here, previous});
        return;
    }
    // The rubber-band end follows the pointer.
    c_path_item* end = work->item(n - 1);
    const pos2d before = work->item(n - 2)->anchor;
    view->picture_to_screen(before.x, before.y, previous);
    double old[2];
    view->picture_to_screen(end->anchor.x, end->anchor.y, old);
    double p[2];
    view->screen_to_picture(x, y, p);
    end->in = end->out = end->anchor = pos2d{p[0], p[1]};
    show_lasso_path(view, *work);
    blit_between(view, {here, previous, old});
}

void c_ctools::lasso_key_up(int key)
{
    if (!lasso_open || lasso_pressing)
        return;
    if ((key != 0 && key == lasso_key()) || (params::lasso_shift_key == 1 && key == kLassoShiftKey))
        lasso_commit();
}

void c_ctools::lasso_commit()
{
    // Only an open lasso is closed here: a work path another tool left pending is not the lasso's.
    if (!lasso_open)
        return;
    lasso_open = 0;
    lasso_rubber_end = 0;
    SubPath* work = pic->paths->work_subpath;
    if (!work || work->size() < 2) {
        pic->set_running_command(0, nullptr);
        return;
    }
    c_fill_path_data fill(view);
    fill.add_sub_path(*work);
    const bool fill_tool = lasso_tool == TOOL_LASSO_FILL;
    const c_bitmap<unsigned char>* texture = fill_tool ? lasso_fill_tool_texture() : lasso_tool_texture();
    const bool subtract = tool_modes::subtract != 0;
    if (tool_modes::lasso == 1 || fill_tool) {
        const bool aa = fill_tool ? params::lasso_antialias2 : params::lasso_antialias;
        if (subtract)
            fill.erase_layer(fill_tool ? params::lasso_erase_density2 : params::lasso_erase_density, aa, texture);
        else
            fill.fill_layer(fill_tool ? params::lasso_fill_density2 : params::lasso_fill_density, aa, texture,
                            fill_kernel::plain, fill_engine().colours_from_texture());
    } else if (subtract) {
        fill.deselect_area(256, params::lasso_antialias, texture);
    } else {
        // With the shift key keeping polygons open, shift cannot also mean "add".
        const bool replace = params::lasso_shift_key != 0 ? !params::lasso_add
                                                          : !(params::lasso_add || held_modifiers().shift);
        fill.select_area(256, params::lasso_antialias, texture, replace);
    }
    pic->show_subpath(work, -2, true);
    pic->new_work_path();
    view->clear_canvas_path();
    view->mark_all_cells_for_blit();
    pic->set_running_command(0, nullptr);
}

}  // namespace paint
