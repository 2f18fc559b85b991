// Fills of the brush engine: a mask, its textured form and the whole layer, painted tile by tile
// through a dab kernel into the working sheet.
#include "paint/brush_engine/brush_fills.h"

#include <algorithm>
#include <vector>

#include "paint/bitmap/bitmap.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_span.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/brush_engine/dab_helpers.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/seams/stroke_options.h"

namespace paint {

namespace {

// A fill clips its rectangle to the picture, records in a fill_area where coverage and colour come
// from, and hands it to paint_area, which turns away empty work and runs a fill_painter. The
// painter goes tile by tile, opens a tile before writing to it, and describes each row as a
// brush_span that the kernel blends into the sheet cells. Coverage is opacity times mask, scaled
// by the selection where that counts, so the fullest value is 256 x 255 = 65280.
// apply_texture_to_mask stands apart: it changes mask bytes and touches no picture.
constexpr int kTile = 64;

// What one fill paints: the area (clipped), its mask (null: full everywhere), whether the
// selection scales the coverage, and the texture that gives the colours (null: the stroke colour).
struct fill_area {
    const c_bitmap_shift<unsigned char>* mask = nullptr;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Stays false when the selection itself is passed as the mask, or it would scale the coverage
    // twice.
    bool through_selection = false;
    const c_bitmap<unsigned char>* texture = nullptr;
    int texture_strength = 0;  // n6 of the stroke brush
};

dab_color selected_dab_color() {
    const Rgb sel = selected_color();
    return {uint16_t(sel.r * 256), uint16_t(sel.g * 256), uint16_t(sel.b * 256)};
}

// Coverage of one pixel from the opacity, the mask byte and the selection byte (when it counts).
uint16_t mask_coverage(int opacity, int mask, int selection, bool through_selection, bool textured) {
    // Opacity is at most 256 here (paint_area clamps it), so the product never exceeds 65280 and
    // fits 16 bits.
    if (!through_selection) return static_cast<uint16_t>(opacity * mask);
    // A full selection leaves the coverage as it is.
    if (textured) return static_cast<uint16_t>(opacity * mask * selection / 255);
    // Times 257, plus 255, shifted by 16 stands in for a division by 255 and keeps a full factor
    // exact: 255 and 255 give 16711680 >> 16 = 255, 255 and 128 give 128. A zero in either still
    // gives 0.
    return static_cast<uint16_t>(opacity * ((mask * selection * 257 + 255) >> 16));
}

// The texture row's colours B, G, R from the ramp for pixels x .. x + count of row y.
void texture_colors(const c_bitmap<unsigned char>& texture, int strength, int x, int y, int count, uint16_t* out) {
    // The remainders repeat the texture from the picture's origin, so tiles join without a seam:
    // at width 100, pixel 250 reads column 50. They need x and y at zero or above, which the
    // clipping ensures, and a texture that is not empty, which paint_area checks.
    const unsigned char* row = texture.row(y % texture.height);
    for (int i = 0; i < count; ++i) {
        const uint16_t* rgb = color_ramp()[texture_ramp_entry(row[(x + i) % texture.width], strength)];
        out[3 * i] = rgb[2], out[3 * i + 1] = rgb[1], out[3 * i + 2] = rgb[0];
    }
}

class fill_painter {
public:
    // The buffers hold one tile's width, enough because paint_row is never given more than 64
    // pixels, and are reused for each row. The area is kept by reference, so it must outlive
    // run().
    fill_painter(BrushEngine& engine, const fill_area& area, int opacity, brush_kernel kernel)
        : engine(engine), pic(*engine.picture), area(area), opacity(opacity), kernel(kernel),
          coverage(kTile), colors(3 * kTile) {}

