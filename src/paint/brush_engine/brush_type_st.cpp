// The connecting type "ST".
#include "paint/brush_engine/brush_type_st.h"

#include <cstdlib>

#include "paint/brush/brush.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/brush_engine/dab_helpers.h"
#include "paint/brush_engine/sheet_cells.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/stroke_options.h"

namespace paint {

namespace {

bool same_rgb(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

// The picture listener is not registered here: it gets attached only once on_picture_changed
// reports a picture, so watched_picture stays null and no samples are tied to a layer until then.
c_bt_ST::c_bt_ST() : c_brush_type(300) {
    add_app_listener(&app_listener);
    register_brush_ui(&brush_listener);
}

c_bt_ST::~c_bt_ST() {
    if (watched_picture) watched_picture->remove_listener(&picture_listener);
    remove_app_listener(&app_listener);
    // The brush listener leaves the brush manager as it is destroyed.
}

// The old picture loses the listener before the new one gains it, so at most one picture calls
// back and the destructor has just one to leave. A null pic leaves none watched.
void c_bt_ST::app_part::on_picture_changed(Pic* pic) {
    if (owner.watched_picture) owner.watched_picture->remove_listener(&owner.picture_listener);
    if (pic) pic->add_listener(&owner.picture_listener);
    owner.watched_picture = pic;
    owner.points.clear();
}

// Slot 22 is compared with 300, the type number given to the base constructor, so edits to a brush
// that keeps this type leave the samples alone.
void c_bt_ST::brush_part::brush_changed(c_brush* brush, int) {
    if (!brush || brush_int(*brush, 22) != 300) owner.points.clear();
}

void c_bt_ST::begin_stroke() {
    c_brush_type::begin_stroke();
    const uint8_t transparent = is_transparent_color() ? 1 : 0;
    const Rgb rgb = selected_color();
    // Returning before the clear is what lets a new stroke connect to earlier ones in the same
    // colour.
    if (transparent == last_transparent && same_rgb(rgb, last_rgb)) return;
    last_transparent = transparent;
    last_rgb = rgb;
    points.clear();
}

void c_bt_ST::pen_move(double x, double y, double pressure, double time) {
    c_brush_type::pen_move(x, y, pressure, time);
    const std::vector<size_t> joined =
        connect_line_point(points, {x, y, pressure}, brush_int(*brush, 60), brush_int(*brush, 61), c_rand);
    Pic* pic = engine->picture;
    const be_bitmap* sheet = pic ? pic->sheet_bitmap() : nullptr;
    for (size_t k : joined) {
        // Each line looks at the paint the lines before it have left; points of earlier strokes
        // lie where this stroke prepared nothing.
        const line_point s = points[k];
        // The view is built anew for each line, and without a sheet no line is drawn.
        if (sheet && line_point_on_paint(sheet_cells(*sheet, *pic), s))
            draw_segment(x, y, pressure, s.x, s.y, s.pressure, 0, 0);
    }
}

}  // namespace paint
