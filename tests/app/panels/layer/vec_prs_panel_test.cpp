// The pen-pressure panel on a recorded stroke of a real picture's vector layer.
#include <QTest>
#include <array>
#include <vector>

#include "app/panels/layer/layer_fixture.h"
#include "app/window/main_window.h"
#include "app/panels/layer/pressure_editor.h"
#include "app/panels/layer/vec_prs_panel.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/canvas/canvas_view.h"
#include "paint/layer/pen_points.h"
#include "paint/seams/app_picture_services.h"

namespace {

using namespace paint;

// The tests build a stroke by hand on the vector layer "c", hand it to the panel and check what
// presses do to the pressures in its path, to the panel's picture and to the layer's pixels. A
// path item has four pressures, and the panel gives each a column 12 pixels wide after a margin of
// 5, so an item takes 48 pixels. Height stands for pressure, from 4096 at the top to 0 at the
// bottom. The panel only refers to the stroke and the view, and must forget them when the stroke,
// the layer or the picture goes.
class VecPrsTest : public LayerPanelTest {
protected:
    VecPrsTest()
    {
        c->vector_flags[0] = 1;
        panel.resize(200, 100);
        panel.show();
    }

    // A stroke of n path items along row 50 from x 20, 20 pixels apart, at the pressure.
    c_pen_points* stroke_of(int n, double pressure)
    {
        auto* stroke = new c_pen_points;
        stroke->path = new vec::Path;
        for (int i = 0; i < n; ++i) {
            vec::PathItem item;
            // With both handles on the anchor, the segments between items are straight.
            item.in = item.out = item.anchor = {20.0 + 20 * i, 50.0};
            std::fill_n(item.pressure, 4, pressure);
            stroke->path->items.push_back(item);
        }
        // The brush is cloned so that the size set next does not alter the program's current
        // brush; release() hands the copy over to the stroke as a plain pointer.
        stroke->brush = current_brush()->clone().release();
        stroke->brush->set_size(10, false);
        c->strokes.push_back(stroke);
        panel.set_points(get_current_canvas_view(), stroke);
        return stroke;
    }
    // The circles drawn: the dark pixels of the panel's columns.
    int drawn_samples()
    {
        const QImage shot = panel.grab().toImage();
        int columns = 0;
        bool inside = false;
        for (int x = 0; x < shot.width(); ++x) {
            bool dark = false;
            for (int y = 0; y < shot.height(); ++y)
                dark = dark || qGray(shot.pixel(x, y)) < 100;
            // A run of dark columns counts once, at its first column, so circles are told apart
            // only while a lighter column lies between them.
            if (dark && !inside)
                ++columns;
            inside = dark;
        }
        return columns;
    }
    std::vector<std::array<uint8_t, 4>> layer_row(int y)
    {
        // The pixels are read from the layer's tiles, which have to be brought up to date with its
        // strokes first.
        c->refresh_object_tiles();
        std::vector<std::array<uint8_t, 4>> row;
        for (int x = 0; x < 100; ++x) {
            std::array<uint8_t, 4> p{};
            c->pixel_at(p.data(), x, y);
            row.push_back(p);
        }
        return row;
    }

    QVecPrs panel;
};

TEST_F(VecPrsTest, OneItemShowsOneSampleAndNItemsFourPerItemButTheLast)
{
    c_pen_points* one = stroke_of(1, 2048);
    EXPECT_EQ(drawn_samples(), 1);
    c->strokes.remove(one);
    delete one;
    stroke_of(3, 2048);
    // The first two items show four samples each and the last one only its first, which makes 9.
    EXPECT_EQ(drawn_samples(), 4 * 2 + 1);
}

TEST_F(VecPrsTest, PressesSetTheSampleUnderThePointerFromItsHeight)
{
    c_pen_points* stroke = stroke_of(2, 1000);
    struct press_case {
        int x, y;
        int item, sample;
        double pressure;
    };
    // The column is (x - 5) / 12, rounded down. For x 77 that is 6, so item 1, sample 2: a press
    // can set the later samples of the last item although they are not drawn. At y 25 of 100 the
    // pressure is 4096 * 0.75 = 3072.
    const press_case cases[] = {
        {5 + 48 + 12 * 2, -30, 1, 2, 4096},  // above the top: full pressure
        {5 + 12, 150, 0, 1, 0},              // below the bottom: none
        {5 + 36, 25, 0, 3, 3072},            // a quarter down
    };
    for (const press_case& k : cases) {
        // A simulated press has to lie inside the widget, so its y is clamped; the drag that
        // follows passes the real y, which may be outside, and the panel must limit the pressure
        // itself.
        QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(k.x, std::clamp(k.y, 0, 99)));
        panel.on_left_drag(k.x, k.y);
        EXPECT_EQ(stroke->path->items[k.item].pressure[k.sample], k.pressure) << k.x;
        panel.on_left_down(k.x, 50);  // back to the middle for the next case
    }
    // Left of and on the margin, and beyond the last item: nothing changes.
    std::vector<double> before;
    for (const vec::PathItem& item : stroke->path->items)
        before.insert(before.end(), item.pressure, item.pressure + 4);
    for (int x : {0, 5, 5 + 48 * 2, 5 + 48 * 2 + 20}) {
        panel.on_left_down(x, 0);
        std::vector<double> now;
        for (const vec::PathItem& item : stroke->path->items)
            now.insert(now.end(), item.pressure, item.pressure + 4);
        EXPECT_EQ(now, before) << x;
    }
}

