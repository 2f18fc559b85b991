#include "paint/picture/paper.h"

#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/bitmap.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/picture/sheet_block_pack.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

void fill_transparent(be_cell* cell, int32_t stride)
{
    for (int i = 0; i < kTileSide; ++i, cell += stride)
        for (int j = 0; j < kTileSide; ++j) {
            be_cell& c = cell[j];
            c.alpha = 0;
            c.b = c.g = c.r = 65535;
            c.inner = c.outer = 0;
        }
}

// Freeing this many bytes of packs at once hands the heap's free memory back to the system: the
// packs are small blocks, which the heap would otherwise keep for itself.
constexpr uint64_t kTrimAfterBytes = uint64_t{1} << 20;
// A slice of giving back reads the thread's processor time after this many units of its work.
constexpr uint64_t kWorkPerClockRead = 4;

void give_heap_back()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

void sheet_load_block_ref(be_cell* dst, int32_t stride, const uint8_t* src)
{
    for (int i = 0; i < kTileSide; ++i, dst += stride)
        for (int j = 0; j < kTileSide; ++j, src += 4) {
            be_cell& c = dst[j];
            const uint16_t a = src[3];
            c.alpha = uint16_t(a << 8);
            c.b = a ? uint16_t(src[0] << 8) : 65535;
            c.g = a ? uint16_t(src[1] << 8) : 65535;
            c.r = a ? uint16_t(src[2] << 8) : 65535;
            c.inner = c.outer = 0;
        }
}

void sheet_store_block_ref(uint8_t* dst, const be_cell* src, int32_t stride)
{
    for (int i = 0; i < kTileSide; ++i, src += stride)
        for (int j = 0; j < kTileSide; ++j, dst += 4) {
            const be_cell& c = src[j];
            dst[0] = uint8_t(c.b >> 8);
            dst[1] = uint8_t(c.g >> 8);
            dst[2] = uint8_t(c.r >> 8);
            dst[3] = uint8_t(c.alpha >> 8);
        }
}

#if defined(__SSE2__)

// Two pixels at a time: the bytes widen to v x 256 in 16-bit lanes, turn from blue, green, red,
// alpha into the cell order alpha, blue, green, red, and the colour lanes of a pixel whose
// alpha is 0 become 65535. Each cell then takes its eight channel bytes and two zero bytes.
void sheet_load_block(be_cell* dst, int32_t stride, const uint8_t* src)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour_lanes = _mm_set_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    for (int i = 0; i < kTileSide; ++i, dst += stride)
        for (int j = 0; j < kTileSide; j += 2, src += 8) {
            const __m128i wide = _mm_unpacklo_epi8(zero, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)));
            __m128i cells = _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, _MM_SHUFFLE(2, 1, 0, 3)), _MM_SHUFFLE(2, 1, 0, 3));
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(cells, 0), 0);
            cells = _mm_or_si128(cells, _mm_and_si128(_mm_cmpeq_epi16(alpha, zero), colour_lanes));
            be_cell* c = dst + j;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(c), cells);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(c + 1), _mm_unpackhi_epi64(cells, cells));
            c[0].inner = c[0].outer = 0;
            c[1].inner = c[1].outer = 0;
        }
}

// Two cells at a time: the high bytes of alpha, blue, green and red, back in pixel order.
void sheet_store_block(uint8_t* dst, const be_cell* src, int32_t stride)
{
    for (int i = 0; i < kTileSide; ++i, src += stride)
        for (int j = 0; j < kTileSide; j += 2, dst += 8) {
            const __m128i cells = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + j)),
                                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + j + 1)));
            const __m128i high = _mm_srli_epi16(cells, 8);
            const __m128i bgra = _mm_shufflehi_epi16(_mm_shufflelo_epi16(high, _MM_SHUFFLE(0, 3, 2, 1)), _MM_SHUFFLE(0, 3, 2, 1));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(bgra, bgra));
        }
}

#else

void sheet_load_block(be_cell* dst, int32_t stride, const uint8_t* src)
{
    sheet_load_block_ref(dst, stride, src);
}

void sheet_store_block(uint8_t* dst, const be_cell* src, int32_t stride)
{
    sheet_store_block_ref(dst, src, stride);
}

