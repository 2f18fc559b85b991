#pragma once
// A picture with one current layer, a published brush manager and a brush engine whose normal
// type remembers every dab it draws.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "platform/win32_time.h"

struct DrawnDab {
    double x, y, radius, pressure;
    bool operator==(const DrawnDab& o) const {
        return x == o.x && y == o.y && radius == o.radius && pressure == o.pressure;
    }
};

// The normal type, remembering each dab before drawing it.
class RecordingNormal : public paint::c_bt_normal {
public:
    void draw_dab(double x, double y, double radius, paint::dab_color colour, paint::brush_kernel kernel) override {
        dabs.push_back({x, y, radius, dab_pressure});
        c_bt_normal::draw_dab(x, y, radius, colour, kernel);
    }
    std::vector<DrawnDab> dabs;
};

class EngineTest : public testing::Test {
protected:
    explicit EngineTest(int width = 256, int height = 192) : pic(get_tile_mgr(), width, height) {
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        auto type = std::make_unique<RecordingNormal>();
        type->engine = &engine;
        normal = type.get();
        engine.brush_types[0] = std::move(type);
        paint::set_selected_color(paint::Rgb{200, 100, 50});
        paint::stamp_first_dab = 0;
        publish_stroke_mode(nullptr);
        set(2, 256);
        set(12, 0);
        brush().set_size(8, false);
    }
    ~EngineTest() override {
        paint::stamp_first_dab = 0;
        paint::set_selected_color(paint::Rgb{});
    }

    paint::c_brush& brush() const { return *mgr->current_brush(); }
    void set(int n, double v) const { mgr->set_param(mgr->current_brush(), n, v); }

    // A freehand stroke through the samples (x, y, pressure), one millisecond apart.
    void stroke(const std::vector<std::array<double, 3>>& samples, int tool = paint::PAINT_BRUSH) {
        engine.begin_stroke(&pic, nullptr, tool);
        for (size_t i = 0; i < samples.size(); ++i) {
            const auto& s = samples[i];
            if (i == 0) engine.pen_down(s[0], s[1], s[2], 1.0 + i);
            else engine.pen_move(s[0], s[1], s[2], 1.0 + i);
        }
        const auto& last = samples.back();
        engine.pen_up(last[0], last[1], last[2], 1.0 + samples.size());
        engine.end_stroke();
        if (idle_after_stroke) pic.idle_compress(timeGetTime() + 50);
    }

    // Red, green, blue, alpha of the layer at (x, y).
    std::array<int, 4> pixel(int x, int y) const {
        uint8_t out[4];
        layer->pixel_at(out, x, y);
        return {out[0], out[1], out[2], out[3]};
    }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    paint::Pic pic;
    paint::Layer* layer = nullptr;
    paint::BrushEngine engine;
    RecordingNormal* normal = nullptr;
    bool idle_after_stroke = false;  // the program's idle work after each stroke
};
