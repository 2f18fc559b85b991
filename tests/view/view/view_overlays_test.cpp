#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "paint/bitmap/dib.h"
#include "paint/settings/config_params.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_kernels.h"
#include "paint/view/view_overlays.h"
#include "view/view/view_fixture.h"

namespace paint {
namespace {

std::unique_ptr<c_dib24> white_dib(int w, int h) {
    auto dib = std::make_unique<c_dib24>();
    EXPECT_TRUE(dib->create(w, h));
    dib->fill_rgb(255, 255, 255);
    return dib;
}

bool marked(const c_dib24_base& dib, int x, int y) { return dib.pixel_ptr(x, y)[0] != 255 || dib.pixel_ptr(x, y)[2] != 255; }

std::vector<std::pair<int, int>> marked_pixels(const c_dib24_base& dib) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x)
            if (marked(dib, x, y)) out.emplace_back(x, y);
    return out;
}

const overlay_colour kRed{255, 0, 0};

TEST(ViewOverlaysTest, DottedLines) {
    auto dib = white_dib(20, 20);
    draw_dotted_line(*dib, 0, 0, 10, 0, kRed, 2);
    EXPECT_EQ(marked_pixels(*dib), (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}));
    // A step of 0 or less draws nothing and returns.
    dib = white_dib(20, 20);
    draw_dotted_line(*dib, 0, 0, 10, 5, kRed, 0);
    draw_dotted_line(*dib, 0, 0, 10, 5, kRed, -1);
    draw_dotted_line(*dib, 3, 3, 3, 3, kRed, 1);
    EXPECT_TRUE(marked_pixels(*dib).empty());
    // A y-major line from outside the buffer starts at its edge.
    draw_dotted_line(*dib, 5, -4, 5, 3, kRed, 1);
    EXPECT_EQ(marked_pixels(*dib), (std::vector<std::pair<int, int>>{{5, 0}, {5, 1}, {5, 2}}));
}

TEST(ViewOverlaysTest, BezierCurvesCulledClippedAndLooped) {
    auto dib = white_dib(40, 30);
    plot_bezier(*dib, {41, 0}, {50, 10}, {45, 20}, {60, 29}, kRed);
    EXPECT_TRUE(marked_pixels(*dib).empty());
    plot_bezier(*dib, {30, 5}, {40, 5}, {50, 5}, {60, 5}, kRed);
    EXPECT_TRUE(marked(*dib, 39, 5));
    EXPECT_TRUE(marked(*dib, 30, 5));
    // A loop back to its start with far handles is a curve, not a point.
    dib = white_dib(40, 30);
    plot_bezier(*dib, {10, 10}, {30, 10}, {30, 25}, {10, 10}, kRed);
    EXPECT_GT(marked_pixels(*dib).size(), 20u);
    // Points that are not finite draw nothing.
    dib = white_dib(40, 30);
    plot_bezier(*dib, {10, 10}, {NAN, 10}, {30, 25}, {12, 10}, kRed);
    EXPECT_TRUE(marked_pixels(*dib).empty());
}

struct outline_case {
    std::vector<uint8_t> bytes;
    int w, h;
};

// The outline at zoom 1 of a mask of exactly the picture's size.
std::vector<std::pair<int, int>> outline_of(const std::vector<uint8_t>& bytes, int w, int h) {
    const view_mask mask{bytes.data(), w, w, h};
    auto dib = white_dib(w + 4, h + 4);
    dib->fill_rgb(9, 9, 9);
    outline_geometry g;
    draw_selection_outline(*dib, mask, g, 0, 0, w + 4, h + 4, 0);
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            if (dib->pixel_ptr(x, y)[0] != 9) out.emplace_back(x, y);
    return out;
}

