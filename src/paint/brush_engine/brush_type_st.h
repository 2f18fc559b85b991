#pragma once
// The connecting type "ST" (300): every dab, plus lines from each pen sample to the nearby
// earlier samples of this stroke and of earlier strokes that lie on paint. The samples are kept
// from stroke to stroke until the colour, the transparent mode, the current picture, the tool,
// the current layer or the brush changes.
#include <cstdint>
#include <vector>

#include "paint/base/hsv.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush_engine/brush_particles.h"
#include "paint/brush_engine/brush_type.h"
#include "paint/picture/pic_listener.h"
#include "paint/seams/app_listener.h"

namespace paint {

class Pic;

class c_bt_ST : public c_brush_type {
public:
    // Follows the application, the current picture and the brushes from here on.
    c_bt_ST();
    ~c_bt_ST() override;

    // The samples may be recorded only while none are kept.
    bool records_points() override { return points.empty(); }
    void cancel() override { points.clear(); }
    void reset_points() override { points.clear(); }
    // The samples of earlier strokes stay unless the colour or the transparent mode changed.
    void begin_stroke() override;
    // The base walk, then the lines from the sample to the kept samples it reaches.
    void pen_move(double x, double y, double pressure, double time) override;

    std::vector<line_point> points;
    Pic* watched_picture = nullptr;  // the picture its picture listener is registered with
    uint8_t last_transparent = 0;
    Rgb last_rgb;

private:
    class app_part : public AppListener {
    public:
        explicit app_part(c_bt_ST& owner) : owner(owner) {}
        void on_picture_changed(Pic* pic) override;
        void on_tool_changed(int) override { owner.points.clear(); }

    private:
        c_bt_ST& owner;
    };
    class picture_part : public PicListener {
    public:
        explicit picture_part(c_bt_ST& owner) : PicListener("ST"), owner(owner) {}
        void current_layer_changed(Layer*, Layer*) override { owner.points.clear(); }

    private:
        c_bt_ST& owner;
    };
    class brush_part : public q_brush_ui {
    public:
        explicit brush_part(c_bt_ST& owner) : owner(owner) {}
        void current_brush_switched(c_brush*, c_brush*) override { owner.points.clear(); }
        void brush_changed(c_brush* brush, int code) override;

    private:
        c_bt_ST& owner;
    };

    app_part app_listener{*this};
    picture_part picture_listener{*this};
    brush_part brush_listener{*this};
};

}  // namespace paint
