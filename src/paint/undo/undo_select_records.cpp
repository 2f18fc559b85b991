/*
 * Frees what the records still own when they die. A pointer whose object went back into the
 * picture must be null by then, or the object is deleted under the picture.
 */
#include "paint/undo/undo_select_records.h"

#include "paint/bitmap/bitmap.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/tiles/tiles.h"

namespace paint {

UndoAlphaSaveSelect::~UndoAlphaSaveSelect()
{
    delete old_tiles;
}

UndoDelAlpha::~UndoDelAlpha()
{
    delete channel;
}

UndoCanvasSize::c_layer_data::~c_layer_data()
{
    delete cut;
    delete cut_mask;
    delete new_base;
    delete new_mask;
    delete new_info;
}

UndoCanvasSize::~UndoCanvasSize()
{
    delete_all(layers);
    delete_all(alpha_grids);
    delete selection;
}

}  // namespace paint
