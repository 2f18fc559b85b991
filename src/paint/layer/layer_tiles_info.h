#pragma once
// Per-tile bookkeeping of a layer: revisions that drive re-compositing and the levels that
// drive the thumbnails.
#include <cstdint>

#include "paint/tiles/tiles.h"

namespace paint {

struct LayerTileInfo {
    int32_t revision = 1;      // raised by a change of this tile or of any layer below it in the tree
    int32_t composed = 0;      // the revision the compositing tree last composed
    uint8_t touched = 0;       // marked changed at least once
    int32_t thumb_level = 0;
    int32_t mask_thumb_level = 0;
};

class LayerTilesInfo : public t_tile_info<LayerTileInfo> {
public:
    using t_tile_info<LayerTileInfo>::t_tile_info;
};

}  // namespace paint
