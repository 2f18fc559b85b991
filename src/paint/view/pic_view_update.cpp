// The update pipeline of a picture view: the timed update over the tile rows, the render, copy,
// overlay and blit passes over the marked cells, with the cells of a row rendered as one batch of
// worker tasks.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/vcvcl/tcanvas.h"
#include "paint/base/kv_bad_alloc.h"
#include "paint/base/task_mgr.h"
#include "paint/bitmap/bitmap.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/settings/config_params.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"
#include "paint/view/view_kernels.h"
#include "paint/view/view_overlays.h"
#include "platform/win32_gdi.h"
#include "platform/win32_time.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

// Whether a cell has work for the render pass and for the copy pass: the tasks, the passes without
// a task manager and the batches ask the same.
bool has_render_work(const view_cell& c, bool refine) { return c.needs_render || (refine && c.needs_refine); }
bool has_copy_work(const view_cell& c) { return c.needs_render || c.needs_blit || c.rendered; }

// Renders one cell of a view (refined or quick) on whichever thread runs it.
class c_blt_rot_aa : public c_task {
public:
    void run() override { view->render_cell(column, row, refine); }

    int32_t column = 0;
    int32_t row = 0;
    uint8_t refine = 0;
    PicView* view = nullptr;
};

// Copies one rendered or marked cell into the display buffer.
class c_blt_rot_1to2 : public c_task {
public:
    void run() override {
        if (has_copy_work(*view->cell(column, row))) view->copy_to_display(64 * column, 64 * row, 64, 64);
    }

    int32_t column = 0;
    int32_t row = 0;
    PicView* view = nullptr;
};

// Fewer cells than this for a pass go on the calling thread: waking the workers, and their
// lingering after each batch, would cost more than the cells they could share. A stroke's
// refresh stays below it at every zoom; a new zoom, scroll or size goes to the workers.
constexpr int kCellsWorthWorkers = 32;

// Whether at least kCellsWorthWorkers cells of the range have work for a pass.
template <class HasWork>
bool worth_workers(int c0, int c1, int r0, int r1, HasWork has_work) {
    int count = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (has_work(c, r) && ++count >= kCellsWorthWorkers) return true;
    return false;
}

// Runs the tasks of one cell row as a batch, for the columns c0..c1 whose cell has work: a task
// for any other cell would find nothing to do, and a row without work costs no batch. `set_up`
// fills a task for a column. The tasks outlive the batch.
template <class Task, class HasWork, class SetUp>
void run_row(c_task_mgr* mgr, int c0, int c1, HasWork has_work, SetUp set_up) {
    const auto tasks = std::make_unique<Task[]>(c1 - c0 + 1);
    int count = 0;
    for (int c = c0; c <= c1; ++c)
        if (has_work(c)) set_up(tasks[count++], c);
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        tasks[i].keep = 1;
        mgr->add_task(&tasks[i]);
    }
    mgr->run_all();
}

// The window's device context and a memory DC holding the display buffer, for the blits of one
// update.
class display_blitter {
public:
    display_blitter(HWND window, const c_dib24* display) : window_(window) {
        if (!window_ || !display) return;
        window_dc_ = GetDC(window_);
        memory_dc_ = CreateCompatibleDC(window_dc_);
        old_ = SelectObject(memory_dc_, display->bitmap);
    }
    ~display_blitter() {
        if (!memory_dc_) return;
        SelectObject(memory_dc_, old_);
        DeleteDC(memory_dc_);
        ReleaseDC(window_, window_dc_);
    }
    display_blitter(const display_blitter&) = delete;
    display_blitter& operator=(const display_blitter&) = delete;

