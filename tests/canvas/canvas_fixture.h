#pragma once
// A canvas view on a 512 x 512 picture with one layer, in a plain toolkit control that forwards
// its mouse operations as the canvas window does, hosted in a TWinHost under the offscreen
// platform. The brush engine, the brush manager, the configuration and the tool state (with its
// default modifier-key table) are published for the test; the picture and the view are current.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/vcvcl/toolkit_fixture.h"
#include "core/vcvcl/twinhost.h"
#include "paint/base/modifier_keys.h"
#include "paint/brush/brush.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/call_log.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_tool_services.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config.h"
#include "paint/settings/config_params.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tools/tablet.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "paint/view/view_host.h"
#include "platform/test_hooks.h"
#include "platform/win32_input.h"
#include "platform/win32_trace.h"

// The control standing in for the canvas window: mouse and wheel go to the view's entries.
class forwarding_control : public sgui::TWinControl2 {
public:
    void on_left_down(int x, int y, WPARAM) override { view->mouse_down(0, x, y); }
    void on_left_up(int x, int y, WPARAM) override { view->mouse_up(0, x, y); }
    void on_right_down(int x, int y, WPARAM) override { view->mouse_down(1, x, y); }
    void on_right_up(int x, int y, WPARAM) override { view->mouse_up(1, x, y); }
    void on_left_drag(int x, int y, WPARAM) override { view->mouse_move(x, y); }
    void on_right_drag(int x, int y, WPARAM) override { view->mouse_move(x, y); }
    void on_hover(int x, int y, WPARAM) override { view->mouse_move(x, y); }
    void on_mouse_wheel(int x, int y, int delta) override { view->wheel(x, y, delta); }

    paint::CanvasView* view = nullptr;
};

// What the view needs of its control.
class control_host : public paint::view_host {
public:
    explicit control_host(TControl* c) : control(c) {}
    HWND window() const override { return control->window; }
    bool has_parent() const override { return control->parent || control->parent_window; }
    int client_width() const override { return control->client_width(); }
    int client_height() const override { return control->client_height(); }
    TCanvas* canvas() const override { return control->canvas; }

    TControl* control;
};

class CanvasTest : public ToolkitTest {
protected:
    static constexpr int kSide = 512;

    void SetUp() override
    {
        ToolkitTest::SetUp();
        old_clock = kvplatform::set_time_source(clock);
        config = std::make_unique<paint::c_config>();
        set_config(config.get());
        config->load();
        brushes = std::make_unique<PublishedBrushMgr>();
        pic = std::make_unique<paint::Pic>(get_tile_mgr(), kSide, kSide);
        layer = pic->layers.insert_new_layer(0);
        pic->rebuild_tree();
        pic->set_current_layer(layer);
        engine = make_engine();
        paint::set_brush_engine(engine.get());
        tool_data.init_default_key_data();
        set_tool_data(&tool_data);
        set_current_pic(pic.get());
        release_keys();
        paint::set_selected_color(paint::Rgb{200, 40, 10});
        (*brushes)->select_tool_brush(paint::TOOL_BRUSH);
        (*brushes)->current_brush()->set_size(10, false);
        paint::clear_canvas_call_log();
        paint::g_packet_counter = 0;
        paint::g_fed_index = 0;
        open_view();
    }

    void TearDown() override
    {
        close_view();
        release_keys();
        set_current_pic(nullptr);
        set_tool_data(nullptr);
        paint::set_brush_engine(nullptr);
        engine.reset();
        pic.reset();
        brushes.reset();
        set_config(nullptr);
        config.reset();
        paint::params::stroke_eraser = true;
        paint::params::canvas_tablet_option_10504 = false;
        paint::tool_modes::shape = 3;
        paint::tool_modes::vec_shape = 6;
        set_key_binding_priority(0);
        kvplatform::set_time_source(old_clock);
        ToolkitTest::TearDown();
    }

    // The engine the view paints with; a test may give a double.
    virtual std::unique_ptr<paint::BrushEngine> make_engine() { return std::make_unique<paint::BrushEngine>(); }

