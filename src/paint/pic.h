#pragma once
// The picture document: its layer list, tile managers, working sheet and rulers.
#include <cstdint>
#include <memory>

#include "paint/cpicture.h"
#include "paint/layer_list.h"
#include "paint/ruler_set.h"

namespace paint {

class Layer;
class PicLayerOps;
class ScTileMgr;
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

    int32_t layer_id_counter = 0;
    Layer* current_channel = nullptr;
    TileMgr* tile_mgr = nullptr;        // not owned
    ScTileMgr* sc_tile_mgr = nullptr;   // not owned
    std::unique_ptr<PicLayerOps> layer_ops;
    RulerSet rulers;
    std::unique_ptr<c_paper> sheet;
    c_layer_list layers;                // destroyed before the sheet
    Layer* active_layer = nullptr;
};

// The picture's layer operations handle; null for a null picture.
PicLayerOps* pic_layer_ops(Pic* pic);

}  // namespace paint
