#pragma once
// The canvas fixture with its view replaced by a view holder's canvas window (hosted at (30, 20)
// of the test's widget), for the tools driven through the window's mouse input with the keys
// held, and with the recording engine (which paints as the real one does).
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/canvas_fixture.h"
#include "canvas/recording_doubles.h"
#include "paint/layer/pen_points.h"
#include "paint/seams/command_recorder.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/tcui.h"

// Notes every command that starts on the picture while it lives.
class command_notes_probe : public paint::CommandRecorder {
public:
    explicit command_notes_probe(paint::Pic& picture) : pic(picture) { pic.command_recorder = this; }
    ~command_notes_probe() override { pic.command_recorder = nullptr; }
    void command_started(int32_t id, paint::CommandRecorder*) override { ids.push_back(id); }

    paint::Pic& pic;
    std::vector<int32_t> ids;
};

class WindowToolTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        close_view();
        host_->resize(600, 600);
        holder = std::make_unique<paint::c_view>(pic.get(), 0);
        cv = holder->canvas_view;
        hosted = std::make_unique<TWinHost>(holder->window, host_.get());
        hosted->move(30, 20);
        hosted->resize(kSide, kSide);
        hosted->show();
        cv->set_view(kSide / 2.0, kSide / 2.0, 1, 0, false);
        set_current_canvas_view(cv);
        (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
        paint::params::stroke_eraser = false;
    }
    void TearDown() override
    {
        pic->command_recorder = nullptr;
        set_current_canvas_view(nullptr);
        holder.reset();
        hosted.reset();
        paint::tool_modes::gradation = 1;
        paint::tool_modes::lasso = 2;
        CanvasTest::TearDown();
    }
    std::unique_ptr<paint::BrushEngine> make_engine() override { return std::make_unique<recording_engine>(); }
    recording_engine& recorder() { return static_cast<recording_engine&>(*engine); }

    HWND window() const { return holder->window->window; }
    QWidget* window_widget() const { return kvplatform::widget_for_window(window()); }
    void wpress(int x, int y)
    {
        QTest::mousePress(window_widget(), Qt::LeftButton, keys(), QPoint(x, y));
        held_button = true;
    }
    // A move with the button held, or a hover without.
    void wmove(int x, int y)
    {
        const QPoint pos(x, y);
        QMouseEvent event(QEvent::MouseMove, pos, window_widget()->mapToGlobal(pos), Qt::NoButton,
                          held_button ? Qt::LeftButton : Qt::NoButton, keys());
        QApplication::sendEvent(window_widget(), &event);
    }
    void wrelease(int x, int y)
    {
        QTest::mouseRelease(window_widget(), Qt::LeftButton, keys(), QPoint(x, y));
        held_button = false;
    }
    void wclick(int x, int y)
    {
        wpress(x, y);
        wrelease(x, y);
    }
    // A press at the first point, moves through the others and the release at the last.
    void wdrag(const std::vector<QPoint>& points)
    {
        wpress(points.front().x(), points.front().y());
        for (size_t i = 1; i < points.size(); ++i)
            wmove(points[i].x(), points[i].y());
        wrelease(points.back().x(), points.back().y());
    }
    void let_go(int key)
    {
        kvplatform::set_key_down(key, false);
        tool_data.on_key_up(key);
        cv->send_key_up(key, 0);
    }
    int records() const { return pic->undo_stacks().undo.size(); }
    // A straight stroke the engine draws from a to b at full pressure, with a point every 5
    // pixels; the layer's new last stroke.
    paint::c_pen_points* line(vec::Point a, vec::Point b)
    {
        const int before = layer->strokes.size();
        const int n = std::max(2, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 5));
        engine->begin_stroke(pic.get(), cv, paint::TOOL_BRUSH);
        engine->pen_down(a.x, a.y, 4095, 0);
        for (int i = 1; i < n; ++i)
            engine->pen_move(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n, 4095, i);
        engine->pen_up(b.x, b.y, 4095, n);
        engine->end_stroke();
        EXPECT_EQ(layer->strokes.size(), before + 1);
        return layer->strokes.back();
    }
    // The layer's pixels with its vector data drawn into them.
    std::vector<uint8_t> shown_pixels()
    {
        layer->refresh_object_tiles();
        return layer_pixels();
    }
    // The whole layer painted in the selected colour.
    void fill_all_with_layer_colour()
    {
        engine->begin_stroke(pic.get(), cv, paint::PAINT_LAYER_PIXELS);
        engine->fill_layer();
        engine->end_stroke();
    }
    // The selection mask's value at a picture pixel (0 without a selection).
    int selected_at(int x, int y) const
    {
        const paint::c_bitmap_shift<unsigned char>* mask = pic->selection_mask();
        return mask && pic->has_selection ? mask->row(y)[x] : 0;
    }

    std::unique_ptr<paint::c_view> holder;
    paint::CanvasView* cv = nullptr;
    std::unique_ptr<TWinHost> hosted;
    bool held_button = false;
};