#endif

c_paper::c_paper(Pic* owner, int width, int height)
    : cols(tiles_for(width)), rows(tiles_for(height)), pic(owner)
{
    const int64_t count = tile_grid_count(cols, rows);
    std::unique_ptr<c_paper_tiles_info> info(new c_paper_tiles_info(cols, rows));
    std::unique_ptr<void*, decltype(&std::free)> new_tile_slots(
        static_cast<void**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(void*))),
        &std::free);
    if (!new_tile_slots)
        throw kv_bad_alloc();
    std::unique_ptr<be_bitmap> sheet(new be_bitmap(uint32_t(cols) * kTileSide, rows * kTileSide));
    create_selection_mask(width, height);
    forget_given_back();
    tiles_info = info.release();
    tile_slots = new_tile_slots.release();
    bitmap = sheet.release();
}

c_paper::~c_paper()
{
    drop_all_kept();
    delete bitmap;
    delete selection;
    const int64_t count = tiles_info->count();
    for (int64_t i = 0; i < count; ++i)
        std::free(tile_slots[i]);
    std::free(tile_slots);
    delete tiles_info;
}

void c_paper::create_selection_mask(int width, int height)
{
    if (selection)
        return;
    // The mask is the (W x H) view at (1, 1) of a base of W + 15 columns and H + 15 rows.
    const int64_t w = tiles_across(width) * kTileSide, h = tiles_across(height) * kTileSide;
    if (w + 15 > INT32_MAX || h + 15 > INT32_MAX)
        throw kv_bad_alloc();
    auto base = std::make_unique<c_bitmap<unsigned char>>(int(w + 15), int(h + 15), zero_filled);
    selection = new c_bitmap_shift<unsigned char>(base.release(), 1, 1, int(w), int(h), true);
}

bool c_paper::tile_has_selection(int col, int row) const
{
    return selection && !selection->is_block_empty(col, row);
}

int64_t c_paper::set_all_tile_states(int32_t value)
{
    const int64_t count = tiles_info->count();
    c_paper_tile_info* items = tiles_info->items();
    for (int64_t i = 0; i < count; ++i)
        items[i].state = value;
    return count;
}

void c_paper::ensure_bitmap()
{
    if (bitmap)
        return;
    bitmap = new be_bitmap(uint32_t(tiles_for(pic->width)) * kTileSide, tiles_for(pic->height) * kTileSide);
    set_all_tile_states(SHEET_TILE_STALE);
}

void c_paper::release_bitmap()
{
    delete bitmap;
    bitmap = nullptr;
    forget_given_back();
}

void c_paper::drop_all_kept()
{
    const bool freed_much = kept_total >= kTrimAfterBytes;
    for (size_t i = 0; i < kept_cells.size(); ++i)
        drop_kept(i);
    if (freed_much)
        give_heap_back();
}

// A new sheet holds no cells: nothing is kept for it.
void c_paper::forget_given_back()
{
    drop_all_kept();
    const size_t count = size_t(cols) * size_t(rows);
    away.assign(count, 0);
    held.assign(count, 0);
    kept_cells.clear();
    kept_cells.shrink_to_fit();
    kept_cells.resize(count);
    changed_under.clear();
    row_used.assign(size_t(rows), 0);
    row_live.assign(size_t(rows), 0);
    row_queued.assign(size_t(rows), 0);
    next_row = 0;
    packing_row = -1;
    packing_col = 0;
    packed_in_row.clear();
    to_release.clear();
    room_wanted = false;
}

bool c_paper::row_painted(int row) const
{
    for (int col = 0; col < cols; ++col)
        if (tiles_info->item(col, row).state == SHEET_TILE_MODIFIED)
            return true;
    return false;
}

bool c_paper::row_in_use(int row) const
{
    return row_live[size_t(row)] && (row_used[size_t(row)] == use_ends || row_painted(row));
}

