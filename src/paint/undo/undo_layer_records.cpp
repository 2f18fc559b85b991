/*
 * Frees what the records still own when they are destroyed; pointers cleared by applying a record
 * are null, and deleting null does nothing.
 */
#include "paint/undo/undo_layer_records.h"

#include "paint/layer/layer.h"
#include "paint/layer/layer_mask.h"
#include "paint/tiles/tiles.h"

namespace paint {

UndoDelLayer::~UndoDelLayer()
{
    delete layer;
}

UndoDelLayer2::~UndoDelLayer2()
{
    for (int i = 0; i < layers.size(); ++i)
        delete layers[i];
}

UndoMergeDown::~UndoMergeDown()
{
    delete saved;
    marks.release();
    delete mask;
    delete upper;
}

UndoConvertLayer::~UndoConvertLayer()
{
    delete grid;
}

}  // namespace paint