    HDC memory_dc() const { return memory_dc_; }

private:
    HWND window_;
    HDC window_dc_ = nullptr;
    HDC memory_dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A window or picture coordinate truncated and held well inside int, so that no far or non-finite point
// overflows the conversion.
int window_coord(double v) {
    if (!(v > -1e8)) return -100000000;
    if (!(v < 1e8)) return 100000000;
    return static_cast<int>(std::trunc(v));
}

// The source level, its step and the kernel kind for a render.
struct render_choice {
    int level;
    int finer_level;  // 0: none
    double a;
    int kind;
};

render_choice choose_render(double z, bool refined, int quick_kind) {
    if (refined) {
        if (z < 0.15) return {8, 2, 0.125 / z, 4};
        if (z < 2) return {4, 1, 0.25 / z, 4};
        return {1, 0, 1 / z, 0};
    }
    if (z < 0.15) return {8, 4, 0.125 / z, quick_kind};
    if (z < 0.28) return {4, 2, 0.25 / z, quick_kind};
    if (z < 0.6) return {2, 1, 0.5 / z, quick_kind};
    if (z <= 2) return {1, 1, 1 / z, quick_kind};
    return {1, 0, 1 / z, 0};
}

const c_dib24* level_image(const Pic& pic, int level) {
    if (level == 1) return pic.composite_dib();
    const c_dib_cache* cache = pic.reduced_cache(level);
    return cache ? cache->dib() : nullptr;
}

bool exact_level_zoom(double z, double angle) {
    return angle == 0 && (z == 1 || z == 0.5 || z == 0.25 || z == 0.125);
}

}  // namespace

void PicView::timed_update(int* budget_ms, bool* all_done) { update_timed(1, budget_ms, all_done); }

void PicView::visible_tiles(int* c0, int* c1, int* r0, int* r1) {
    const double corners[4][2] = {{0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}};
    double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
    for (const auto& corner : corners) {
        double q[2];
        screen_to_picture(corner[0], corner[1], q);
        minx = std::min(minx, q[0]);
        maxx = std::max(maxx, q[0]);
        miny = std::min(miny, q[1]);
        maxy = std::max(maxy, q[1]);
    }
    const auto clamp_int = [](double v) { return static_cast<int>(std::min(std::max(v, -1e9), 1e9)); };
    *c0 = std::max(0, clamp_int(minx) / 64);
    *c1 = std::min(pic->cols, clamp_int(maxx) / 64 + 1);
    *r0 = std::max(0, clamp_int(miny) / 64);
    *r1 = std::min(pic->rows, clamp_int(maxy) / 64 + 1);
}

void PicView::mark_tile_cells(int col, int row) {
    if (cells.empty()) return;
    double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
    for (int k = 0; k < 4; ++k) {
        double s[2];
        picture_to_screen(64.0 * (col + (k & 1)), 64.0 * (row + (k >> 1)), s);
        minx = std::min(minx, s[0]);
        maxx = std::max(maxx, s[0]);
        miny = std::min(miny, s[1]);
        maxy = std::max(maxy, s[1]);
    }
    const auto clamp = [](double v, int last) { return static_cast<int>(std::min<double>(std::max(v, 0.0), last)); };
    if (maxx < 0 || maxy < 0 || minx / 64 > cell_columns || miny / 64 > cell_rows) return;
    const int c0 = clamp(minx / 64, cell_columns - 1), c1 = clamp((maxx + 1) / 64, cell_columns - 1);
    const int r0 = clamp(miny / 64, cell_rows - 1), r1 = clamp((maxy + 1) / 64, cell_rows - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) cell(c, r)->needs_render = cell(c, r)->needs_refine = 1;
}

void PicView::take_tile_versions(int c0, int c1, int r0, int r1) {
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            int32_t& seen = tile_versions[static_cast<size_t>(r) * pic->cols + c];
            const int32_t now = static_cast<int32_t>(pic->tile_version(c, r));
            if (now == seen) continue;
            seen = now;
            mark_tile_cells(c, r);
        }
}

bool PicView::any_tile_changed() const {
    for (int r = 0; r < pic->rows; ++r)
        for (int c = 0; c < pic->cols; ++c)
            if (tile_versions[static_cast<size_t>(r) * pic->cols + c] != static_cast<int32_t>(pic->tile_version(c, r)))
                return true;
    return false;
}

bool PicView::is_current_view() const {
    const PicView* current = pic_current_view(pic);
    return !current || current == this;
}

