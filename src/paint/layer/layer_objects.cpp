// The layer's image objects: its object list, the per-tile composite of the objects with the
// base pixels drawn over them, the content bounds over both grids, and the masked tile.
#include <algorithm>
#include <utility>

#include "paint/blend/blend_kernels.h"
#include "paint/blend/masked_tile.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_host.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace paint {

namespace {

// Tells the picture that the layer's tiles under the object changed.
void mark_covered_tiles(Layer* layer, const ImageObject* object)
{
    // A null object marks nothing, so callers may pass one on without a test of their own.
    if (!object)
        return;
    Pic* pic = layer->pic;
    const PicGrid grid = pic_grid(pic);
    for (int row = 0; row < grid.rows; ++row)
        for (int col = 0; col < grid.cols; ++col)
            if (object->covers_tile(col, row))
                pic_mark_tile_changed(pic, layer, col, row);
}

bool any_object_covers(const LayerImage* image, int col, int row)
{
    for (int i = 0; i < image->objects.size(); ++i)
        if (image->objects[i]->covers_tile(col, row))
            return true;
    return false;
}

}  // namespace

void Layer::add_vec_object(c_vec_object* object)
{
    // The end of the list is the top of the stack: object_tile composes from index 0 up, and
    // pick_vec_object_at searches from the end down.
    image->objects.push_back(object);
    mark_covered_tiles(this, object);
    image->current_object = object;
}

void Layer::move_vec_object(c_vec_object* object, int index)
{
    // The remove call both tests membership and detaches the object, so it must come last: a
    // negative index has to return while the list is still whole.
    if (!object || index < 0 || !image->objects.remove(object))
        return;
    // The index counts positions after the removal and is clamped to the top. With three objects,
    // moving the one at 0 to index 5 leaves two, so it is inserted at 2.
    image->objects.insert(std::min(index, image->objects.size()), object);
    mark_covered_tiles(this, object);
}

void Layer::remove_vec_object(c_vec_object* object)
{
    image->objects.remove(object);
    // The object is taken off the list but not deleted here, so it can still tell which tiles it
    // leaves and must be redrawn.
    mark_covered_tiles(this, object);
}

c_vec_object* Layer::new_vec_object_from_tiles()
{
    auto* object = new c_vec_object(pic);
    // Trading the grids hands the layer's pixels to the object without copying them; the layer
    // goes on with the grid the object was made with. Base pixels are drawn over all objects, so
    // pushing the new object on the end keeps them above the older ones.
    std::swap(object->tiles, image->base);
    image->objects.push_back(object);
    mark_covered_tiles(this, object);
    image->current_object = object;
    return object;
}

void Layer::swap_vec_object_contents(c_vec_object* a, c_vec_object* b)
{
    // The two objects keep their places in the list and trade only position, tiles and record, so
    // pointers to them, such as current_object, now lead to the other's content.
    std::swap(a->x, b->x);
    std::swap(a->y, b->y);
    std::swap(a->tiles, b->tiles);
    std::swap(a->record, b->record);
    const PicGrid grid = pic_grid(pic);
    for (int row = 0; row < grid.rows; ++row)
        for (int col = 0; col < grid.cols; ++col)
            if (a->covers_tile(col, row) || b->covers_tile(col, row))
                pic_mark_tile_changed(pic, this, col, row);
}

void Layer::pick_vec_object_at(int x, int y)
{
    // Topmost first, and an alpha of 1 is already a hit. When nothing is hit, the current object
    // stays as it was; the preview object is not searched.
    for (int i = image->objects.size() - 1; i >= 0; --i) {
        uint8_t pixel[4];
        image->objects[i]->pixel_at(pixel, x, y);
        if (pixel[3] != 0) {
            image->current_object = image->objects[i];
            return;
        }
    }
}

void Layer::set_preview_object(c_vec_object* object)
{
    image->preview_object = object;
    mark_covered_tiles(this, object);
}

bool Layer::has_content_at_tile(int col, int row) const
{
    // An object counts by the tiles it covers, whatever its pixels there, and the preview object
    // does not count.
    return tile_has_data(base_tile(col, row)) || any_object_covers(image, col, row);
}

