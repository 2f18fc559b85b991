#pragma once
// The picture document: its layer list, tile managers, working sheet and rulers.
#include <cstdint>
#include <memory>

#include "paint/cpicture.h"
#include "paint/layer_list.h"
#include "paint/ruler_set.h"
#include "paint/tile.h"

namespace paint {

class Layer;
class PicLayerOps;
class CLayer;
class ClipObject;
class FloatObject;
class LayerNode;
class PicTilesInfo;
class ScTileMgr;
class c_dib24;
struct c_pic_tile_info;
class TileMgr;
class c_paper;

class Pic : public CPicture {
public:
    // A picture of the given size without layers; the mask tile manager is the application's.
    Pic(TileMgr* tile_mgr, int width, int height);
    ~Pic() override;

    int layer_count() const override { return layers.layers.size(); }
    Layer* layer_at(int index) const override;
    int index_of(const Layer* layer) const { return layers.layers.index_of(layer); }
    Layer* current_layer() const { return active_layer; }

    // Tile bookkeeping, tile update and the composite (pic_tiles.cpp).
    // Re-composites the tile when (mask & its dirty flags) is not 0; nothing outside the grid.
    void update_tile(int col, int row, uint32_t mask);
    // Re-composites every tile written from the sheet.
    void recomposite_all();
    void update_all_tiles(uint32_t mask);
    // Marks the tile changed, and the layer's tile (every layer's for null).
    void mark_tile_changed(Layer* layer, int col, int row);
    // Raises the revisions of the tiles that show the layer and marks them changed.
    void invalidate_layer(CLayer* layer);
    void invalidate_layer_tiles(Layer* layer);
    c_pic_tile_info& tile_info(int col, int row) const;
    uint32_t tile_version(int col, int row) const;
    // Red, green, blue of the composite at picture pixel (x, y); the caller keeps it inside.
    void composite_pixel(uint8_t out[3], int x, int y) const;
    void set_background_color(const uint8_t rgb[3]);
    void set_current_layer_only(bool flag);
    void rebuild_composite_buffers();
    // Composites every tile twice, the first pass timed; returns its milliseconds.
    uint32_t initial_composite();
    // Compresses layer tiles until the deadline (system timer milliseconds), resuming where the
    // previous call stopped.
    void idle_compress(uint32_t deadline);
    void release_work_buffers();
    void restore_work_buffers();
    // The picture's pixels on tile (col, row) onto dst, which holds a copy of the background.
    void compose_tile(Tile* dst, int col, int row);

private:
    void init_compositing();
    void drop_compositing();

public:

    int32_t layer_id_counter = 0;
    Layer* current_channel = nullptr;
    TileMgr* tile_mgr = nullptr;        // not owned
    ScTileMgr* sc_tile_mgr = nullptr;   // not owned
    std::unique_ptr<PicLayerOps> layer_ops;
    RulerSet rulers;
    std::unique_ptr<c_paper> sheet;
    c_layer_list layers;                // destroyed before the sheet
    Layer* active_layer = nullptr;

    // Compositing.
    LayerNode* root = nullptr;               // the compositing tree; null until built
    FloatObject* float_object = nullptr;     // owned: lifted pixels following the move tool
    ClipObject* clip_object = nullptr;       // owned: pasted content
    Tile background_tile;                    // under all layers; white
    std::unique_ptr<PicTilesInfo> tiles_info;
    std::unique_ptr<c_dib24> composite;
    uint8_t current_layer_only = 0;
    int32_t compress_cursor = 0;             // layer index where idle compression resumes
};

// The picture's layer operations handle; null for a null picture.
PicLayerOps* pic_layer_ops(Pic* pic);

}  // namespace paint
