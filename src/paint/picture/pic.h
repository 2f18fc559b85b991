#pragma once
// The picture document: a width x height raster in 64-pixel tiles with its flat layer list and
// the compositing tree built from it, the current layer and channel layer, the working sheet,
// the composite image, the paths, the undo and redo stacks and the listeners.
//
// The picture area holds CPicture (the interface, its operations in their fixed order) and Pic with
// one file per family of operations, the undoable layer operations PicLayerOps, the working sheet
// c_paper, compositing, the selection and alpha channels with their block copies, the floating
// selection and pasted objects, the canvas size, stroke opacity, the vector strokes (transform,
// delete and re-render through the engine's replay, reached by the stroke_replay seam, with their
// records; a restyle's record keeps the stroke's old pixels, so undo gives them back as they were,
// and a vector object's edit keeps its old contents in a record that exchanges them back), the
// drawing log (anime_logger.h: records of brush operations, pen strokes and commands played through
// the same seam's stroke protocol; nothing records, as log_recording_enabled answers false), and
// the pictures and layers of handle ids that scripts and plug-ins name (pic_handles.h).
//
// A paint operation. It opens a bracket on the picture (Pic::begin_paint). Each dab first
// touches tiles of the current layer (begin_tile_edit, load_sheet_rect): the first touch moves the
// layer tile's buffer into the stroke's UndoPaintData and loads its pixels into the working sheet,
// the 16-bit be_bitmap cells of c_paper, where the brushes paint. flush_sheet writes touched cells
// back into fresh layer tiles from the pool (stroke opacity and protected transparency applied,
// stroke_opacity.h) and marks the tiles dirty. end_paint pushes the record through the undo engine;
// undo swaps the saved tiles back (undo_paint_record). The record's grids are sparse
// (Tiles::sparse: only the records asked for exist) and its marks are bits (c_bit_grid), so a
// record costs little beyond the tiles it saves, on any picture size. A failure inside the bracket
// puts every moved tile back before the exception leaves. The next update_tile re-composites the
// dirty tiles and tells the reduced copies.
//
// A selection edit. Every operation that changes the selection (select all, from a layer, a layer
// mask or an alpha channel, grow, shrink) builds the new mask as a whole-picture bitmap and hands
// it to Pic::set_selection_mask, a paint operation of the selection kind: it compares the mask
// block by block and saves (save_selection_tile) and writes only the 64 x 64 blocks that differ, so
// its UndoSelectData holds just those. Writing the selection into a layer mask keeps only the
// changed mask tiles in an UndoPaintData; into an alpha channel, the channel's old grid.
//
// A move of the selection. begin_move_selection splits the selected pixels off the current layer
// into the picture's FloatObject and pushes an UndoMoveSelect holding copies of the tiles it
// touched; the record stays open (never spilled) while the object is out, move_float only shifts
// the object, and commit_float composes it into the layer, the record taking every tile the drop
// replaces, so the whole move is one undo step (an object dropped where it was lifted gives the
// saved tiles back exactly). A folder is lifted as its composite, without a record, and dropped by
// lifting and dropping each layer inside, one UndoSet.
//
// A canvas resize. resize_canvas builds everything the new size needs first (each layer's grids
// with its tiles pasted at the offset, copies of the tiles a crop cuts, the channels' grids, a new
// sheet, composite, reduced copies and tile bookkeeping), so that a failed allocation leaves the
// picture untouched; only then are the listeners told and the buffers exchanged.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paint/base/ptrvector.h"
#include "paint/bitmap/dib_cache.h"
#include "paint/layer/layer_list.h"
#include "paint/layer/ruler_set.h"
#include "paint/seams/trans_object.h"
#include "paint/picture/cpicture.h"
#include "paint/picture/pic_listener.h"
#include "paint/tiles/tile.h"
#include "paint/tiles/tile_range.h"
#include "paint/undo/undo_engine.h"
#include "paint/undo/undo_move_records.h"
#include "paint/undo/undo_stacks.h"

class c_read_stream;
class c_write_stream;