    void run() {
        // The end column is rounded up and exclusive: x1 = 64 gives 1, x1 = 65 gives 2, so a
        // partly covered last tile is still visited.
        const int col0 = area.x0 / kTile, col1 = (area.x1 + kTile - 1) / kTile;
        const int row0 = area.y0 / kTile, row1 = (area.y1 + kTile - 1) / kTile;
        for (int row = row0; row < row1; ++row)
            for (int col = col0; col < col1; ++col) paint_tile(col, row);
    }

private:
    void paint_tile(int col, int row) {
        // Both tests come before begin_tile_edit, so a tile that would get no paint is not opened
        // for editing.
        if (area.mask && area.mask->is_block_empty(col, row)) return;
        if (area.through_selection && !pic.paper->tile_has_selection(col, row)) return;
        pic.begin_tile_edit(col, row);
        // Cuts the tile to the area, so pixels of an edge tile outside the rectangle are left
        // alone.
        const int xs = std::max(area.x0, col * kTile), xe = std::min(area.x1, col * kTile + kTile);
        const int ys = std::max(area.y0, row * kTile), ye = std::min(area.y1, row * kTile + kTile);
        for (int y = ys; y < ye; ++y) paint_row(y, xs, xe);
    }

    void paint_row(int y, int xs, int xe) {
        const unsigned char* mask = area.mask ? area.mask->row(y) : nullptr;
        const unsigned char* selection = area.through_selection ? pic.paper->selection->row(y) : nullptr;
        const bool textured = area.texture != nullptr;
        for (int x = xs; x < xe; ++x)
            coverage[x - xs] = mask_coverage(opacity, mask ? mask[x] : 255, selection ? selection[x] : 255,
                                             selection != nullptr, textured);
        brush_span span;
        span.coverage = coverage.data();
        // Cells start at xs while the coverage starts at index 0, so both pointers refer to the
        // same first pixel.
        span.cells = pic.sheet_bitmap()->row(y) + xs;
        span.count = xe - xs;
        span.x = xs;
        span.y = y;
        span.brush = engine.stroke_brush();
        engine.stroke_color_source(span, selected_dab_color());
        // Done after stroke_color_source, so that the ramp's colours, three values a pixel,
        // replace the colour source set there.
        if (textured) {
            texture_colors(*area.texture, area.texture_strength, xs, y, xe - xs, colors.data());
            span.colors = colors.data();
            span.color_stride = 3;
        }
        kernel(span);
    }