TEST(ViewOverlaysTest, SelectionOutlinePixels) {
    // One selected pixel in the last column and row: exactly that pixel.
    std::vector<uint8_t> one(12 * 9, 0);
    one.back() = 255;
    EXPECT_EQ(outline_of(one, 12, 9), (std::vector<std::pair<int, int>>{{11, 8}}));
    // A filled rectangle: a one-pixel ring inside it; 63 counts as outside, 64 as inside.
    std::vector<uint8_t> rect(10 * 10, 0);
    for (int y = 2; y < 7; ++y)
        for (int x = 3; x < 8; ++x) rect[y * 10 + x] = 64;
    rect[0] = 63;
    const auto ring = outline_of(rect, 10, 10);
    EXPECT_EQ(ring.size(), 16u);
    for (const auto& p : ring) {
        EXPECT_TRUE(p.first == 3 || p.first == 7 || p.second == 2 || p.second == 6);
        EXPECT_TRUE(p.first >= 3 && p.first <= 7 && p.second >= 2 && p.second <= 6);
    }
}

void* failing_allocate(size_t) { return nullptr; }

// With no memory for the work maps the cells render without the outline and the batch ends.
TEST(ViewOverlaysTest, OutlineWithoutMemoryLeavesNoTask) {
    random_picture picture(128, 128, 3);
    picture.pic.select_all();
    ASSERT_TRUE(picture.pic.has_selection);
    const bool shown = params::view_option_30403;
    params::view_option_30403 = true;
    PicView view(nullptr, &picture.pic);
    view.resize_buffers(256, 128);
    set_outline_allocator(failing_allocate);
    view.mark_all_cells_dirty();
    EXPECT_NO_THROW(view.update_rect(0, 0, 256, 128, 0));
    set_outline_allocator(nullptr);
    EXPECT_EQ(view.cell(0, 0)->needs_render, 0);
    // With memory the same render draws the outline.
    const std::vector<uint8_t> plain(view.render_buffer->bits, view.render_buffer->bits + view.render_buffer->stride * 128);
    view.mark_all_cells_dirty();
    view.update_rect(0, 0, 256, 128, 0);
    EXPECT_NE(std::vector<uint8_t>(view.render_buffer->bits, view.render_buffer->bits + view.render_buffer->stride * 128), plain);
    params::view_option_30403 = shown;
}

}  // namespace
}  // namespace paint

#include "paint/layer/path.h"

namespace paint {
namespace {

// A sub-path of straight segments through the points (handles on the anchors).
SubPath* polyline(std::initializer_list<pos2d> points) {
    auto* sub = new SubPath;
    for (const pos2d& p : points) sub->add_item(p, p, p, 1, 2);
    return sub;
}

TEST(ViewOverlaysTest, PathOverlaysDrawTheirSegmentsInTheirColours) {
    random_picture picture(64, 64, 12);
    PicView view(nullptr, &picture.pic);
    view.resize_buffers(64, 64);
    view.centre_x = view.centre_y = 32;
    const uint8_t blue[3] = {0, 0, 255};
    auto dib = white_dib(64, 64);
    const std::unique_ptr<SubPath> one(polyline({{5, 5}}));
    view.draw_path_overlay(*dib, *one, blue);
    EXPECT_TRUE(marked_pixels(*dib).empty());
    // Three items: two segments, no closing one.
    const std::unique_ptr<SubPath> three(polyline({{5, 5}, {20, 5}, {20, 20}}));
    view.draw_path_overlay(*dib, *three, blue);
    EXPECT_TRUE(marked(*dib, 12, 5));
    EXPECT_TRUE(marked(*dib, 20, 12));
    EXPECT_FALSE(marked(*dib, 12, 12));
    EXPECT_EQ(dib->pixel_ptr(12, 5)[0], 255);  // blue, green, red in the pixel
    // The guide path reaches the display buffer in its colour; "ruler_off" removes it.
    view.add_guide_subpath(polyline({{2, 40}, {40, 40}}));
    view.update_rect(0, 0, 64, 64, 0);
    const unsigned char* p = view.display_buffer->pixel_ptr(10, 40);
    EXPECT_EQ(p[0], 185);
    EXPECT_EQ(p[2], 67);
    view.on_message("ruler_off");
    EXPECT_EQ(view.guide_path, nullptr);
    EXPECT_NE(view.display_buffer->pixel_ptr(10, 40)[0], 185);
}

}  // namespace
}  // namespace paint