namespace paint {

class AlphaChannel;
class CLayer;
class ClipObject;
class FloatObject;
class PicTilesInfo;
class cpu_share;
struct c_pic_tile_info;
class CommandRecorder;
class ImageObject;
class Layer;
class LayerNode;
class Path;
class PicLayerOps;
class PicPaths;
class ScTileMgr;
class SubPath;
class TileMgr;
class UndoCanvasSize;
class UndoData;
class UndoPaintData;
class UndoSelectReverse;
class c_pen_points;
class be_bitmap;
template <class T>
class c_bitmap;
struct tile_pos;
class c_dib24;
class c_paper;

// The largest width and height of a picture, in pixels.
constexpr int kMaxPictureSide = 30000;

class Pic : public CPicture, public UndoHost, public c_dib_cache_source {
    // Runs one step of the picture's teardown when destroyed, in its place among the members.
    class TeardownStep {
    public:
        TeardownStep(Pic* pic, void (Pic::*step)()) : pic_(pic), step_(step) {}
        ~TeardownStep() { (pic_->*step_)(); }
        TeardownStep(const TeardownStep&) = delete;
        TeardownStep& operator=(const TeardownStep&) = delete;

    private:
        Pic* pic_;
        void (Pic::*step_)();
    };

public:
    // A picture without layers. Throws "error" unless both sides lie in 1 .. kMaxPictureSide
    // and there is a tile manager.
    Pic(TileMgr* tile_mgr, int width, int height);
    ~Pic() override;

    // The application's current picture, or null.
    static Pic* current();

    // The horizontal resolution in whole dots per inch.
    int dpi() const override { return resolution[0] / 65536; }
    // Records the command that runs on the picture (0 = none); see the source for the checks.
    void set_running_command(int32_t id, CommandRecorder* recorder) override;
    // Whether painting and commands are recorded into the drawing log: never, so every log
    // stays empty.
    bool log_recording_enabled() const { return false; }
    // Undo and redo (pic_undo.cpp). push_undo takes the record: tells the listeners
    // `modified`, then pushes it within the undo limit; null does nothing.
    void push_undo(UndoData* record) override;
    // Pushes the saved marker; the redo stack stays.
    void mark_saved() override;
    // The kind of the record undone or redone, 0 when nothing was.
    int32_t undo();
    int32_t redo();
    bool can_undo() const;
    bool can_redo() const;
    void clear_redo();
    void clear_undo();
    // Applies the record (which stays the caller's) and returns its inverse or null.
    UndoData* apply_undo_record(UndoData& record);
    // What the undo engine needs of the picture.
    UndoStacks& undo_stacks() override { return stacks; }
    bool has_float() const override { return float_object != nullptr; }
    void notify_modified() override;
    UndoData* apply_record(UndoData& record) override;
    // Record operations of the selection and the alpha channels (pic_channels.cpp). Inverting
    // inverts every mask byte and sets the has-selection flag from the result, or, applying a
    // record (`undoing`), gives back the flag that record found; the record returned keeps the
    // flag found now. Removing and inserting a channel tell the listeners and return the record
    // that leads back.
    UndoData* invert_selection_record(const UndoSelectReverse* undoing = nullptr);
    UndoData* remove_alpha_channel_record(AlphaChannel* channel);
    UndoData* insert_alpha_channel_record(AlphaChannel* channel, int index);

    // The selection (pic_selection.cpp). Its edits run as paint operations of the selection
    // kind and are undone through the UndoSelectData they push; each replaces the selection
    // through set_selection_mask, which saves and writes only the 64 x 64 blocks that change.
    void save_selection_tile(int col, int row) override;
    void select_all() override;
    // The layer's alpha becomes the selection (with `add`: the larger of both). Null: nothing.
    void selection_from_layer(Layer* layer, bool add) override;
    void deselect() override;
    void invert_selection();
    // Bounds inside the picture: first column and row, last column and row + 1; -1 when
    // nothing there is selected.
    int selection_left() const override;
    int selection_top() const override;
    int selection_right() const override;
    int selection_bottom() const override;
    c_bitmap_shift<unsigned char>* selection_mask() const override;
    void selection_from_clayer(CLayer* layer, bool add) override;
    void subtract_clayer_from_selection(CLayer* layer) override;
    // The bitmap (at least the mask's whole-tile size; "error" otherwise) becomes the selection.
    void set_selection_mask(const c_bitmap<unsigned char>& bitmap);
    // The bracket of an edit that writes the mask itself: a floating object is committed and a
    // paint operation of the selection kind begins; the end sets the has-selection flag and
    // pushes the record.
    void begin_selection_edit();
    void end_selection_edit();
    // The selection filtered by a disc of the radius (minimum or maximum within the picture);
    // nothing without a selection, "error" for a negative radius.
    void contract_selection(int radius);
    void expand_selection(int radius);