void PicView::update_tile_row(int i, int c0, int c1, uint32_t flags) {
    // Each visible column c brings tiles (c, i), (c + 1, i), (c + 1, i + 1) and (c, i + 1) up to
    // date: the row's tiles go to the picture in one call, so that its workers share them.
    if (c0 >= c1) return;
    std::vector<tile_pos> tiles;
    tiles.reserve(2 * static_cast<size_t>(c1 - c0 + 1));
    for (int r = i; r <= i + 1; ++r)
        for (int c = c0; c <= c1; ++c) tiles.push_back({c, r});
    pic->update_tiles(tiles, flags);
    take_tile_versions(c0, c1, i, i + 1);
}

void PicView::update_timed(uint32_t flags, int* budget_ms, bool* all_done) {
    if (suspended || !pic || !render_buffer) return;
    const uint32_t t0 = timeGetTime();
    int c0, c1, r0, r1;
    visible_tiles(&c0, &c1, &r0, &r1);
    const int rows = pic->rows;
    // A row past the last (the picture changed size) starts the circle again.
    if (resume_row < 0 || resume_row >= rows) resume_row = 0;
    int i = resume_row;
    for (;;) {
        if (i >= r0 && i < r1) update_tile_row(i, c0, c1, flags);
        const uint32_t spent = timeGetTime() - t0;
        if (*budget_ms < 0 || static_cast<uint32_t>(*budget_ms) < spent) {
            update_rect(0, 0, width, height, 0);
            resume_row = i + 1 < rows ? i + 1 : 0;
            *budget_ms = 0;
            *all_done = false;
            return;
        }
        i = i + 1 < rows ? i + 1 : 0;
        if (i == resume_row || rows == 1) {
            *budget_ms -= static_cast<int>(spent);
            update_rect(0, 0, width, height, *budget_ms);
            resume_row = i;
            return;
        }
    }
}

void PicView::render_cell(int col, int row, bool refine) {
    view_cell* c = cell(col, row);
    if (!has_render_work(*c, refine)) return;
    render_rect(64 * col, 64 * row, 64, 64, refine);
    if (refine) c->needs_refine = 0;
    c->rendered = 1;
}

void PicView::update_rect(int x, int y, int w, int h, int refine_budget_ms) {
    if (suspended || !render_buffer || cells.empty()) return;
    const uint32_t t0 = timeGetTime();
    display_blitter blitter(host ? host->window() : nullptr, display_buffer.get());
    const int c0 = std::max(0, x / 64), c1 = std::min(cell_columns - 1, (x + w) / 64);
    const int r0 = std::max(0, y / 64), r1 = std::min(cell_rows - 1, (y + h) / 64);
    if (c0 > c1 || r0 > r1) return;
    c_task_mgr* const workers = inline_render ? nullptr : get_task_mgr("view_update2");
    const bool refine_allowed = high_quality_pass && t0 - last_change_time >= 500;
    c_task_mgr* mgr = workers && worth_workers(c0, c1, r0, r1, [&](int c, int r) {
        return has_render_work(*cell(c, r), refine_allowed);
    }) ? workers : nullptr;
    for (int r = r0; r <= r1; ++r) {
        if (layer_mode) update_picture_under_cells(c0, c1, r);
        const bool refine = refine_allowed && static_cast<int64_t>(timeGetTime() - t0) < refine_budget_ms;
        if (!mgr) {
            for (int c = c0; c <= c1; ++c) render_cell(c, r, refine);
            continue;
        }
        run_row<c_blt_rot_aa>(
            mgr, c0, c1, [&](int c) { return has_render_work(*cell(c, r), refine); },
            [&](c_blt_rot_aa& task, int c) {
                task.column = c;
                task.row = r;
                task.refine = refine;
                task.view = this;
            });
    }
    mgr = workers && worth_workers(c0, c1, r0, r1, [&](int c, int r) { return has_copy_work(*cell(c, r)); })
              ? workers
              : nullptr;
    for (int r = r0; r <= r1; ++r) {
        if (!mgr) {
            for (int c = c0; c <= c1; ++c)
                if (has_copy_work(*cell(c, r))) copy_to_display(64 * c, 64 * r, 64, 64);
            continue;
        }
        run_row<c_blt_rot_1to2>(
            mgr, c0, c1, [&](int c) { return has_copy_work(*cell(c, r)); },
            [&](c_blt_rot_1to2& task, int c) {
                task.column = c;
                task.row = r;
                task.view = this;
            });
    }
    draw_overlay_paths();
    for (int r = r0; r <= r1; ++r) {
        // Each run of neighbouring cells of the row to blit goes to the window as one rectangle.
        int run = c0;
        for (int c = c0; c <= c1; ++c) {
            view_cell* v = cell(c, r);
            if (!has_copy_work(*v) || full_blit_pending) {
                if (run < c) blit_display_rect(64 * run, 64 * r, 64 * (c - run), 64, blitter.memory_dc());
                run = c + 1;
            }
            v->needs_render = v->needs_blit = v->rendered = 0;
        }
        if (run <= c1) blit_display_rect(64 * run, 64 * r, 64 * (c1 + 1 - run), 64, blitter.memory_dc());
    }
    if (!full_blit_pending) return;
    blit_display_rect(0, 0, width, height, blitter.memory_dc());
    full_blit_pending = 0;
}