TEST_F(VecPrsTest, TheReleaseRendersTheStrokeWithItsNewPressures)
{
    c_pen_points* stroke = stroke_of(2, 4096);
    // A release renders the stroke even without a change, which gives the full-pressure row to
    // compare with.
    panel.on_left_up(0, 0);
    ASSERT_NE(stroke->rendered, nullptr);
    const auto full = layer_row(50);
    // x 40 is the anchor of the second item, so the stroke surely covers it.
    EXPECT_GT(full[40][3], 0);
    // Each x lies one pixel inside a column: the four samples of item 0 and the first of item 1.
    // At y 90 the pressure drops to about a tenth.
    for (int x : {5 + 1, 5 + 13, 5 + 25, 5 + 37, 5 + 49})
        panel.on_left_down(x, 90);
    panel.on_left_up(0, 0);
    EXPECT_NE(layer_row(50), full);
    EXPECT_FALSE(stroke->points.empty());
    // Rendering again updates the same stroke and adds no second one to the layer.
    EXPECT_EQ(c->strokes.size(), 1);
}

TEST_F(VecPrsTest, ADeletedStrokeOrAnotherLayerEmptiesThePanel)
{
    stroke_of(2, 2048);
    pic->set_current_layer(a);
    EXPECT_EQ(drawn_samples(), 0);
    EXPECT_EQ(panel.stroke, nullptr);
    // "c" has to be current again before the next stroke, because the panel drops a stroke when
    // another layer is current.
    pic->set_current_layer(c);
    c_pen_points* deleted = stroke_of(2, 2048);
    c->strokes.remove(deleted);
    delete deleted;
    EXPECT_EQ(drawn_samples(), 0);
    EXPECT_EQ(panel.stroke, nullptr);
}

TEST_F(VecPrsTest, ClosingThePictureForgetsTheStrokeAndTheView)
{
    stroke_of(2, 2048);
    ASSERT_NE(panel.view, nullptr);
    fixture.app->close_view(fixture.app->current_view());
    uint8_t done = 1;
    fixture.app->on_idle(&done);  // the idle step frees the closed picture
    EXPECT_EQ(drawn_samples(), 0);
    EXPECT_EQ(panel.stroke, nullptr);
    EXPECT_EQ(panel.view, nullptr);
    // With no stroke and no view, a press, a release and a key must all pass without effect.
    panel.on_left_down(20, 10);
    panel.on_left_up(20, 10);
    QTest::keyClick(&panel, Qt::Key_A);
}

TEST_F(VecPrsTest, TheToolsHandTheStrokeToThePanelOfTheWindow)
{
    auto* stroke = stroke_of(1, 0);
    // stroke_of has already filled the panel, so it is emptied here; otherwise the later check
    // would pass without the hand-over.
    panel.set_points(nullptr, nullptr);
    auto previous = set_vec_prs_sink(nullptr);
    install_vec_prs_sink();
    // The reference lets the test swap the window's own pointer. It must be put back before the
    // test ends, as the panel is destroyed before the application and its window.
    QWidget*& pen_panel = fixture.app->ui_mgr->current_main_form()->pen_pressure_panel;
    QWidget* saved = pen_panel;
    pen_panel = &panel;
    EXPECT_EQ(vec_prs_panel_set_points_in_window(get_current_canvas_view(), stroke), nullptr);
    EXPECT_EQ(panel.stroke, stroke);
    pen_panel = saved;
    set_vec_prs_sink(previous);
}

}  // namespace
