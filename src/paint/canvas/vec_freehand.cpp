// The vector freehand tool: the pointer path of one drag is recorded into the controller's curve
// fitter and, at the release, replaced by a chain of cubics drawn with the current brush as one
// stroke of constant pressure.
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/picture/pic.h"
#include "paint/tools/tablet.h"
#include "paint/view/view_host.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

constexpr int32_t kVecFreehandCommand = 36001;
constexpr int kVecFreehandBrushTool = 2;
constexpr double kVecFreehandPenPressure = 4096;
constexpr double kVecFreehandDrawnPressure = 512;

// Adds the tablet's queued packets with a pressure above 0 to the fitter, in picture points.
void add_queued_packets(CanvasView& view, c_tablet& tablet, c_conv_vec& fitter)
{
    // Packet positions are relative to the screen, the view's to its window, so the client origin
    // is subtracted: with the origin at (300, 200) a packet at (450, 260) becomes (150, 60).
    POINT origin{0, 0};
    if (view.host && view.host->window())
        ClientToScreen(view.host->window(), &origin);
    while (tablet.next_packet()) {
        const c_tablet_packet& packet = tablet.current;
        if (!(static_cast<int>(packet.pressure) > 0))
            continue;
        double p[2];
        view.screen_to_picture(packet.x - origin.x, packet.y - origin.y, p);
        fitter.add_point(p[0], p[1], static_cast<int>(packet.pressure));
    }
}

}  // namespace

// Adds no point itself: the path is gathered by the drags and the release.
void c_ctools::vec_freehand_press(int x, int y, int)
{
    if (!pic || !view)
        return;
    c_tablet* tablet = view->get_tablet();
    tablet->poll(x, y);
    tablet->begin_stroke();
    tablet->in_stroke = 1;
    tablet->packet_flag = 1;
    // Drags read tablet packets only while this is set; the release clears it.
    view->stroke_open = true;
}

void c_ctools::vec_freehand_drag(int x, int y)
{
    if (!pic || !view)
        return;
    c_tablet* tablet = view->get_tablet();
    tablet->poll(x, y);
    // Without a pen the pointer position is the sample, at a fixed pressure.
    if (!view->pen_in_range) {
        double p[2];
        view->screen_to_picture(x, y, p);
        conv_vec->add_point(p[0], p[1], kVecFreehandPenPressure);
        return;
    }
    if (view->stroke_open)
        add_queued_packets(*view, *tablet, *conv_vec);
}

void c_ctools::vec_freehand_release(int x, int y, int)
{
    if (!pic || !view)
        return;
    c_tablet* tablet = view->get_tablet();
    tablet->packet_flag = 0;
    tablet->poll(x, y);
    // Takes in what the pen queued since the last drag. It has to come before the closing point is
    // added, or the path would be out of drawing order.
    if (view->pen_in_range)
        add_queued_packets(*view, *tablet, *conv_vec);
    double p[2];
    view->screen_to_picture(x, y, p);
    // Pen and mouse paths both close at the release position with pressure 0.
    conv_vec->add_point(p[0], p[1], 0);
    tablet->end_stroke();
    tablet->in_stroke = 0;
    view->stroke_open = false;
    BrushEngine* engine = brush_engine();
    if (engine) {
        engine->begin_stroke(pic, view, kVecFreehandBrushTool);
        pic->set_running_command(kVecFreehandCommand, nullptr);
        conv_vec->fit();
        for (int i = 0; i < conv_vec->beziers.size(); ++i) {
            // Curve coordinates are divided by 256 for the engine, so a stored 2560 is drawn at
            // 10.
            const c_cv_bezier& b = *conv_vec->beziers[i];
            engine->draw_bezier_segment({b.p0[0] / 256.0, b.p0[1] / 256.0}, {b.c1[0] / 256.0, b.c1[1] / 256.0},
                                        {b.c2[0] / 256.0, b.c2[1] / 256.0}, {b.p3[0] / 256.0, b.p3[1] / 256.0},
                                        kVecFreehandDrawnPressure, kVecFreehandDrawnPressure);
        }
        engine->end_stroke();
    }
    // Runs with or without an engine, so that the next drag does not continue this path.
    conv_vec->clear();
    pic->set_running_command(0, nullptr);
}

}  // namespace paint