std::vector<uint8_t> c_paper::rows_to_keep() const
{
    std::vector<uint8_t> kept(size_t(rows), 0);
    std::vector<int> recent;
    uint64_t count = 0;
    for (int row = 0; row < rows; ++row) {
        if (row_in_use(row)) {
            kept[size_t(row)] = 1;
            ++count;
        } else if (row_live[size_t(row)] && !row_queued[size_t(row)] && use_ends - row_used[size_t(row)] <= keep.idle_calls) {
            recent.push_back(row);
        }
    }
    // The most recently used first; among rows used together, the upper first. The packs take
    // their share of the budget first.
    std::stable_sort(recent.begin(), recent.end(),
                     [this](int a, int b) { return row_used[size_t(a)] > row_used[size_t(b)]; });
    const uint64_t budget = keep.budget_bytes - std::min(keep.budget_bytes, kept_total);
    for (const int row : recent) {
        if ((count + 1) * row_bytes() > budget)
            break;
        kept[size_t(row)] = 1;
        ++count;
    }
    return kept;
}

uint64_t c_paper::held_bytes() const
{
    const uint64_t live = uint64_t(std::count(row_live.begin(), row_live.end(), uint8_t{1}));
    return live * row_bytes() + kept_total;
}

namespace {

// Which sheet keeps which block against a watched tile.
struct tile_watch {
    c_paper* sheet;
    size_t block;
};

std::unordered_map<const void*, tile_watch>& watched_tiles()
{
    static std::unordered_map<const void*, tile_watch> tiles;
    return tiles;
}

// What loading tile pixels into a block gives, bytes 10 and 11 zero; no pixels load transparent.
// The cells live until the next call.
const be_cell* load_reference_pixels(const uint8_t* pixels)
{
    static thread_local std::vector<be_cell> block(kPackCells);   // on the heap: see sheet_block_pack.cpp
    be_cell* cells = block.data();
    std::memset(static_cast<void*>(cells), 0, kPackCells * sizeof(be_cell));
    if (!pixels)
        fill_transparent(cells, kPackSide);
    else
        sheet_load_block(cells, kPackSide, pixels);
    return cells;
}

const be_cell* load_reference(const Tile* tile)
{
    c_tile_rgba_read view(tile);
    return load_reference_pixels(view.empty() ? nullptr : view.pixels());
}

}  // namespace

void c_paper::give_back_later()
{
    const bool no_idle_since_last_end = give_back_due;
    ++use_ends;
    give_back_due = true;
    if (!bitmap)
        return;
    if (no_idle_since_last_end && held_bytes() > keep.budget_bytes)
        queue_idle_rows();
    give_back_slice(false, keep.slice_cpu_us);
}

void c_paper::give_back_cells()
{
    ++use_ends;
    if (!bitmap)
        return;
    queue_idle_rows();
    give_back_slice(true, keep.slice_cpu_us);
}

void c_paper::queue_idle_rows()
{
    if (!bitmap->gives_memory_back())
        return;
    const std::vector<uint8_t> kept = rows_to_keep();
    for (int row = 0; row < rows; ++row)
        if (!kept[size_t(row)] && row_live[size_t(row)])
            row_queued[size_t(row)] = 1;
}

void c_paper::queue_idle_before_growth()
{
    // Rows used since the last end stay, whatever the policy: a stroke may still hold their cells.
    const uint32_t idle_ends = std::max(keep.idle_calls_before_growth, 1u);
    for (int row = 0; row < rows; ++row)
        if (row_live[size_t(row)] && use_ends - row_used[size_t(row)] >= idle_ends && !row_painted(row))
            row_queued[size_t(row)] = 1;
}

void c_paper::give_back_if_due()
{
    if (!bitmap)
        return;
    if (room_wanted && bitmap->gives_memory_back()) {
        room_wanted = false;
        queue_idle_before_growth();
    }
    if (give_back_due) {
        give_back_due = false;
        queue_idle_rows();
    }
    give_back_slice(false, keep.slice_cpu_us);
}

void c_paper::give_back_while_painting(const cpu_share& share)
{
    if (!bitmap || !giving_back())
        return;
    const uint64_t left = share.left_us();
    if (left)
        give_back_slice(false, uint32_t(std::min<uint64_t>(left, keep.refresh_slice_cpu_us)));
}