    // The selection and layer masks, both ways (pic_mask_selection.cpp); null layers and
    // layers without the mask an operation needs change nothing.
    void selection_from_layer_mask(Layer* layer);
    void add_layer_mask_to_selection(Layer* layer);
    void subtract_layer_mask_from_selection(Layer* layer);
    // The recorded write of a whole layer mask: the record keeps only the tiles that change.
    void set_layer_mask_from_bitmap(Layer* layer, const c_bitmap<unsigned char>& bitmap);
    void set_layer_mask_from_selection(Layer* layer);
    void add_selection_to_layer_mask(Layer* layer);
    void subtract_selection_from_layer_mask(Layer* layer);
    // The selection and alpha channels, both ways; a null channel changes nothing.
    void load_selection_from_channel(AlphaChannel* channel);
    void add_channel_to_selection(AlphaChannel* channel);
    void save_selection_to_channel(AlphaChannel* channel);
    void add_selection_to_channel(AlphaChannel* channel);

    // The alpha channel list (pic_channels.cpp); every change is recorded.
    void set_current_alpha_channel(AlphaChannel* channel) override;
    void rename_alpha_channel(AlphaChannel* channel, const std::string& name) override;
    // A new empty channel with a unique name, directly after the current one; it becomes current.
    AlphaChannel* new_alpha_channel();
    void delete_alpha_channel(AlphaChannel* channel);
    // The first of "アルファ1" .. "アルファ9999" no channel has; empty when all are taken.
    std::string unique_alpha_channel_name() const;
    // The vector-stroke file's body (pic_nv.cpp): "nvec", version 1, the picture's size and the
    // layer's strokes. Always true; a failed write shows in the stream.
    bool write_nv(Layer* layer, c_write_stream& out);
    // Reads a whole body, then replays it into the layer (replay_nv_strokes). False, after the
    // message, for a newer version; "error" for a file that is not a vector-stroke file or is
    // damaged. Either way nothing has changed.
    bool read_nv(Layer* layer, c_read_stream& in);
    // Every stroke of the layer and then the new ones, taken out of the layer's list and replayed
    // into it in that order, each with its colour as the active colour and its brush as the
    // current brush (both given back afterwards); the replays cannot be undone one by one.
    void replay_nv_strokes(Layer* layer, std::vector<std::unique_ptr<c_pen_points>> strokes);

    // Makes the layer current without the checks of set_current_layer, as undo and redo do:
    // the sheet is always told; the listeners and plug-ins only when `announce` is set.
    void replace_current_layer(Layer* layer, bool announce);

