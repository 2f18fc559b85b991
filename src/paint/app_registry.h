#pragma once
// The application's registries that pictures and layers use: the handle tables through which
// scripts and plug-ins name pictures and layers by index, and the process-wide tile managers.
// Until the application object exists there are no handle tables: a registered object keeps
// the handle -1 and invalidation does nothing; the tile managers live for the whole process.
namespace paint {
class CLayer;
class CPicture;
class ScTileMgr;
class TileMgr;
}  // namespace paint

void register_layer_handle(paint::CLayer* layer);
void invalidate_layer_handle(paint::CLayer* layer);
void register_picture_handle(paint::CPicture* picture);
void invalidate_picture_handle(paint::CPicture* picture);

paint::TileMgr* get_tile_mgr();
paint::ScTileMgr* get_sc_tile_mgr();