bool c_paper::giving_back() const
{
    return packing_row >= 0 || !changed_under.empty() || !to_release.empty()
        || std::find(row_queued.begin(), row_queued.end(), uint8_t{1}) != row_queued.end();
}

void c_paper::give_back_slice(bool whole, uint32_t cpu_us)
{
    // The clock is a call into the system that costs as much as a small unit of work: it is read
    // only after every few units (most blocks of a row need none), and the first read starts the
    // slice's time, so that the many short slices of a stroke read it seldom or never. A slice
    // runs on for those first units and at most as many past its time.
    uint64_t start = 0, work = 0, work_timed = 0;
    bool timed = false;
    const auto spent = [&] {
        if (whole || work == work_timed)
            return false;
        if (work >= keep.slice_work)
            return true;
        if (work - work_timed < kWorkPerClockRead)
            return false;
        work_timed = work;
        const uint64_t now = kv_thread_cpu_us();
        if (!std::exchange(timed, true))
            start = now;
        return now - start >= cpu_us;
    };
    try {
        // The blocks left with a copy of their tile's old pixels first, then the rows in turn,
        // the pages each lets go before the next.
        while (!spent()) {
            if (!changed_under.empty()) {
                const size_t i = changed_under.back();
                changed_under.pop_back();
                keep_against_tile_again(i);
                work += 1;
            } else if (packing_row >= 0) {
                work += packing_col < cols ? keep_next_block() : finish_row();
            } else if (!to_release.empty()) {
                work += release_waiting_pages();
            } else if (!start_next_row()) {
                if (held_bytes() - kept_total <= keep.budget_bytes)
                    bitmap->use_large_pages(bitmap->all_pages());
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // The rest keeps its cells, and the blocks left with old pixels keep them.
        abandon_packing();
        std::fill(row_queued.begin(), row_queued.end(), uint8_t{0});
    }
}

void c_paper::release_pages(be_bitmap::page_span pages)
{
    // Pages next to or over the last span waiting go with it.
    if (!to_release.empty()) {
        be_bitmap::page_span& last = to_release.back();
        if (pages.first <= last.end && pages.end >= last.first) {
            last = {std::min(pages.first, last.first), std::max(pages.end, last.end)};
            return;
        }
    }
    to_release.push_back(pages);
}

uint32_t c_paper::release_waiting_pages()
{
    // Pages that took small pages cost a return of each, so a long span goes a part at a time.
    constexpr int64_t kPagesAtOnce = 16;
    be_bitmap::page_span& span = to_release.front();
    const be_bitmap::page_span part{span.first, std::min(span.end, span.first + kPagesAtOnce)};
    bitmap->release_pages(part);
    span.first = part.end;
    if (span.empty())
        to_release.erase(to_release.begin());
    return uint32_t(part.end - part.first);
}

void c_paper::release_waiting_over(int row)
{
    const be_bitmap::page_span pages = bitmap->pages_of_rows(row * kTileSide - 1, (row + 1) * kTileSide + 1);
    std::vector<be_bitmap::page_span> rest;
    for (const be_bitmap::page_span& span : to_release) {
        const be_bitmap::page_span over{std::max(span.first, pages.first), std::min(span.end, pages.end)};
        if (over.empty()) {
            rest.push_back(span);
            continue;
        }
        bitmap->release_pages(over);
        if (span.first < over.first)
            rest.push_back({span.first, over.first});
        if (over.end < span.end)
            rest.push_back({over.end, span.end});
    }
    to_release = std::move(rest);
}

int c_paper::tile_row_of(int32_t y) const
{
    return std::min(std::max(y, 0), bitmap->height - 1) / kTileSide;
}

bool c_paper::frees_a_page(int row) const
{
    const be_bitmap::page_span pages = bitmap->pages_of_rows(row * kTileSide - (row == 0), (row + 1) * kTileSide + (row + 1 == rows));
    for (int64_t p = pages.first; p < pages.end; ++p) {
        const be_bitmap::row_span reach = bitmap->rows_of_pages({p, p + 1});
        bool frees = true;
        for (int r = tile_row_of(reach.first); frees && r <= tile_row_of(reach.end - 1); ++r)
            frees = r == row || !row_live[size_t(r)] || row_queued[size_t(r)];
        if (frees)
            return true;
    }
    return false;
}

bool c_paper::start_next_row()
{
    // The rows in turn from where the last one was taken, so that rows taken again by the strokes
    // before the slices reach them still get their turn.
    for (int k = 0; k < rows; ++k) {
        const int row = (next_row + k) % rows;
        if (!row_queued[size_t(row)])
            continue;
        row_queued[size_t(row)] = 0;
        next_row = (row + 1) % rows;
        // A row that lets no large page go keeps its cells, as do the rows around it; a row the
        // use under way holds is never queued (bring_back takes it out).
        if (!row_live[size_t(row)] || row_in_use(row) || !frees_a_page(row))
            return true;
        packing_row = row;
        packing_col = 0;
        return true;
    }
    return false;
}

uint32_t c_paper::keep_next_block()
{
    const size_t i = block_index(packing_col++, packing_row);
    const uint8_t was = away[i];
    if (was != PACK_IN_OWN_CELLS && !held[i])
        return 0;
    keep_block(i);
    packed_in_row.emplace_back(i, was);
    return 1;
}

// Every block is kept on its own: running out of memory leaves the row's other blocks as they
// were, and the memory stays until the row is done.
void c_paper::keep_block(size_t i)
{
    const int col = int(i % size_t(cols)), row = int(i / size_t(cols));
    kept_block& kept = kept_cells[i];
    if (away[i] == PACK_IN_OWN_CELLS) {   // taken as it is, not made again
        std::vector<uint8_t> pack(kept.size);
        copy_pack_out(col, row, kept.size, pack.data());
        kept.pack = std::move(pack);
    } else {
        Tile* tile = reference_tile(col, row);
        std::vector<uint8_t> pack = pack_sheet_block(block(col * kTileSide, row * kTileSide), bitmap->stride, load_reference(tile));
        drop_kept(i);
        kept.size = uint32_t(pack.size());
        kept.pack = std::move(pack);
        watch(i, tile);
    }
    kept_total += kept.pack.capacity();
    away[i] = PACK_ASIDE;
    held[i] = 0;
}

uint32_t c_paper::finish_row()
{
    const int row = packing_row;
    packing_row = -1;
    packed_in_row.clear();
    row_live[size_t(row)] = 0;
    // The row's pages (with the border row beside the first or last) that hold no row in use go
    // back. Those of the rows given back before went with them: returning them again would cost a
    // call into the system for each part of every run of rows given back, at every row's end.
    const be_bitmap::page_span pages = bitmap->pages_of_rows(row * kTileSide - (row == 0), (row + 1) * kTileSide + (row + 1 == rows));
    const auto frees = [&](int64_t p) {
        const be_bitmap::row_span reach = bitmap->rows_of_pages({p, p + 1});
        for (int r = tile_row_of(reach.first); r <= tile_row_of(reach.end - 1); ++r)
            if (row_live[size_t(r)])
                return false;
        return true;
    };
    for (int64_t p = pages.first; p < pages.end;) {
        if (!frees(p)) {
            ++p;
            continue;
        }
        const int64_t from = p;
        while (p < pages.end && frees(p))
            ++p;
        release_pages({from, p});
    }
    return uint32_t(pages.end - pages.first);
}

void c_paper::abandon_packing()
{
    for (const auto& [i, was] : packed_in_row) {
        if (away[i] != PACK_ASIDE)
            continue;   // brought back already
        kept_block& kept = kept_cells[i];
        if (was == PACK_IN_OWN_CELLS) {
            kept_total -= kept.pack.capacity();
            std::vector<uint8_t>().swap(kept.pack);
            away[i] = PACK_IN_OWN_CELLS;
        } else {
            drop_kept(i);
            away[i] = CELLS_IN_SHEET;
            held[i] = 1;
        }
    }
    packed_in_row.clear();
    packing_row = -1;
}

void c_paper::on_tile_change(const void* tile)
{
    const auto found = watched_tiles().find(tile);
    if (found != watched_tiles().end())
        found->second.sheet->tile_changing(found->second.block);
}

void c_paper::return_row(int row, bool packs_in)
{
    release_waiting_over(row);
    for (int col = 0; col < cols; ++col) {
        const size_t i = block_index(col, row);
        kept_block& kept = kept_cells[i];
        if (packs_in && away[i] == PACK_ASIDE && kept.size) {
            if (kept.size <= kBlockBytes) {
                copy_pack_in(col, row, kept.size, kept.pack.data());
                kept_total -= kept.pack.capacity();
                std::vector<uint8_t>().swap(kept.pack);
                away[i] = PACK_IN_OWN_CELLS;
            } else {   // a pack larger than the cells: the cells themselves
                cells_back(i);
            }
        }
        if (!away[i])
            drop_kept(i);
    }
}

void c_paper::copy_pack_in(int col, int row, uint32_t size, const uint8_t* pack)
{
    constexpr uint32_t kRowBytes = kTileSide * sizeof(be_cell);
    for (int y = 0; size; ++y) {
        const uint32_t n = std::min(size, kRowBytes);
        std::memcpy(static_cast<void*>(bitmap->row(row * kTileSide + y) + col * kTileSide), pack, n);
        pack += n;
        size -= n;
    }
}

void c_paper::copy_pack_out(int col, int row, uint32_t size, uint8_t* pack) const
{
    constexpr uint32_t kRowBytes = kTileSide * sizeof(be_cell);
    for (int y = 0; size; ++y) {
        const uint32_t n = std::min(size, kRowBytes);
        std::memcpy(pack, bitmap->row(row * kTileSide + y) + col * kTileSide, n);
        pack += n;
        size -= n;
    }
}

void c_paper::unpack_kept(size_t i, be_cell* out, int32_t stride) const
{
    const kept_block& kept = kept_cells[i];
    const uint8_t* pack = kept.pack.data();
    if (away[i] == PACK_IN_OWN_CELLS) {   // out may be those cells: the pack goes aside first
        static thread_local std::vector<uint8_t> aside(kBlockBytes);
        copy_pack_out(int(i % size_t(cols)), int(i / size_t(cols)), kept.size, aside.data());
        pack = aside.data();
    }
    const be_cell* reference = kept.was ? load_reference_pixels(kept.was) : load_reference(kept.against);
    unpack_sheet_block(out, stride, reference, pack, kept.size);
}

void c_paper::drop_kept(size_t i)
{
    kept_block& kept = kept_cells[i];
    kept_total -= kept.pack.capacity() + (kept.was ? Tile::kFullBytes : 0);
    std::vector<uint8_t>().swap(kept.pack);
    if (kept.was)
        pixel_copies.give(std::exchange(kept.was, nullptr));
    kept.size = 0;
    unwatch(i);
}

void c_paper::unwatch(size_t i)
{
    kept_block& kept = kept_cells[i];
    if (!kept.against)
        return;
    kept.against->watched = 0;
    watched_tiles().erase(kept.against);
    kept.against = nullptr;
}

void c_paper::tile_changing(size_t i)
{
    // A block whose cells are in the sheet needs nothing kept against the tile.
    if (!away[i]) {
        drop_kept(i);
        return;
    }
    const int row = int(i / size_t(cols));
    if (row == packing_row)
        abandon_packing();   // its cells are all there still
    if (!away[i]) {
        drop_kept(i);
        return;
    }
    try {
        keep_pixels_as_they_were(i);
        return;
    } catch (const std::bad_alloc&) {
        if (!row_live[size_t(row)])
            return_row(row, true);   // no memory for the copy: the cells themselves
    }
    if (away[i])
        cells_back(i);
    row_live[size_t(row)] = 1;
    give_back_due = true;
}

void c_paper::keep_pixels_as_they_were(size_t i)
{
    kept_block& kept = kept_cells[i];
    c_tile_rgba_read view(kept.against);
    changed_under.push_back(i);
    if (!view.empty()) {
        kept.was = pixel_copies.take();
        std::memcpy(kept.was, view.pixels(), view.length());
        kept_total += Tile::kFullBytes;
    }
    unwatch(i);
    give_back_due = true;
}

void c_paper::keep_against_tile_again(size_t i)
{
    static thread_local std::vector<be_cell> cells(kPackCells);
    kept_block& kept = kept_cells[i];
    if (!away[i] || !kept.was)
        return;
    if (row_live[i / size_t(cols)]) {   // its row's memory is there: the cells themselves
        cells_back(i);
        return;
    }
    unpack_kept(i, cells.data(), kTileSide);
    Tile* tile = reference_tile(int(i % size_t(cols)), int(i / size_t(cols)));
    std::vector<uint8_t> pack = pack_sheet_block(cells.data(), kTileSide, load_reference(tile));
    drop_kept(i);
    kept.size = uint32_t(pack.size());
    kept.pack = std::move(pack);
    kept_total += kept.pack.capacity();
    watch(i, tile);
}

Tile* c_paper::reference_tile(int col, int row) const
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    Tile* tile = layer ? layer->base_tile(col, row) : nullptr;
    // A tile without pixels loads as no tile does; one kept already by another block serves none.
    return tile_has_data(tile) && !tile->watched ? tile : nullptr;
}

void c_paper::watch(size_t i, Tile* tile)
{
    if (!tile)
        return;
    watched_tiles().emplace(tile, tile_watch{this, i});
    set_tile_watcher(&c_paper::on_tile_change);
    tile->watched = 1;
    kept_cells[i].against = tile;
}

void c_paper::cells_back(size_t i)
{
    const int col = int(i % size_t(cols)), row = int(i / size_t(cols));
    unpack_kept(i, block(col * kTileSide, row * kTileSide), bitmap->stride);
    drop_kept(i);
    away[i] = CELLS_IN_SHEET;
    held[i] = 1;
}

void c_paper::bring_back(int col, int row)
{
    if (!bitmap || col < 0 || row < 0 || col >= cols || row >= rows)
        return;
    // A row taking new memory: the idle work gives the rows left idle back. Past the budget it
    // takes small pages, so that a stroke across many rows holds the pages of the blocks it
    // paints, not a large page in every row it crosses.
    // A row the use takes stays until the use ends: its queued turn goes, and a keeping of its
    // blocks under way stops, its cells all there still.
    if (row == packing_row)
        abandon_packing();
    row_queued[size_t(row)] = 0;
    if (!row_live[size_t(row)]) {
        release_waiting_over(row);
        room_wanted = room_wanted || bitmap->gives_memory_back();
        const bool small_pages = held_bytes() + row_bytes() > keep.budget_bytes;
        if (small_pages)
            bitmap->use_small_pages(row * kTileSide, (row + 1) * kTileSide);
        return_row(row, !small_pages);
    }
    row_used[size_t(row)] = use_ends;
    row_live[size_t(row)] = 1;
    const size_t i = block_index(col, row);
    const bool fresh = !held[i] || away[i];
    held[i] = 1;
    if (away[i])
        cells_back(i);
    // Blocks coming into memory while work waits: a short slice of it every few, so that the
    // giving back keeps up with a stroke however seldom the picture is refreshed.
    if (fresh && giving_back() && ++fresh_blocks >= keep.blocks_per_slice) {
        fresh_blocks = 0;
        give_back_slice(false, keep.refresh_slice_cpu_us);
    }
}

bool c_paper::holds_cells(int col, int row) const
{
    return tiles_info->item(col, row).state != SHEET_TILE_STALE && !away[block_index(col, row)];
}

void c_paper::read_block(int col, int row, be_cell* out) const
{
    const size_t i = block_index(col, row);
    if (away[i]) {
        unpack_kept(i, out, kTileSide);
        return;
    }
    const be_cell* src = block(col * kTileSide, row * kTileSide);
    for (int y = 0; y < kTileSide; ++y)
        std::memcpy(out + y * kTileSide, src + int64_t(y) * bitmap->stride, kTileSide * sizeof(be_cell));
}

void c_paper::layer_changed(Layer*)
{
    set_all_tile_states(SHEET_TILE_STALE);
}

be_cell* c_paper::block(int x, int y) const
{
    if (!bitmap || x < 0 || y < 0 || x % kTileSide || y % kTileSide
        || uint32_t(x) + kTileSide > bitmap->width || int64_t(y) + kTileSide > bitmap->height)
        throw "error";
    return bitmap->row(y) + x;
}

be_cell* c_paper::load_target(int x, int y)
{
    be_cell* dst = block(x, y);
    bring_back(x / kTileSide, y / kTileSide);
    return dst;
}

void c_paper::load_tile(const Tile* tile, int x, int y)
{
    be_cell* dst = load_target(x, y);
    c_tile_rgba_read view(tile);
    if (view.empty())
        fill_transparent(dst, bitmap->stride);
    else
        sheet_load_block(dst, bitmap->stride, view.pixels());
}

void c_paper::load_mask_tile(const ScTile* tile, int x, int y, uint8_t default_value)
{
    be_cell* dst = load_target(x, y);
    const int32_t stride = bitmap->stride;
    c_tile8_read view(tile);
    const uint8_t* src = view.empty() ? nullptr : view.pixels();
    for (int i = 0; i < kTileSide; ++i, dst += stride)
        for (int j = 0; j < kTileSide; ++j)
            dst[j].alpha = uint16_t((src ? *src++ : default_value) << 8);
}

void c_paper::load_channel_tile(const Tile* tile, int x, int y)
{
    be_cell* dst = load_target(x, y);
    const int32_t stride = bitmap->stride;
    c_tile_rgba_read view(tile);
    const uint8_t* src = view.empty() ? nullptr : view.pixels();
    for (int i = 0; i < kTileSide; ++i, dst += stride)
        for (int j = 0; j < kTileSide; ++j) {
            dst[j].stamp = src ? src[3] : 0;
            if (src)
                src += 4;
        }
}

void c_paper::store_tile(Tile* tile, int x, int y)
{
    const be_cell* src = block(x, y);
    c_tile_rgba_view view(tile);
    if (!view.empty())
        sheet_store_block(view.pixels(), src, bitmap->stride);
}

void c_paper::store_tile_keep_alpha(Tile* tile, int x, int y, const Tile* before)
{
    const be_cell* src = block(x, y);
    const int32_t stride = bitmap->stride;
    c_tile_rgba_read old(before);
    c_tile_rgba_view view(tile);
    if (view.empty() || old.empty())
        return;
    const uint8_t* prev = old.pixels();
    uint8_t* dst = view.pixels();
    for (int i = 0; i < kTileSide; ++i, src += stride)
        for (int j = 0; j < kTileSide; ++j, dst += 4, prev += 4) {
            const be_cell& c = src[j];
            dst[3] = prev[3];
            if (!prev[3])
                continue;
            dst[0] = uint8_t(c.b >> 8);
            dst[1] = uint8_t(c.g >> 8);
            dst[2] = uint8_t(c.r >> 8);
        }
}

void c_paper::store_mask_tile(ScTile* tile, int x, int y)
{
    const be_cell* src = block(x, y);
    const int32_t stride = bitmap->stride;
    c_tile8_view view(tile);
    if (view.empty())
        return;
    uint8_t* dst = view.pixels();
    for (int i = 0; i < kTileSide; ++i, src += stride)
        for (int j = 0; j < kTileSide; ++j)
            *dst++ = uint8_t(src[j].alpha >> 8);
}

void c_paper::clear_left_border(int first_row, int count)
{
    if (!bitmap)
        return;
    // Rows -1 and height are the border rows; the corner cells belong to both borders.
    const int64_t begin = std::max<int64_t>(first_row, -1);
    const int64_t end = std::min<int64_t>(int64_t(first_row) + count, int64_t(bitmap->height) + 1);
    for (int64_t y = begin; y < end; ++y)
        std::memset(bitmap->data + y * bitmap->stride - 1, 0, 8);
}

void c_paper::clear_top_border(int first_col, int count)
{
    if (!bitmap)
        return;
    const int64_t begin = std::max<int64_t>(first_col, -1);
    const int64_t end = std::min<int64_t>(int64_t(first_col) + count, int64_t(bitmap->width) + 1);
    be_cell* border = bitmap->data - bitmap->stride;
    for (int64_t x = begin; x < end; ++x)
        std::memset(border + x, 0, 8);
}

}  // namespace paint
