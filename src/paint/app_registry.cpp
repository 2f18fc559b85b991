/*
 * Gives handle registration and invalidation empty bodies, and builds each tile manager as a
 * function-local static on the first call.
 */
#include "paint/app_registry.h"

#include "paint/tile_mgr.h"

void register_layer_handle(paint::CLayer*) {}
void invalidate_layer_handle(paint::CLayer*) {}
void register_picture_handle(paint::CPicture*) {}
void invalidate_picture_handle(paint::CPicture*) {}

paint::TileMgr* get_tile_mgr()
{
    static paint::TileMgr mgr;
    return &mgr;
}

paint::ScTileMgr* get_sc_tile_mgr()
{
    static paint::ScTileMgr mgr;
    return &mgr;
}
