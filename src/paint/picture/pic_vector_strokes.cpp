#include "paint/picture/pic_vector_strokes.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/seams/stroke_replay.h"
#include "paint/undo/undo_paint_data.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_vector_records.h"

namespace paint {

namespace {

CBrushEngine& engine_or_nop(CBrushEngine* engine)
{
    if (!engine)
        throw "nop";
    return *engine;
}

// A record without its layer or stroke is damaged.
void require(const Layer* layer, const c_pen_points* stroke)
{
    if (!layer || !stroke)
        throw "error";
}

// Takes the stroke's rendered pixels out of the layer.
void delete_rendered(Layer* layer, c_pen_points* stroke)
{
    if (!stroke->rendered)
        return;
    layer->remove_vec_object(stroke->rendered);
    delete stroke->rendered;
    stroke->rendered = nullptr;
}

// Whether the layer's objects hold the object.
bool holds_object(const Layer* layer, const c_vec_object* object)
{
    return object && layer && layer->image && layer->image->objects.index_of(object) >= 0;
}

void delete_rendered_object(Layer* layer, c_vec_object* object)
{
    if (!object)
        return;
    layer->remove_vec_object(object);
    delete object;
}

// Clears the replaying flag however the replay ends.
struct replay_scope {
    explicit replay_scope(UndoStacks& stacks) : stacks(stacks) { stacks.replaying = 1; }
    ~replay_scope() { stacks.replaying = 0; }
    UndoStacks& stacks;
};

// Replays the stroke as a stroke of its own and takes its paint record off the undo stack.
std::unique_ptr<UndoPaintData> replay(Pic& pic, CBrushEngine& engine, void* view, c_pen_points* stroke)
{
    {
        replay_scope scope(pic.stacks);
        engine.replay_recorded_stroke(&pic, view, stroke);
    }
    UndoData* top = pic.stacks.top();
    if (!top || top->kind != UNDO_PAINT)
        throw "error";
    pic.stacks.undo.pop_back();
    return std::unique_ptr<UndoPaintData>(static_cast<UndoPaintData*>(top));
}

// A stroke whose pixels are rendered from its bezier path gets them from the path again: the
// replay drew its points.
void render_from_path(Pic& pic, CBrushEngine& engine, Layer* layer, void* view, c_pen_points* stroke)
{
    if (!stroke->rerender)
        return;
    delete_rendered(layer, stroke);
    stroke->rendered = engine.render_vector_stroke(&pic, view, stroke);
    pic.flush_sheet();
}

// The stroke the replay recorded, out of the layer's list and deleted; its pixels stay, now the
// caller's.
void drop_replayed_stroke(Layer* layer, UndoPaintData& record)
{
    c_pen_points* replayed = record.stroke;
    if (!replayed)
        return;
    record.stroke = nullptr;
    layer->strokes.remove(replayed);
    replayed->rendered = nullptr;
    delete replayed;
}

}  // namespace

UndoData* vector_transform_record(Pic& pic, CBrushEngine* engine, Layer* layer, void* view, c_pen_points* stroke,
                                  c_pen_points* other)
{
    CBrushEngine& replayer = engine_or_nop(engine);
    require(layer, stroke);
    if (!other)
        throw "error";
    // The replay paints into the current layer: the stroke's own.
    pic.set_current_layer(layer);
    // The new pixels take the old ones' place among the layer's objects, under the strokes drawn
    // after it, so that undoing gives back the layer as it was where strokes overlap.
    const int place = layer->image->objects.index_of(stroke->rendered);
    delete_rendered(layer, stroke);
    stroke->swap(*other);
    std::unique_ptr<UndoPaintData> record = replay(pic, replayer, view, stroke);
    stroke->rendered = record->stroke ? record->stroke->rendered : nullptr;
    drop_replayed_stroke(layer, *record);
    render_from_path(pic, replayer, layer, view, stroke);
    layer->move_vec_object(stroke->rendered, place);
    return new c_undo_vec_brush_transform(layer, other, stroke);
}

void transform_vector_stroke(Pic& pic, CBrushEngine* engine, Layer* layer, void* view, c_pen_points* stroke,
                             c_pen_points* content)
{
    UndoData* record = vector_transform_record(pic, engine, layer, view, stroke, content);
    pic.set_running_command(36900, nullptr);
    pic.push_undo(record);
    pic.set_running_command(0, nullptr);
}

UndoData* vector_redo_record(Pic&, Layer* layer, c_pen_points* stroke)
{
    require(layer, stroke);
    auto record = std::make_unique<c_redo_vec_brush>(layer, stroke);
    layer->strokes.remove(stroke);
    delete_rendered(layer, stroke);
    return record.release();
}

void delete_vector_stroke(Pic& pic, Layer* layer, c_pen_points* stroke)
{
    UndoData* record = vector_redo_record(pic, layer, stroke);
    pic.set_running_command(36901, nullptr);
    pic.push_undo(record);
    pic.set_running_command(0, nullptr);
}

UndoData* rerender_vector_stroke(Pic& pic, CBrushEngine* engine, Layer* layer, c_pen_points* stroke)
{
    CBrushEngine& replayer = engine_or_nop(engine);
    require(layer, stroke);
    auto inverse = std::make_unique<c_undo_vec_brush>(layer, stroke);
    std::unique_ptr<UndoPaintData> record = replay(pic, replayer, nullptr, stroke);
    if (c_pen_points* replayed = record->stroke) {
        stroke->rendered = replayed->rendered;
        stroke->swap(*replayed);
    }
    drop_replayed_stroke(layer, *record);
    layer->strokes.push_back(stroke);
    render_from_path(pic, replayer, layer, nullptr, stroke);
    return inverse.release();
}

UndoData* undo_vector_paint_record(Pic&, UndoPaintData& record)
{
    Layer* layer = record.layer;
    c_pen_points* stroke = record.stroke;
    require(layer, stroke);
    auto inverse = std::make_unique<c_redo_vec_brush>(layer, stroke);
    delete_rendered(layer, stroke);
    layer->strokes.remove(stroke);
    record.stroke = nullptr;
    return inverse.release();
}

c_pen_points* nearest_vector_stroke(const Pic& pic, double x, double y)
{
    const vec::Point point{x, y};
    c_pen_points* best = nullptr;
    double best_distance = 0;
    const ptrvector<Layer>& layers = pic.layers.layers;
    for (int i = 0; i < layers.size(); ++i) {
        const Layer* layer = layers.at(i);
        if (!layer || !layer->visible)
            continue;
        c_pen_points* nearest = layer->nearest_stroke(point);
        if (!nearest)
            continue;
        const double distance = nearest->distance_to(point);
        if (!best || distance < best_distance)
            best = nearest, best_distance = distance;
    }
    return best;
}

UndoData* apply_vec_transform3(Pic& pic, Layer* layer, c_pen_points* stroke, vec::Path* path, c_brush* brush,
                               const uint16_t values[3])
{
    CBrushEngine& renderer = engine_or_nop(stroke_replay_engine());
    require(layer, stroke);
    auto record = std::make_unique<c_undo_vec_transform3>();
    record->layer = layer;
    record->stroke = stroke;
    record->rerender = stroke->rerender;
    // The old pixels stay in the layer's stacking order until the new ones are there.
    c_vec_object* old = holds_object(layer, stroke->rendered) ? stroke->rendered : nullptr;
    if (!old)
        delete_rendered(layer, stroke);
    record->path = std::exchange(stroke->path, path);
    record->brush = std::exchange(stroke->brush, brush);
    std::copy_n(stroke->color, 3, record->color);
    std::copy_n(values, 3, stroke->color);
    try {
        pic.set_current_layer(layer);
        stroke->rendered = renderer.render_vector_stroke(&pic, nullptr, stroke);
    } catch (...) {
        // The caller keeps what it gave, the stroke its own look.
        stroke->path = std::exchange(record->path, nullptr);
        stroke->brush = std::exchange(record->brush, nullptr);
        std::copy_n(record->color, 3, stroke->color);
        stroke->rerender = record->rerender;
        stroke->rendered = old;
        throw;
    }
    if (old && stroke->rendered) {
        // The new pixels take the old object's place; the old pixels go into the record.
        layer->swap_vec_object_contents(old, stroke->rendered);
        layer->remove_vec_object(stroke->rendered);
        record->pixels = stroke->rendered;
        stroke->rendered = old;
    } else {
        delete_rendered_object(layer, old);
    }
    pic.recomposite_all();
    return record.release();
}

UndoData* apply_vec_transform3_record(Pic& pic, c_undo_vec_transform3& record)
{
    c_pen_points* stroke = record.stroke;
    Layer* layer = record.layer;
    if (!record.pixels || !stroke || !holds_object(layer, stroke->rendered)) {
        // Without the old pixels the look is rendered from the path.
        UndoData* inverse = apply_vec_transform3(pic, layer, stroke, record.path, record.brush, record.color);
        record.path = nullptr;
        record.brush = nullptr;
        return inverse;
    }
    auto inverse = std::make_unique<c_undo_vec_transform3>();
    inverse->layer = layer;
    inverse->stroke = stroke;
    inverse->rerender = std::exchange(stroke->rerender, record.rerender);
    inverse->path = std::exchange(stroke->path, std::exchange(record.path, nullptr));
    inverse->brush = std::exchange(stroke->brush, std::exchange(record.brush, nullptr));
    std::copy_n(stroke->color, 3, inverse->color);
    std::copy_n(record.color, 3, stroke->color);
    layer->swap_vec_object_contents(stroke->rendered, record.pixels);
    inverse->pixels = std::exchange(record.pixels, nullptr);
    pic.set_current_layer(layer);
    pic.recomposite_all();
    return inverse.release();
}

bool picture_owns_stroke(const Pic& pic, const c_pen_points* stroke)
{
    if (!stroke)
        return false;
    const ptrvector<Layer>& layers = pic.layers.layers;
    for (int i = 0; i < layers.size(); ++i)
        if (layer_owns_stroke(layers.at(i), stroke))
            return true;
    return false;
}

// The interface's operations -------------------------------------------------------------------

void Pic::transform_vector_stroke(CBrushEngine* engine, Layer* layer, void* view, c_pen_points* stroke,
                                  c_pen_points* content)
{
    paint::transform_vector_stroke(*this, engine, layer, view, stroke, content);
}

void Pic::delete_vector_stroke(Layer* layer, c_pen_points* stroke) { paint::delete_vector_stroke(*this, layer, stroke); }

c_pen_points* Pic::nearest_vector_stroke(double x, double y) const { return paint::nearest_vector_stroke(*this, x, y); }

UndoData* Pic::rerender_vector_stroke(CBrushEngine* engine, Layer* layer, c_pen_points* stroke)
{
    return paint::rerender_vector_stroke(*this, engine, layer, stroke);
}

}  // namespace paint
