// The vector-stroke file's body: written from a layer's strokes, read and replayed into one.
#include "paint/picture/pic_nv.h"

#include <cmath>
#include <utility>

#include "paint/base/c_stream.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/seams/stroke_options.h"
#include "paint/seams/app_services.h"
#include "paint/seams/stroke_replay.h"
#include "paint/undo/undo_data.h"

namespace paint {

const char* const kNvNewerVersionMessage =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81\x42"
    "\x90\x56\x82\xB5\x82\xA2\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xC9\x83\x6F\x81\x5B\x83\x57\x83\x87"
    "\x83\x93\x83\x41\x83\x62\x83\x76\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42";

namespace {

// The live colour and current brush, given back however the replays end.
class live_look_scope {
public:
    live_look_scope() : colour_(selected_color()), mgr_(get_brush_mgr()), brush_(mgr_ ? mgr_->current_brush() : nullptr)
    {
    }
    ~live_look_scope()
    {
        if (mgr_ && brush_)
            mgr_->set_current_brush(brush_, false);
        set_selected_color(colour_);
    }
    live_look_scope(const live_look_scope&) = delete;
    live_look_scope& operator=(const live_look_scope&) = delete;

    void wear(const c_pen_points& stroke) const
    {
        // The stroke keeps 16 bits for a channel and the live colour 8, so the high byte is taken:
        // 0x8040 gives 0x80.
        set_selected_color(Rgb{uint8_t(stroke.color[2] >> 8), uint8_t(stroke.color[1] >> 8), uint8_t(stroke.color[0] >> 8)});
        if (mgr_ && stroke.brush)
            mgr_->set_current_brush(stroke.brush, false);
    }

private:
    Rgb colour_;
    // mgr_ has to stay declared before brush_: members are initialised in declaration order, and
    // brush_ is read through mgr_.
    c_brush_mgr* mgr_;
    c_brush* brush_;
};

void nv_drop_rendered(Layer* layer, c_pen_points* stroke)
{
    if (!stroke->rendered)
        return;
    // The object leaves the layer before the delete, so the layer is not left holding a freed
    // pointer; the null set afterwards makes a second call do nothing.
    layer->remove_vec_object(stroke->rendered);
    delete stroke->rendered;
    stroke->rendered = nullptr;
}

}  // namespace

nv_body read_nv_body(c_read_stream& in, int width, int height)
{
    nv_body body;
    if (in.read_int32() != kNvMagic)
        throw "error";
    // The layout after this field may differ in a newer version, so reading stops here; the caller
    // learns of it from the flag, not from an exception.
    if (in.read_int32() > kNvVersion) {
        body.newer_version = true;
        return body;
    }
    const int32_t stored_width = in.read_int32();
    const int32_t stored_height = in.read_int32();
    if (stored_width <= 0 || stored_height <= 0 || width <= 0 || height <= 0)
        throw "error";
    // A stored 1000 x 1000 read into 2000 x 8000 gives scales 2 and 8, and size_scale = sqrt(16) =
    // 4. The sides become doubles first, so their products cannot overflow an int.
    const double x_scale = double(width) / stored_width;
    const double y_scale = double(height) / stored_height;
    const double size_scale =
        std::sqrt(double(width) * double(height) / (double(stored_width) * double(stored_height)));
    // The smallest stroke record: two counts, the colour, the end tag and two field bytes, the
    // path flag.
    const int32_t count = read_nv_count(in, 4 + 4 + 6 + 1 + 2 + 1);
    for (int32_t i = 0; i < count; ++i) {
        auto stroke = std::make_unique<c_pen_points>();
        // A stroke is read against the brush of the one before it, null for the first, as write_nv
        // wrote it. Sizes are therefore scaled only after the loop: scaled here, the next stroke
        // would be read against a changed brush.
        stroke->read_nv_stroke(body.strokes.empty() ? nullptr : body.strokes.back()->brush, x_scale, y_scale, in);
        body.strokes.push_back(std::move(stroke));
    }
    // The size kept, like the points, is the float32 the writer stores.
    for (const auto& stroke : body.strokes)
        stroke->brush->set_size(static_cast<float>(stroke->brush->size() * size_scale), false);
    return body;
}

bool Pic::write_nv(Layer* layer, c_write_stream& out)
{
    out.write_int32(kNvMagic);
    out.write_int32(kNvVersion);
    out.write_int32(width);
    out.write_int32(height);
    out.write_int32(layer->strokes.size());
    const c_brush* previous = nullptr;
    for (int i = 0; i < layer->strokes.size(); ++i) {
        const c_pen_points* stroke = layer->strokes.at(i);
        stroke->write_nv_stroke(previous, out);
        previous = stroke->brush;
    }
    return true;
}

bool Pic::read_nv(Layer* layer, c_read_stream& in)
{
    // Everything is parsed before the layer is touched, so a damaged file throws out of here with
    // the layer as it was.
    nv_body body = read_nv_body(in, width, height);
    if (body.newer_version) {
        show_message_box(kNvNewerVersionMessage, 0);
        return false;
    }
    replay_nv_strokes(layer, std::move(body.strokes));
    return true;
}

void Pic::replay_nv_strokes(Layer* layer, std::vector<std::unique_ptr<c_pen_points>> strokes)
{
    // This vector takes over the layer's strokes, the old ones first so that they are replayed
    // before the new; the layer's list is then emptied and filled again by the replay.
    std::vector<std::unique_ptr<c_pen_points>> all;
    for (int i = 0; i < layer->strokes.size(); ++i)
        all.emplace_back(layer->strokes.at(i));
    layer->strokes.resize(0);
    for (auto& stroke : strokes)
        all.push_back(std::move(stroke));
    Layer* was_current = current_layer();
    set_current_layer(layer);
    size_t next = 0;
    try {
        const live_look_scope look;
        for (; next < all.size(); ++next) {
            c_pen_points* stroke = all[next].get();
            nv_drop_rendered(layer, stroke);
            look.wear(*stroke);
            // The record is dropped at the end of the pass instead of being pushed, so no undo
            // step is made from it here.
            std::unique_ptr<UndoData> record(paint::rerender_vector_stroke(*this, stroke_replay_engine(), layer, stroke));
            all[next].release();   // back in the layer's list
        }
    } catch (...) {
        // A replay that fails loses no stroke: those not drawn go back into the list undrawn.
        for (; next < all.size(); ++next)
            if (!layer_owns_stroke(layer, all[next].get()))
                layer->strokes.push_back(all[next].get());
        // Every stroke is in the layer's list by now, so the vector must let go of them or its
        // destructor would free them; for those already released this does nothing.
        for (auto& stroke : all)
            stroke.release();
        throw;
    }
    if (was_current && was_current != layer)
        set_current_layer(was_current);
}

}  // namespace paint