Tile* Layer::object_tile(int col, int row)
{
    // Returns the tile to show at this place: the composite when it holds data, else the plain
    // base tile. The result belongs to one of the layer's grids, so the caller must not free it.
    Tile* composed = image->composite->tile(col, row);
    Tile* base = base_tile(col, row);
    if (!composed)
        return base;
    // An unmarked tile reuses what the composite holds. The touched flag is not cleared here, so a
    // marked tile is composed anew on each call.
    if (!tiles_info->item(col, row).touched)
        return composed->has_data() ? composed : base;
    const c_vec_object* preview = image->preview_object;
    // With no object left over the tile, the old composite must go, or grid_bound would still
    // count it as content.
    if (!any_object_covers(image, col, row) && !(preview && preview->covers_tile(col, row))) {
        image->composite->mgr()->free_tile_buffer(composed);
        return base;
    }
    TileMgr* mgr = image->composite->mgr();
    mgr->alloc_tile_buffer(composed);
    // Cleared first because the objects are blended onto what the buffer holds, and an earlier
    // composite would show through.
    fill_tile_rgba(composed, 0, 0, 0, 0);
    for (int i = 0; i < image->objects.size(); ++i)
        compose_image_object(mgr, composed, composed, col, row, image->objects[i]);
    // The base goes over the objects, so painting on the layer stays visible above them. Both
    // views must offer a full tile of bytes, as the blend runs over all its pixels as one row.
    if (tile_has_data(base)) {
        c_tile_rgba_view out(composed);
        const c_tile_rgba_read in(base);
        if (out.length() >= static_cast<uint32_t>(Tile::kFullBytes) &&
            in.length() >= static_cast<uint32_t>(Tile::kFullBytes))
            blend_normal_row(out.pixels(), out.pixels(), in.pixels(), Tile::kPixels);
    }
    // Composed last, so the preview lies above the base pixels too.
    if (preview)
        compose_image_object(mgr, composed, composed, col, row, preview);
    return composed->has_data() ? composed : base;
}

void Layer::refresh_object_tiles()
{
    // Called for its effect on the composite grid; the returned tiles are not needed.
    const PicGrid grid = pic_grid(pic);
    for (int row = 0; row < grid.rows; ++row)
        for (int col = 0; col < grid.cols; ++col)
            object_tile(col, row);
}

Tile* Layer::masked_tile(Tile* tile, int col, int row, Tile* scratch) const
{
    // Without a mask the input tile itself comes back and scratch is untouched, so callers must
    // use the returned pointer and not assume it is scratch.
    if (!mask)
        return tile;
    scratch->kind = TILE_FULL;
    // The namespace prefix is needed: inside the class the bare name would find this method, not
    // the free function.
    return paint::masked_tile(tile, mask->tiles, mask->default_value, col, row, scratch, *pic_tile_mgr(pic));
}

namespace {

// First or last tile row or column of a grid holding a tile with a buffer; -1 when none.
enum class grid_edge { first_row, end_row, first_col, end_col };

// End edges are exclusive. With ten rows and data in rows 2 and 6, first_row gives 2, while
// end_row meets row 6 at k = 3 and gives 7.
int grid_bound(const Tiles* grid, grid_edge edge)
{
    const bool by_row = edge == grid_edge::first_row || edge == grid_edge::end_row;
    const bool from_end = edge == grid_edge::end_row || edge == grid_edge::end_col;
    const int lines = by_row ? grid->rows() : grid->cols();
    const int across = by_row ? grid->cols() : grid->rows();
    for (int k = 0; k < lines; ++k) {
        const int line = from_end ? lines - 1 - k : k;
        for (int j = 0; j < across; ++j)
            if (tile_has_data(by_row ? grid->tile(j, line) : grid->tile(line, j)))
                return from_end ? line + 1 : line;
    }
    return -1;
}

int combined_bound(LayerImage* image, grid_edge edge)
{
    // The composite is only brought up to date on request, so it must be refreshed before its
    // buffers are counted.
    image->layer->refresh_object_tiles();
    const int a = grid_bound(image->base, edge);
    const int b = grid_bound(image->composite, edge);
    // An empty grid's -1 must not reach the comparison, where std::min would take it as the first
    // row or column.
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    // With base rows 2 to 5 and composite rows 4 to 8, the first row is min(2, 4) = 2 and the end
    // is max(6, 9) = 9.
    const bool largest = edge == grid_edge::end_row || edge == grid_edge::end_col;
    return largest ? std::max(a, b) : std::min(a, b);
}

}  // namespace

// These four refresh the whole composite on each call and give -1 when both grids are empty. The
// used_ values are ends counted from 0, not the number of filled rows or columns.
int LayerImage::first_used_row() { return combined_bound(this, grid_edge::first_row); }
int LayerImage::used_rows() { return combined_bound(this, grid_edge::end_row); }
int LayerImage::first_used_col() { return combined_bound(this, grid_edge::first_col); }
int LayerImage::used_cols() { return combined_bound(this, grid_edge::end_col); }

}  // namespace paint