    void open_view()
    {
        control = std::make_unique<forwarding_control>();
        host = std::make_unique<control_host>(control.get());
        view = std::make_unique<paint::CanvasView>(host.get(), control->canvas, pic.get());
        control->view = view.get();
        widget = std::make_unique<TWinHost>(control.get(), host_.get());
        widget->resize(kSide, kSide);
        widget->show();
        view->resize_buffers(kSide, kSide);
        view->set_view(kSide / 2.0, kSide / 2.0, 1, 0, false);
        set_current_canvas_view(view.get());
    }

    // The view first, then its tablet (the view holder's order), then the window.
    void close_view()
    {
        if (!view)
            return;
        paint::c_tablet* tablet = view->tablet;
        view.reset();
        delete tablet;
        widget.reset();
        control.reset();
        host.reset();
    }

    QWidget* canvas_widget() { return kvplatform::widget_for_window(control->window); }

    // Mouse input as Qt delivers it to the canvas window, with the keys held.
    void press(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(canvas_widget(), button, keys(), QPoint(x, y));
        buttons |= button;
    }
    void move(int x, int y)
    {
        const QPoint pos(x, y);
        QMouseEvent event(QEvent::MouseMove, pos, canvas_widget()->mapToGlobal(pos), Qt::NoButton, buttons, keys());
        QApplication::sendEvent(canvas_widget(), &event);
    }
    // A move that waits in the event queue, as moves wait behind a busy moment, until the event
    // loop takes it with the others waiting.
    void post_move(int x, int y)
    {
        const QPoint pos(x, y);
        QCoreApplication::postEvent(canvas_widget(), new QMouseEvent(QEvent::MouseMove, pos, canvas_widget()->mapToGlobal(pos),
                                                                     Qt::NoButton, buttons, keys()));
    }
    void release(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(canvas_widget(), button, keys(), QPoint(x, y));
        buttons &= ~Qt::MouseButtons(button);
    }
    static Qt::KeyboardModifiers keys()
    {
        Qt::KeyboardModifiers held;
        if (GetKeyState(VK_SHIFT) < 0)
            held |= Qt::ShiftModifier;
        if (GetKeyState(VK_CONTROL) < 0)
            held |= Qt::ControlModifier;
        if (GetKeyState(VK_MENU) < 0)
            held |= Qt::AltModifier;
        return held;
    }
    // A press, moves through the points and a release at the last one.
    void drag(const std::vector<QPoint>& points)
    {
        press(points.front().x(), points.front().y());
        for (size_t i = 1; i < points.size(); ++i)
            move(points[i].x(), points[i].y());
        release(points.back().x(), points.back().y());
    }

    // Keys held as the platform reports them (the left-button stages poll them).
    void hold_key(int key)
    {
        kvplatform::set_key_down(key, true);
        tool_data.on_key_down(key);
    }
    void release_keys()
    {
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_SPACE, VK_NONCONVERT, VK_CONVERT})
            kvplatform::set_key_down(key, false);
        held_modifiers() = modifier_state{};
        tool_data.update_temp_tool(paint::TOOL_NONE);
    }

    void select_tool(int tool, int stroke_mode = 1)
    {
        tool_data.set_tool(tool);
        tool_data.stroke_mode = stroke_mode;
        tool_data.update_temp_tool(paint::TOOL_NONE);
    }

    // The layer's pixels, row by row, RGBA.
    std::vector<uint8_t> layer_pixels() const
    {
        std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                layer->pixel_at(&out[(static_cast<size_t>(y) * kSide + x) * 4], x, y);
        return out;
    }
    int alpha_at(int x, int y) const
    {
        uint8_t p[4];
        layer->pixel_at(p, x, y);
        return p[3];
    }

    static DWORD clock() { return now += 1; }
    static inline DWORD now = 100000;

    kvplatform::time_source old_clock = nullptr;
    SettingsFolder folder;
    std::unique_ptr<paint::c_config> config;
    std::unique_ptr<PublishedBrushMgr> brushes;
    std::unique_ptr<paint::Pic> pic;
    paint::Layer* layer = nullptr;
    std::unique_ptr<paint::BrushEngine> engine;
    paint::c_tool_data tool_data;
    std::unique_ptr<forwarding_control> control;
    std::unique_ptr<control_host> host;
    std::unique_ptr<paint::CanvasView> view;
    std::unique_ptr<TWinHost> widget;
    Qt::MouseButtons buttons = Qt::NoButton;
};
