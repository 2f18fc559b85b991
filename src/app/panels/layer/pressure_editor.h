#pragma once
// Holds QVecPrs.
// The pen-pressure panel ("vec_prs_panel"): the pressure samples along one recorded vector
// stroke of the current layer as small circles, four per path item and the last item's first.
// Pressing or dragging sets a sample's height; the release renders the stroke again with its new
// pressures and shows it at once in its view.
#include "core/cwidget.h"

namespace paint {
class CanvasView;
class c_pen_points;
}  // namespace paint

class QVecPrs : public CWidget {
public:
    QVecPrs();

    // The stroke the vector tools selected and the view that shows it (neither owned).
    void set_points(paint::CanvasView* view, paint::c_pen_points* stroke);
    // The stroke while it is still one of the current layer's, else null (forgetting it, and the
    // view once there is no current picture).
    paint::c_pen_points* checked_stroke();
    // The view while its canvas handle is valid, else null (forgetting it).
    paint::CanvasView* checked_view();

    void on_left_down(int x, int y) override;
    void on_left_drag(int x, int y) override;
    void on_left_up(int x, int y) override;

    paint::c_pen_points* stroke = nullptr;
    paint::CanvasView* view = nullptr;
    int view_handle = -1;
    int left_margin = 5;
    int spacing = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Makes the panel's sink the one the tools hand their strokes to.
void install_vec_prs_sink();