    void add_listener(PicListener* listener) override { listeners.add(listener); }
    void remove_listener(PicListener* listener) override { listeners.remove(listener); }
    int listener_count() const override { return listeners.count(); }
    PicListener* listener_at(int index) const override { return listeners.at(index); }
    void relay_to_listeners_6(intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;

    // Paths (the work path, the selection path and the saved paths).
    void show_path(Path* path, int32_t code, bool redraw) override;
    void show_subpath(SubPath* sub_path, int32_t code, bool redraw) override;
    Path* new_work_path() override;
    void drop_work_subpath() override;
    void add_work_subpath(const SubPath* sub_path) override;
    void new_work_subpath() override;
    // The work sub-path replaced by the given one (taken, not added to the work path's list).
    void replace_work_subpath(SubPath* sub_path);
    // The ruler path and its current sub-path, which the brush snaps to as a curve ruler.
    void reset_ruler_path();
    void begin_ruler_subpath();
    void add_ruler_subpath(const SubPath* sub_path);
    void drop_ruler_subpath();
    Path* new_selection_path() override;
    void new_selection_subpath() override;
    void set_selection_subpath(SubPath* sub_path) override;
    void begin_temp_path() override;
    Path* new_saved_path(const std::string& name);
    void set_current_path(Path* path) override;
    int path_count() const override;
    Path* path_at(int index) const override;

    // The layer list, index 0 at the bottom.
    int layer_count() const override { return layers.layers.size(); }
    Layer* layer_at(int index) const override;
    int index_of(const Layer* layer) const override { return layers.layers.index_of(layer); }
    Layer* topmost_layer_at(int x, int y, int threshold) const override;
    Layer* topmost_layer_at_nested(int x, int y, int threshold) const override;

    // The current layer and channel layer. The setters do nothing while a paint operation
    // runs; the current layer must be in the list.
    Layer* current_layer() const override { return active_layer; }
    void set_current_layer(Layer* layer) override;
    Layer* current_channel_layer() const override;
    void set_current_channel(Layer* layer) override;

    // New layers and folders at a list index (0 .. layer_count; "error" otherwise). Each
    // returns null, changing nothing, while a paint operation runs.
    Layer* new_layer(int index) override;
    // Inserts and names a layer only: no tree, no listeners, no undo.
    Layer* new_layer_quiet(int index);
    // An empty folder: the end marker at the index and the header directly above it.
    Layer* new_folder(int index);
    // A new layer directly above the current one holding the image's tiles; it becomes
    // current. "error" without a current layer.
    Layer* paste_as_new_layer(ImageObject* image) override;
    // Opens (1) or closes (2) a folder. Other changes of a section type would leave an end
    // marker without its folder or a folder without its end, and are refused. The listed flags
    // follow before the listeners hear of it.
    void set_section_type(Layer* layer, int32_t type) override;

    // The compositing tree.
    void rebuild_tree() override;
    LayerNode* build_tree();
    void drop_tree();
    // The folder's end marker; the bottom layer when it is missing; null for a layer not in
    // the list.
    Layer* find_folder_end(Layer* header) const;
    // The first listed layer at or above the index; the top layer when none is.
    Layer* next_listed_layer(int index) const;

    // The same operations for the interface type: an object that is not a layer of this
    // library counts as null.
    CLayer* current_clayer() const override;
    int index_of_clayer(CLayer* layer) const override;
    void set_current_clayer(CLayer* layer) override;
    void set_current_channel_clayer(CLayer* layer) override;
    CLayer* current_channel_clayer() const override;
    CLayer* clayer_at(int index) const override;
    CLayer* new_clayer(int index) override;
    c_paper* sheet() const override { return paper.get(); }

    // The floating selection, cut, copy and pasted objects (pic_float.cpp). Lifting moves the
    // current layer's selected pixels (all of them without a selection) into the floating
    // object and pushes a record that collects every tile the move changes until the object is
    // dropped; a folder is lifted without a record and its layers are moved one by one, as one
    // UndoSet, when it is dropped. An object dropped where it was lifted gives back the lifted
    // pixels exactly.
    void begin_move_selection() override;
    void commit_float() override;
    // Drops the floating object into its target layer with the pending record, which takes
    // every tile the drop replaces that it does not hold yet; the pending record is cleared.
    // Throws "error" without a pending record or a floating object.
    void commit_float_pending();
    void move_float(int x, int y) override;
    ClipObject* copy_selection() override;
    ClipObject* cut_selection() override;
    // The free-transform object of the selection, replacing an earlier one; nothing without a
    // selection.
    void begin_transform() override;
    // The canvas size (pic_canvas.cpp): each side grows by its amount (negative: cropped), and
    // every layer, mask, alpha channel and the selection moves by (left, top). False, changing
    // nothing, when all amounts are 0, one lies beyond 30000 either way, a side would vanish or
    // pass 30000 pixels, or the memory for the new size cannot be had.
    bool resize_canvas(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    // The change made, its record returned unpushed; kv_bad_alloc leaves everything as it was.
    UndoData* canvas_size_record(int32_t left, int32_t top, int32_t right, int32_t bottom);
    UndoData* undo_canvas_size_record(UndoCanvasSize& record);

    // Record operations of the floating selection, each returning its record unpushed.
    UndoMoveSelect* lift_selection_record();
    void lift_selection_quiet();
    c_undo_move_select2* lift_layer_into_float(Layer* layer, int x, int y);
    UndoData* undo_move_select_record(UndoMoveSelect& record);
    UndoData* undo_move_select2_record(c_undo_move_select2& record);
    UndoData* replay_move_record(Layer* layer, int x, int y);
    UndoData* float_from_move_record(Layer* layer, int x, int y);

    // Painting (pic_paint.cpp): a paint operation's bracket, the tiles it opens in the working
    // sheet (the first touch of a layer tile moves its content into the stroke's record) and
    // their write-back into the layer.
    void begin_paint(void* context, int32_t kind) override;
    void begin_paint_plain(void* context, int32_t kind) override;
    void end_paint() override;
    void end_paint_if_painting() override;
    // The tiles a rectangle of pixels reaches, as touch_rect and load_sheet_rect take them.
    tile_range tiles_of_rect(int x, int y, int w, int h) const;
    void touch_rect(int x, int y, int w, int h) override;
    void load_sheet_rect(int x, int y, int w, int h) override;
    void load_sheet_tile(int col, int row) override;
    void begin_tile_edit(int col, int row) override;
    // Brings the blocks of the rectangle into the working sheet for reading, so that reads
    // outside the rectangles the operation prepared see the current layer and not what an
    // earlier operation left there: a stale block loads as the operation would load it to paint
    // and counts as loaded, equal to the layer; nothing is opened for editing or saved for undo.
    // Blocks the operation itself opened are left as they stand.
    void load_sheet_for_reading(int x, int y, int w, int h);
    // As load_sheet_for_reading for the one block (col, row); nothing outside the grid.
    void load_sheet_block_for_reading(int col, int row);
    // The selected pixels of the current layer made transparent, recorded (pic_float.cpp).
    virtual void erase_selection();
    // Drops the pasted object into its layer inside the running stroke (pic_float.cpp).
    virtual void commit_clip();
    // The layer's alpha taken off the selection (pic_selection.cpp). Null: nothing.
    virtual void subtract_layer_from_selection(Layer* layer);
    virtual void begin_mask_tile_edit(int col, int row);
    void flush_sheet() override;
    // flush_sheet for the tiles opened for painting since the sheet was last written back, in
    // the order they were opened, a group at a time until the share is spent (at least one
    // group, so a starved thread's refreshes go on); the rest stay listed for the next call.
    void flush_sheet_edits(const cpu_share& share);
    be_bitmap* sheet_bitmap() const override;
    // True while the sheet's colour cells are the current layer's: no layer mask is painted
    // through it and no stroke is painted apart for its opacity.
    bool sheet_holds_layer() const;
    // The vector strokes of the layers (pic_vector_strokes.cpp).
    void transform_vector_stroke(CBrushEngine* engine, Layer* layer, void* view, c_pen_points* stroke,
                                 c_pen_points* content) override;
    void delete_vector_stroke(Layer* layer, c_pen_points* stroke) override;
    c_pen_points* nearest_vector_stroke(double x, double y) const override;
    UndoData* rerender_vector_stroke(CBrushEngine* engine, Layer* layer, c_pen_points* stroke) override;
    // Swaps the record's saved tiles back into its layer; returns the record that redoes it.
    UndoData* undo_paint_record(UndoPaintData& record);
    // Whole-layer edits (pic_layer_edits.cpp). Clearing commits a floating object first, then
    // moves every tile of a layer in the list into the record it pushes.
    void clear_layer(Layer* layer) override;

    // Tile bookkeeping, tile update and the composite (pic_tiles.cpp).
    // Re-composites the tile when (mask & its dirty flags) is not 0; nothing outside the grid.
    void update_tile(int col, int row, uint32_t mask) override;
    // Re-composites every tile written from the sheet.
    void recomposite_all() override;
    // The same, looking only at the tiles painted since the last re-composite: what a stroke
    // refreshes after each sample, whatever the picture's size. With a share, the tiles go in
    // the order they were painted, the sheet's flush and then the re-composite a group at a time,
    // until the thread has spent that many microseconds of its processor time (at least one group
    // re-composited, so each call shows some of it); the rest stay owed to the next call, so that
    // the refreshes of a big backlog of painting each show a part of it without holding the
    // thread long. Whether tiles are left owed. The sheet's giving back that waits goes on
    // within what the share has left, none once it is spent.
    bool recomposite_changed(uint32_t share_us = 0);
    // The same within a share begun before: a stroke's refresh spends it on the provisional
    // tail first.
    bool recomposite_changed(const cpu_share& share);
    // Whether tiles painted wait to be flushed or re-composited.
    bool recomposite_owed() const;
    // A stroke's refresh held back to the next frame, so that a fast pointer's moves share one
    // re-composite; empty when none is held. Called with whole set it takes everything owed:
    // whatever reads the composite or the layers while a stroke runs calls flush_held_refresh
    // first. Otherwise it takes a share of the thread's processor time and holds the rest again:
    // what only shows the picture (a repaint, an idle step) calls step_held_refresh, so that a
    // backlog's refresh holds the thread no longer however it is asked for.
    std::function<void(bool whole)> held_refresh;
    void flush_held_refresh();
    void step_held_refresh();
    // Set while a stroke ended by its release waits for the held refreshes that finish it (the
    // sheet written back, the re-composite, then end_paint and its undo record): the picture
    // still paints. What needs the stroke closed (a new paint, a change of layers, closing)
    // calls finish_ended_stroke, which finishes it at once; undo finishes it first.
    bool stroke_end_waits = false;
    void finish_ended_stroke();
    // update_tile for each listed tile (once, however often listed): the tiles of one update
    // together, whole tiles per task on the workers, unless waking them costs more than it saves.
    void update_tiles(const std::vector<tile_pos>& tiles, uint32_t mask);
    // update_tiles for every tile, after writing the sheet back.
    void update_all_tiles(uint32_t mask);
    // update_tile, for any pending change, of every tile touching the rectangle of picture
    // pixels, clipped to the picture.
    void update_area(int x, int y, int w, int h);
    // The tile's composite is fresh: raises its version, clears its dirty flags and updates the
    // reduced copies. Touches that tile's entries and areas only, so tasks of one batch may call
    // it for their own tiles.
    void tile_updated(int col, int row);
    // Marks the tile changed, and the layer's tile (every layer's for null).
    void mark_tile_changed(Layer* layer, int col, int row) override;
    // Raises the revisions of the tiles that show the layer and marks them changed.
    void invalidate_layer(CLayer* layer) override;
    void invalidate_layer_tiles(Layer* layer);
    // The layer's tile (col, row) changed outside a paint operation: its revisions up the folder
    // chain rise, the sheet drops the tile and the composite is stale (every layer's tile for
    // null). Nothing outside the grid.
    void invalidate_layer_tile(Layer* layer, int col, int row);
    // Re-composites every tile whose composite is stale.
    void update_changed_tiles();
    c_pic_tile_info& tile_info(int col, int row) const override;
    uint32_t tile_version(int col, int row) const override;
    // Red, green, blue of the composite at picture pixel (x, y); the caller keeps it inside.
    void composite_pixel(uint8_t out[3], int x, int y) const override;
    void set_background_color(const uint8_t rgb[3]) override;
    void set_current_layer_only(bool flag);
    // New composite and reduced copies for the current size.
    void rebuild_composite_buffers();
    // Composites every tile twice, the first pass timed; returns its milliseconds.
    uint32_t initial_composite();
    // Gives back the sheet's memory a stroke's end or an undo left to give back, compresses layer
    // tiles until the deadline (system timer milliseconds), resuming where the previous call
    // stopped, then gives the undo records their idle step.
    void idle_compress(uint32_t deadline);
    void release_work_buffers() override;
    void restore_work_buffers() override;
    // The picture's pixels on tile (col, row) into dst, which has a full-colour buffer: the
    // background with the layers composited over it.
    void compose_tile(Tile* dst, int col, int row);

    // What the reduced copies read: the tile versions, the composite and the copies themselves.
    int32_t tile_composite_version(int col, int row) const override;
    const c_dib24* composite_dib() const override { return composite.get(); }
    // The copy at scale 2, 4 or 8; null for any other scale.
    const c_dib_cache* reduced_cache(int scale) const override;

    // Running command and the recorder that receives the ids while set.
    CommandRecorder* command_recorder = nullptr;
    // The paint operation: its kind (0 = none) and the context given to begin_paint.
    int32_t paint_kind = 0;
    void* stroke_context = nullptr;

    int32_t layer_id_counter = 0;
    Layer* current_channel = nullptr;
    TileMgr* tile_mgr = nullptr;        // not owned
    ScTileMgr* sc_tile_mgr = nullptr;   // not owned
    int32_t max_folder_depth = 0;
    LayerNode* root = nullptr;          // the compositing tree; owned; null until built
    // For each list index, the layer of that layer's parent node at the last tree build.
    ptrvector<Layer> prev_parents;
    // The PSD ResolutionInfo: horizontal 16.16 dpi, its unit, width unit, the same vertically.
    int32_t resolution[6] = {0x2580000, 1, 1, 0x2580000, 1, 1};
    uint8_t stroke_opacity_on = 1;
    int32_t stroke_opacity = 80;
    uint8_t mask_edit_at_begin = 0;
    int32_t stroke_count = 0;
    std::unique_ptr<PicLayerOps> layer_ops;
    RulerSet rulers;
    // The running paint operation's record, and the same record as a stroke paint record when
    // it is one (null otherwise).
    std::unique_ptr<UndoData> running_record;
    UndoPaintData* paint_record = nullptr;
    PicListenerList listeners;

    // Compositing.
    FloatObject* float_object = nullptr;     // owned: lifted pixels following the move tool
    // The record of the lift whose floating object is out; null otherwise.
    UndoMoveSelect* last_lift = nullptr;
    // The record commit_float_pending drops the floating object with (not owned: its owner
    // pushes it); null otherwise.
    UndoPaintData* pending_record = nullptr;
    // Held by the picture until the transform tool that takes it over exists.
    std::unique_ptr<c_trans_object> transform_object;
    // The free transform's state: 0 none, 1 rotating, 2 another edit (the canvas view hands it
    // the mouse while it is not 0).
    int32_t free_transform_state = 0;
    ClipObject* clip_object = nullptr;       // owned: pasted content
    Tile background_tile;                    // under all layers; white
    uint8_t current_layer_only = 0;
    int32_t compress_cursor = 0;             // layer index where idle compression resumes
    // The auto-save checks' time stamps (system timer milliseconds): the copy's and the second
    // timer's.
    uint32_t auto_save_time = 0;
    uint32_t auto_save_diff_time = 0;

    // The members below are destroyed in the picture's teardown order: the guide, selection
    // and work paths, the undo records, the layers, the floating and pasted objects (with the
    // background tile's buffer), the sheet, the tile bookkeeping, the saved paths, the
    // composite, the reduced copies.
    std::unique_ptr<c_dib_cache> reduced_caches[3];   // at scale 2, 4 and 8
    std::unique_ptr<c_dib24> composite;
    std::unique_ptr<PicPaths> paths;
    std::unique_ptr<PicTilesInfo> tiles_info;
    std::unique_ptr<c_paper> paper;   // the working sheet
    TeardownStep objects_teardown{this, &Pic::release_objects};
    c_layer_list layers;
    TeardownStep channels_teardown{this, &Pic::delete_alpha_channels};
    UndoStacks stacks;
    TeardownStep drawing_paths_teardown{this, &Pic::drop_drawing_paths};

    Layer* active_layer = nullptr;

private:
    void make_reduced_caches();
    void update_reduced_caches(int col, int row);
    // Deletes the floating and pasted objects and gives the background tile's buffer back.
    void release_objects();
    void drop_drawing_paths();
    // Deletes the alpha channels, after the undo records and before the layers.
    void delete_alpha_channels();
    void check_insert_index(int index) const;
    bool painting() const override { return paint_kind != 0; }
    void build_levels();
    void collect_nodes(LayerNode* root);
    void link_clipping(LayerNode* root);
    void invalidate_changed_parents();
    void init_compositing();
    void drop_compositing();
};

// The picture's layer operations handle; null for a null picture.
PicLayerOps* pic_layer_ops(Pic* pic);

// True for a picture whose undo stack's top is the bottom or the saved marker.
bool picture_is_unmodified(CPicture* picture);
bool pic_is_unmodified(Pic* pic);
// The current layer's visible flag; 0 without a picture or current layer.
uint8_t current_layer_is_visible(CPicture* picture);
// True while a paint operation has a stroke context.
bool pic_is_painting(CPicture* picture);
// add_listener / remove_listener that do nothing for a null picture or listener.
void pic_add_listener(Pic* pic, PicListener* listener);
void pic_remove_listener(Pic* pic, PicListener* listener);
// True when the folder encloses the layer at any depth; false when either is null.
bool layer_is_inside(const Layer* folder, const Layer* layer);

}  // namespace paint