void PicView::render_rect(int x, int y, int w, int h, bool refine) {
    if (w <= 0 || h <= 0 || !render_buffer || !pic) return;
    double p[2];
    screen_to_picture_at(x, y, zoom, angle, p);
    view_blit job;
    job.dst = render_buffer.get();
    job.angle = angle;
    job.dx = x;
    job.dy = y;
    job.dw = w;
    job.dh = h;
    job.mirror_x = mirror_x;
    job.mirror_y = mirror_y;
    job.weights = weight_table;
    if (layer_mode) {
        const be_bitmap* sheet = pic->sheet_bitmap();
        if (!sheet) return;
        job.a = 1 / zoom;
        job.x0 = p[0];
        job.y0 = p[1];
        const view_sheet_layer behind{pic->paper.get(), pic->current_layer()};
        if (pic->sheet_holds_layer()) job.behind = &behind;
        render_layer_rect(job, *sheet, navigating, smoothing);
    } else {
        const bool refined = refine && !exact_level_zoom(zoom, angle) && !navigating && smoothing;
        const render_choice choice = choose_render(zoom, refined, quick_supersampling ? 2 : 0);
        job.source = level_image(*pic, choice.level);
        if (!job.source) return;
        job.finer = choice.finer_level ? level_image(*pic, choice.finer_level) : nullptr;
        job.finer_scale = choice.finer_level;
        job.level = choice.level;
        job.a = choice.a;
        job.x0 = p[0] / choice.level;
        job.y0 = p[1] / choice.level;
        const c_bitmap_shift<unsigned char>* selection = pic->selection_mask();
        view_mask mask;
        if (is_selection_tool(tool_id) && selection) {
            mask = {selection->data, selection->stride, std::min(selection->width, pic->width),
                    std::min(selection->height, pic->height)};
            job.mask = &mask;
            job.tint[0] = static_cast<uint8_t>(params::view_render_30404);
            job.tint[1] = static_cast<uint8_t>(params::view_render_30405);
            job.tint[2] = static_cast<uint8_t>(params::view_render_30406);
        }
        render_composite_rect(job, choice.kind, navigating, smoothing);
    }
    if (!selection_outline_visible()) return;
    try {
        draw_selection_outline(*this, *render_buffer, x, y, w, h, outline_phase);
    } catch (const kv_bad_alloc&) {
        // No memory for the outline's work map: this rectangle goes without its outline.
    }
}

void PicView::refresh_after_recomposite() {
    if (suspended || !pic || !render_buffer) return;
    int c0, c1, r0, r1;
    visible_tiles(&c0, &c1, &r0, &r1);
    take_tile_versions(c0, c1, r0, r1);
    update_rect(0, 0, width, height, 0);
}

void PicView::refresh_changed_tiles() {
    if (suspended || !pic || !is_current_view()) return;
    take_tile_versions(0, pic->cols, 0, pic->rows);
    update_rect(0, 0, width, height, 0);
}

