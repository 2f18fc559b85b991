/*
 * Turns mouse events into a view's rotation centre or into the anchor and angle of a mirror axis.
 * Screen positions are converted to picture coordinates before they are stored. The left and right
 * releases both clear the view's active_mode, so a mode lasts for one gesture. The mouse handlers
 * here use the view pointer, so it must be set before the first event.
 */
#include "paint/canvas/ui_mode.h"

#include "paint/base/geometry.h"
#include "paint/canvas/canvas_view.h"
#include "paint/picture/pic.h"
#include "platform/cp932.h"

namespace paint {

namespace {

// Clears only the view's pointer; the mode object and its members stay as they are.
void end_mode(CanvasView* view) { view->active_mode = nullptr; }

}  // namespace

void c_ui_mode_set_rot_center::press(int x, int y, int)
{
    double p[2];
    view->screen_to_picture(x, y, p);
    view->rot_symmetry_centre_x = p[0];
    view->rot_symmetry_centre_y = p[1];
}

void c_ui_mode_set_rot_center::drag(int x, int y, int flags) { press(x, y, flags); }

void c_ui_mode_set_rot_center::release(int, int, int) { end_mode(view); }

void c_ui_mode_set_rot_center::right_release(int, int, int)
{
    if (view->pic) {
        view->rot_symmetry_centre_x = view->pic->width / 2;
        view->rot_symmetry_centre_y = view->pic->height / 2;
    }
    end_mode(view);
}

std::string c_ui_mode_set_rot_center::prompt_text() const
{
    return kvplatform::utf8_to_cp932("キャンバスをクリックして回転対称の中心を指定します。右クリックでリセットします。");
}

void c_ui_mode_set_mirror::press(int x, int y, int)
{
    view->screen_to_picture(x, y, axis_anchor);
}

void c_ui_mode_set_mirror::release(int x, int y, int)
{
    view->screen_to_picture(x, y, axis_second);
    if (axis_second[0] != axis_anchor[0] || axis_second[1] != axis_anchor[1])
        axis_angle = vector_angle(axis_second[1] - axis_anchor[1], axis_second[0] - axis_anchor[0]);
    end_mode(view);
}

void c_ui_mode_set_mirror::right_release(int, int, int)
{
    reset(view->pic ? view->pic->width : 0);
    end_mode(view);
}

void c_ui_mode_set_mirror::reset(int picture_width)
{
    // Integer division: a width of 101 gives 50.
    axis_anchor[0] = picture_width / 2;
    axis_anchor[1] = 0;
    axis_angle = 0;
}

std::string c_ui_mode_set_mirror::prompt_text() const
{
    return kvplatform::utf8_to_cp932("キャンパスをドラッグして対称軸を指定します。右クリックでリセットします。");
}

}  // namespace paint
