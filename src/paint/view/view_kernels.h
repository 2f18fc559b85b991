#pragma once
// The kernels that fill a rectangle of a view's render buffer from a picture image, rotated by
// the view angle, scaled by the zoom and mirrored by the view's flags. Positions are stepped in
// 16.16 fixed point held in 64 bits, so no zoom and no position can overflow them. Source images
// are the bordered 24-bit composite and its reduced copies: picture pixel (x, y) of a level lies
// at (x + 1, y + 1) of its image. Samples outside an image give grey 117. Each kernel writes only
// the pixels of its own rectangle and allocates nothing, so cells of one view render in parallel.
// The plain forms in paint::view_reference compute every position from scratch; they are the
// reference the kernels are tested against bit for bit.
#include <cstdint>

namespace paint {

class c_dib24_base;
class be_bitmap;
class c_paper;
class Layer;

// What the layer kernels show where a sheet block is stale (state 0) or has given its memory
// back (c_paper::holds_cells): the cell the block would hold once loaded from the layer's base
// tile (no layer or no data: transparent). Loaded blocks and the border cells are read from the
// sheet.
struct view_sheet_layer {
    const c_paper* paper = nullptr;   // the block states
    const Layer* layer = nullptr;
};

// The selection mask as the tint reads it: byte (x, y) at data[y * stride + x]; every position
// outside width x height (the picture's size at most) counts as unselected.
struct view_mask {
    const uint8_t* data = nullptr;
    int64_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;

    uint8_t at(int64_t x, int64_t y) const {
        if (static_cast<uint64_t>(x) >= static_cast<uint64_t>(width)) return 0;
        if (static_cast<uint64_t>(y) >= static_cast<uint64_t>(height)) return 0;
        return data[y * stride + x];
    }
};

// One call of a kernel: where it writes, what it reads and how it steps.
struct view_blit {
    c_dib24_base* dst = nullptr;
    const c_dib24_base* source = nullptr;
    const c_dib24_base* finer = nullptr;  // the supersampling kernels' finer source
    int32_t finer_scale = 1;              // picture pixels per pixel of the finer source
    double angle = 0;                     // radians
    double a = 1;                         // source pixels per window pixel
    double x0 = 0, y0 = 0;                // source position of the rectangle's top-left corner
    int32_t dx = 0, dy = 0, dw = 0, dh = 0;
    int32_t level = 1;                    // picture pixels per source pixel
    bool mirror_x = false, mirror_y = false;
    const int32_t* weights = nullptr;     // the view's 256-entry weight table
    const view_mask* mask = nullptr;      // non-null: tint the selection
    const view_sheet_layer* behind = nullptr;  // layer kernels: non-null reads stale blocks from it
    uint8_t tint[3] = {200, 20, 30};      // red, green, blue
};

// The outside colour of every kernel.
constexpr uint8_t kViewOutside = 117;

// The view's weight table for a zoom: smoothstep below 1.2, a one-pixel ramp from there on.
void build_weight_table(int32_t table[256], double zoom);

void blit_copy(const view_blit& job);
void blit_nearest(const view_blit& job);
void blit_bilinear(const view_blit& job);
void blit_supersample2(const view_blit& job);
void blit_supersample4(const view_blit& job);

// The working sheet composited over white, read at the sheet's own origin (cell (x, y) is picture
// pixel (x, y)); samples outside the sheet get grey 117, nothing is tinted. The job's source and
// level are not used. With job.behind, stale blocks read the layer (view_sheet_layer).
void blit_layer_nearest(const view_blit& job, const be_bitmap& sheet);
void blit_layer_bilinear(const view_blit& job, const be_bitmap& sheet);

// Picks the kernel: the copy for an unrotated zoom of exactly 1, else with smoothing (and not
// navigating) kind 4 and 2 supersample and any other kind is bilinear, else nearest.
void render_composite_rect(const view_blit& job, int kind, bool navigating, bool smoothing);
void render_layer_rect(const view_blit& job, const be_bitmap& sheet, bool navigating, bool smoothing);

// Makes the kernels use their baseline loops even where the processor runs AVX2 (for the tests
// that compare both copies); returns the previous choice.
bool use_baseline_view_kernels(bool baseline);

namespace view_reference {
void blit_copy(const view_blit& job);
void blit_nearest(const view_blit& job);
void blit_bilinear(const view_blit& job);
void blit_supersample2(const view_blit& job);
void blit_supersample4(const view_blit& job);
void blit_layer_nearest(const view_blit& job, const be_bitmap& sheet);
void blit_layer_bilinear(const view_blit& job, const be_bitmap& sheet);
}  // namespace view_reference

}  // namespace paint