void PicView::repaint() {
    if (suspended) return;
    if (!pic || !render_buffer) {
        HWND window = host ? host->window() : nullptr;
        if (!window) return;
        HDC dc = GetDC(window);
        HBRUSH grey = CreateSolidBrush(0xBBBBBB);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, grey);
        DeleteObject(grey);
        ReleaseDC(window, dc);
        return;
    }
    if (!is_current_view()) return;
    pic->step_held_refresh();
    const bool marked = std::any_of(cells.begin(), cells.end(), [](const view_cell& c) { return c.needs_render || c.needs_blit; });
    if (marked || any_tile_changed()) return update_rect(0, 0, width, height, 0);
    display_blitter blitter(host ? host->window() : nullptr, display_buffer.get());
    blit_display_rect(0, 0, width, height, blitter.memory_dc());
}

namespace {

// A rectangle floored and clipped to a w x h buffer; false when nothing is left.
bool clip_rect(int* x, int* y, int* w, int* h, int bw, int bh) {
    const int x0 = std::max(*x, 0), y0 = std::max(*y, 0);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{*x} + *w, bw));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{*y} + *h, bh));
    *x = x0;
    *y = y0;
    *w = x1 - x0;
    *h = y1 - y0;
    return *w > 0 && *h > 0;
}

}  // namespace

void PicView::update_picture_under_cells(int c0, int c1, int r) {
    for (int c = c0; c <= c1; ++c) {
        double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
        for (const int corner : {0, 1, 2, 3}) {
            double p[2];
            screen_to_picture(64.0 * (c + corner % 2), 64.0 * (r + corner / 2), p);
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        const int x = window_coord(lo[0]), y = window_coord(lo[1]);
        pic->update_area(x, y, window_coord(hi[0]) - x, window_coord(hi[1]) - y);
    }
}

void PicView::copy_to_display(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || !render_buffer || !display_buffer) return;
    if (!clip_rect(&x, &y, &w, &h, render_buffer->width, render_buffer->height)) return;
    display_buffer->copy_rect_from(*render_buffer, x, y, w, h);
}

namespace {

// The five points a, q1, m, q3, b of an edge through its midpoint and quarter points.
std::array<overlay_point, 5> quarter_points(overlay_point a, overlay_point b) {
    const overlay_point m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    return {a, {(a.x + m.x) / 2, (a.y + m.y) / 2}, m, {(m.x + b.x) / 2, (m.y + b.y) / 2}, b};
}

}  // namespace

void PicView::draw_line_quarters(overlay_point a, overlay_point b) {
    if (!render_buffer || !host || !host->canvas()) return;
    TCanvas& canvas = *host->canvas();
    const auto p = quarter_points(a, b);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        canvas.move_to(window_coord(p[i].x), window_coord(p[i].y));
        canvas.line_to(window_coord(p[i + 1].x), window_coord(p[i + 1].y));
    }
}

void PicView::restore_line_quarters(overlay_point a, overlay_point b) {
    if (!render_buffer || !host || !host->window()) return;
    display_blitter blitter(host->window(), render_buffer.get());
    HDC window_dc = GetDC(host->window());
    const auto p = quarter_points(a, b);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const int left = window_coord(std::min(p[i].x, p[i + 1].x) - 1);
        const int top = window_coord(std::min(p[i].y, p[i + 1].y) - 1);
        const int right = window_coord(std::max(p[i].x, p[i + 1].x) + 1);
        const int bottom = window_coord(std::max(p[i].y, p[i + 1].y) + 1);
        BitBlt(window_dc, left, top, right - left, bottom - top, blitter.memory_dc(), left, top, SRCCOPY);
    }
    ReleaseDC(host->window(), window_dc);
}

void PicView::blit_display_rect(int x, int y, int w, int h, HDC dc) {
    if (suspended || !pic || !display_buffer || !host || !host->window()) return;
    if (!clip_rect(&x, &y, &w, &h, display_buffer->width, display_buffer->height)) return;
    if (!dc) {
        display_blitter blitter(host->window(), display_buffer.get());
        return blit_display_rect(x, y, w, h, blitter.memory_dc());
    }
    HDC window_dc = GetDC(host->window());
    BitBlt(window_dc, x, y, w, h, dc, x, y, SRCCOPY);
    ReleaseDC(host->window(), window_dc);
}

}  // namespace paint
