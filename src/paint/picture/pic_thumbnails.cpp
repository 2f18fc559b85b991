#include "paint/picture/pic_thumbnails.h"

#include "paint/bitmap/dib.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_mask.h"
#include "paint/layer/layer_thumbnail.h"
#include "paint/picture/pic.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

// True when the thumbnail is missing or no longer has a cell per tile of the picture.
bool needs_new_thumbnail(const c_dib24* dib, int32_t scale, const Pic& pic)
{
    return !dib || scale <= 0 || dib->width / scale != pic.cols || dib->height / scale != pic.rows;
}

// Draws the rows from the top until the budget falls below 0; true when every row was drawn.
template <class DrawCell>
bool draw_rows(const Pic& pic, int32_t* budget, DrawCell draw_cell)
{
    for (int row = 0; row < pic.rows; ++row) {
        const DWORD start = timeGetTime();
        for (int col = 0; col < pic.cols; ++col)
            draw_cell(col, row);
        *budget -= static_cast<int32_t>(timeGetTime() - start);
        if (*budget < 0)
            return false;
    }
    return true;
}

// One thumbnail: T is the layer or its mask, whose thumbnail fields it brings up to the level.
template <class T, class DrawCell>
bool refresh(const Pic& pic, T& owner, int32_t* budget, uint8_t* done, int32_t level, DrawCell draw_cell)
{
    if (*budget < 1) {
        *done = 0;
        return false;
    }
    if (needs_new_thumbnail(owner.thumbnail, owner.thumbnail_scale, pic))
        owner.make_thumbnail();
    if (owner.thumbnail_level >= level)
        return false;
    if (!draw_rows(pic, budget, draw_cell)) {
        *done = 0;
        return false;
    }
    ++owner.thumbnail_version;
    owner.thumbnail_level = level;
    return true;
}

}  // namespace

void update_thumbnails(Pic* pic, int32_t* budget, uint8_t* done, int32_t level)
{
    if (!pic || pic->layer_count() == 0)
        return;
    for (int i = 0; i < pic->layer_count(); ++i) {
        Layer* layer = pic->layer_at(i);
        auto draw = [layer, level](int col, int row) { layer->draw_thumbnail_cell(col, row, level); };
        if (refresh(*pic, *layer, budget, done, level, draw))
            pic->listeners.notify(&PicListener::layer_thumbnail_updated, layer);
    }
    for (int i = 0; i < pic->layer_count(); ++i) {
        Layer* layer = pic->layer_at(i);
        if (!layer->mask)
            continue;
        auto draw = [layer, level](int col, int row) { draw_mask_thumbnail_cell(layer, col, row, level); };
        if (refresh(*pic, *layer->mask, budget, done, level, draw))
            pic->listeners.notify(&PicListener::mask_thumbnail_updated, layer);
    }
}

}  // namespace paint