    BrushEngine& engine;
    Pic& pic;
    const fill_area& area;
    int opacity;
    brush_kernel kernel;
    std::vector<uint16_t> coverage;
    std::vector<uint16_t> colors;
};

bool can_fill(const BrushEngine& engine) { return engine.picture && engine.picture->sheet_bitmap(); }

// All three conditions matter: callers and the painter follow pic.paper->selection without another
// check. When this is false a fill paints as if everything were selected.
bool has_selection_mask(const Pic& pic) { return pic.has_selection && pic.paper && pic.paper->selection; }

// The rectangle clipped to the picture and to the mask.
fill_area clipped_area(const Pic& pic, const c_bitmap_shift<unsigned char>* mask, int x0, int y0, int x1, int y1) {
    fill_area area;
    area.mask = mask;
    area.x0 = std::max(x0, 0), area.y0 = std::max(y0, 0);
    // The mask is indexed with picture coordinates, so the area must also end where the mask does.
    // A rectangle wholly outside ends up with x0 >= x1 or y0 >= y1, which paint_area drops.
    area.x1 = std::min(x1, pic.width), area.y1 = std::min(y1, pic.height);
    if (mask) area.x1 = std::min(area.x1, mask->width), area.y1 = std::min(area.y1, mask->height);
    return area;
}

void paint_area(BrushEngine& engine, const fill_area& area, int opacity, brush_kernel kernel) {
    if (area.x0 >= area.x1 || area.y0 >= area.y1 || !kernel) return;
    // A texture without pixels would make the remainders in texture_colors divide by zero.
    if (area.texture && (area.texture->width <= 0 || area.texture->height <= 0)) return;
    fill_painter(engine, area, std::min(std::max(opacity, 0), 256), kernel).run();
}

}  // namespace

void BrushEngine::fill_with_mask(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                 int opacity, brush_kernel kernel) {
    // Must come first, since the lines below dereference the picture.
    if (!can_fill(*this)) return;
    fill_area area = clipped_area(*picture, &mask, x0, y0, x1, y1);
    area.through_selection = has_selection_mask(*picture);
    paint_area(*this, area, opacity, kernel);
}

void BrushEngine::fill_mask_bitmap(c_bitmap<unsigned char>& mask, int x0, int y0, int x1, int y1, int opacity,
                                   brush_kernel kernel) {
    const c_bitmap_shift<unsigned char> view(&mask, 0, 0, mask.width, mask.height, false);
    fill_with_mask(view, x0, y0, x1, y1, opacity, kernel);
}

void BrushEngine::fill_with_mask_textured(const c_bitmap_shift<unsigned char>& mask, int x0, int y0, int x1, int y1,
                                          int opacity, const c_bitmap<unsigned char>& texture, brush_kernel kernel) {
    if (!can_fill(*this)) return;
    fill_area area = clipped_area(*picture, &mask, x0, y0, x1, y1);
    area.through_selection = has_selection_mask(*picture);
    area.texture = &texture;
    const c_brush* b = stroke_brush();
    // Without a stroke brush the texture is taken at strength 256.
    area.texture_strength = b ? brush_int(*b, 6) : 256;
    paint_area(*this, area, opacity, kernel);
}

void BrushEngine::fill_mask_textured(c_bitmap<unsigned char>& mask, int x0, int y0, int x1, int y1, int opacity,
                                     const c_bitmap<unsigned char>& texture) {
    const c_bitmap_shift<unsigned char> view(&mask, 0, 0, mask.width, mask.height, false);
    fill_with_mask_textured(view, x0, y0, x1, y1, opacity, texture, stroke_kernel());
}

void BrushEngine::fill_layer() {
    if (!can_fill(*this)) return;
    Pic& pic = *picture;
    const c_brush* b = stroke_brush();
    const brush_kernel kernel = stroke_kernel();
    const c_bitmap<unsigned char>* texture = b ? b->texture_coverage() : nullptr;
    if (!has_selection_mask(pic)) {
        set_stroke_color(selected_color());
        // Only the picture: the margin of the last tiles stays as it was.
        paint_area(*this, clipped_area(pic, nullptr, 0, 0, pic.width, pic.height), 256, kernel);
        return;
    }
    // The selection is the mask, applied once: selection 128 gives coverage 32768, 255 full.
    fill_area area = clipped_area(pic, pic.paper->selection, 0, 0, pic.width, pic.height);
    // In this case the ramp colours each pixel, so the stroke colour is left as it was; otherwise
    // the selected colour becomes the stroke's before painting.
    if (b && brush_int(*b, 21) == 2 && texture) {
        area.texture = texture;
        area.texture_strength = brush_int(*b, 6);
    } else {
        set_stroke_color(selected_color());
    }
    paint_area(*this, area, 256, kernel);
}

void apply_texture_to_mask(c_bitmap<unsigned char>& mask, const c_bitmap<unsigned char>& texture) {
    if (texture.width <= 0 || texture.height <= 0) return;
    for (int j = 0; j < mask.height; ++j) {
        unsigned char* m = mask.row(j);
        const unsigned char* t = texture.row(j % texture.height);
        // The 1024 makes up for 257 / 65536 being slightly under 1 / 255, so a full texture byte
        // leaves the mask unchanged (255 x 255 gives 255) and 128 x 128 gives 64.
        for (int i = 0; i < mask.width; ++i) m[i] = static_cast<unsigned char>((m[i] * t[i % texture.width] * 257 + 1024) >> 16);
    }
}

}  // namespace paint
