// The canvas benchmarks' scene: a square picture with one layer, the brush engine, the tool
// state and a canvas view without a window (its client points are screen points), the brush
// tool with the normal brush at size 10 (or the brush tool's brush as a fresh program has it) and
// stroke correction off, in a settings folder of its own.
#pragma once

#include <memory>

#include "paint/brush/brush.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/canvas/canvas_view.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tools/tablet.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"

template <class Engine = paint::BrushEngine>
struct windowless_canvas {
    // side: the picture's width and height; window: the view's; zoom: the view's scale, centred
    // on the picture; vector: the layer is a vector layer; default_brush: the brush is left as
    // it is in a new settings folder.
    windowless_canvas(int side, int window, double zoom, bool vector = false, bool default_brush = false)
        : pic(get_tile_mgr(), side, side)
    {
        using namespace paint;
        layer = pic.layers.insert_new_layer(0);
        if (vector)
            layer->vector_flags[0] = layer->vector_flags[1] = 1;
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        set_brush_engine(&engine);
        engine.threaded_rows = false;
        data.init_default_key_data();
        set_tool_data(&data);
        set_current_pic(&pic);
        mgr->select_tool_brush(TOOL_BRUSH);
        if (!default_brush)
            mgr->current_brush()->set_size(10, false);
        mgr->set_param(mgr->current_brush(), 34, 0);
        view = std::make_unique<CanvasView>(nullptr, nullptr, &pic);
        view->resize_buffers(window, window);
        view->set_view(side / 2.0, side / 2.0, zoom, 0, false);
        set_current_canvas_view(view.get());
    }
    ~windowless_canvas()
    {
        using namespace paint;
        set_current_canvas_view(nullptr);
        delete view->tablet;
        view.reset();
        set_current_pic(nullptr);
        set_tool_data(nullptr);
        set_brush_engine(nullptr);
    }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    paint::Pic pic;
    paint::Layer* layer = nullptr;
    Engine engine;
    paint::c_tool_data data;
    std::unique_ptr<paint::CanvasView> view;
};
