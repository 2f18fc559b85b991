/*
 * Resolves script handle ids through the application's registry, using dynamic_cast to filter by
 * class.
 */
#include "paint/picture/pic_handles.h"

#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_registry.h"

namespace paint {

Pic* pic_by_handle(int id)
{
    return dynamic_cast<Pic*>(get_picture_by_handle(id));
}

Layer* layer_by_handle(int id)
{
    HandleTables* tables = app_handle_tables();
    const a_layer* record = tables ? tables->layer_record(id) : nullptr;
    // The record may be null here, so is_invalid has to run before record->object is read.
    return a_layer::is_invalid(record) ? nullptr : dynamic_cast<Layer*>(record->object);
}

}  // namespace paint
