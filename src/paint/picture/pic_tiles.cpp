#include "paint/picture/pic_tiles.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "paint/base/kv_bad_alloc.h"
#include "paint/base/utility.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_rows.h"
#include "paint/blend/blend_kernels.h"
#include "paint/blend/tile_ops.h"
#include "paint/layer/image_object.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_node.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/compositor.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/tiles/scratch_tile.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "paint/undo/undo_data.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

constexpr unsigned char kBorderGrey[3] = {117, 117, 117};
// The longest one idle compression call may block the interface: one idle tick.
constexpr uint32_t kIdleCompressBudgetMs = 16;

bool past_deadline(uint32_t deadline)
{
    return static_cast<int32_t>(timeGetTime() - deadline) > 0;
}

// Raises the tile's revision in the layer and in the layers of every node up its parent chain.
void raise_revisions(Layer* layer, int col, int row)
{
    layer->tiles_info->item(col, row).revision += 1;
    for (LayerNode* node = layer->node ? layer->node->parent : nullptr; node && node->layer; node = node->parent)
        node->layer->tiles_info->item(col, row).revision += 1;
}

// The most tiles one batch of a whole-picture update composites: enough that the workers are
// woken a few times per picture only, few enough that the scratch tiles held for the batch stay
// small.
constexpr size_t kTilesPerBatch = 256;
// A batch is also cut short once its tiles hold this many bytes of tile buffers (their own
// and those of masked layers): they are held until the batch is over, and a picture of masked
// layers would otherwise hold tens of megabytes for a whole-picture update.
constexpr int64_t kBatchHeldBytes = int64_t{4} << 20;
// A re-composite within a share looks at the thread's processor time after each group of this
// many tiles: about a millisecond of blending a many-layered tile stack on the thread alone (the
// workers starved), so the group that spends the share overruns it by little; enough tiles that
// the workers, when they run, share the group out.
constexpr size_t kTilesPerShareCheck = 16;

// Writes a composited tile into the composite as B, G, R at (x + 1, y + 1), clipped to the
// picture. Tiles write disjoint pixels, so several may be written at once.
void write_into_composite(const Pic& pic, const uint8_t* pixels, int col, int row)
{
    const int x0 = col * 64, y0 = row * 64;
    const int w = std::min(64, pic.width - x0), h = std::min(64, pic.height - y0);
    for (int i = 0; i < h; ++i)
        bgra_to_bgr_row(pic.composite->pixel_ptr(x0 + 1, y0 + i + 1), pixels + 4 * 64 * i, w);
}

// Asks for the lines of the composite that the tile's rows will be written to, for writing:
// they are fetched while the tile is blended instead of when it is written.
void prefetch_composite_rows(const Pic& pic, int col, int row)
{
    const int x0 = col * 64, y0 = row * 64;
    const int w = std::min(64, pic.width - x0), h = std::min(64, pic.height - y0);
    for (int i = 0; i < h; ++i) {
        const unsigned char* first = pic.composite->pixel_ptr(x0 + 1, y0 + i + 1);
        for (int b = 0; b < 3 * w + 63; b += 64)
            __builtin_prefetch(first + std::min(b, 3 * w - 1), 1);
    }
}

// The pixels a thread composites a tile of an update in before writing it into the composite:
// one buffer per thread, used by one tile at a time, stays in the thread's caches from tile to
// tile (a buffer per tile would be written cold).
uint8_t* thread_scratch_pixels()
{
    alignas(64) static thread_local uint8_t pixels[Tile::kFullBytes];
    return pixels;
}

// Layers from which a tile's stack is freed by the thread that blended it.
constexpr int64_t kLayersFreedWhereBlended = 16;

// One tile of an update: its layer stack prepared on the calling thread; the reading and
// blending of the stack onto the background, the writing into the composite and the reduced
// copies done by any thread.
class c_compose_tile : public c_task {
public:
    c_compose_tile(Pic* pic, int col, int row) : col_(col), row_(row), pic_(pic)
    {
        stack_ = std::make_unique<tile_stack>(pic->root, pic, col, row);
        keep = 1;
    }

    void run() override
    {
        uint8_t* pixels = thread_scratch_pixels();
        prefetch_composite_rows(*pic_, col_, row_);
        stack_->read();
        stack_->start(pixels, pic_->background_tile.data);
        stack_->blend(pixels, 0, Tile::kPixels);
        write_into_composite(*pic_, pixels, col_, row_);
        pic_->tile_updated(col_, row_);
        // A stack of many layers goes here, while its lines are in this thread's caches: the
        // calling thread would read every part back cold once the batch is over (about a
        // microsecond for 20 layers). A small one goes with the batch, as freeing on another
        // thread makes the threads wait for the allocator's lock; so does one holding scratch
        // tiles, whose buffers only the calling thread may give back to the pool.
        if (stack_->blended_pixels() >= kLayersFreedWhereBlended * Tile::kPixels && stack_->held_bytes() == 0)
            stack_.reset();
    }

    // Layer pixels the tile's stack blends: the measure of its work.
    int64_t blended_pixels() const { return stack_ ? stack_->blended_pixels() : 0; }
    // Bytes of tile buffers the tile holds until it goes.
    int64_t held_bytes() const { return stack_ ? stack_->held_bytes() : 0; }

private:
    const int col_, row_;
    Pic* pic_;
    std::unique_ptr<tile_stack> stack_;
};

// The tiles of one batch of an update. Once their blending is worth sharing, the batch begins
// and the workers take each tile as soon as it is prepared, while the calling thread prepares
// the next; otherwise the calling thread composites them all itself.
class compose_batch {
public:
    explicit compose_batch(c_task_mgr* mgr) : mgr_(mgr) {}
    // The workers must be done with the tiles before they go, also when preparing one failed.
    ~compose_batch()
    {
        if (!shared_)
            return;
        try {
            mgr_->run_all();
        } catch (...) {
        }
    }
    compose_batch(const compose_batch&) = delete;
    compose_batch& operator=(const compose_batch&) = delete;

    // Bytes of tile buffers the batch's tiles hold.
    int64_t held_bytes() const { return held_; }

    void add(Pic* pic, int col, int row)
    {
        tiles_.emplace_back(pic, col, row);
        held_ += tiles_.back().held_bytes();
        if (shared_) {
            mgr_->add_task(&tiles_.back());
            // Once more tiles wait than there are workers, the calling thread composites one
            // between preparations: when no worker finds a free processor the batch costs what
            // inline work does.
            if (mgr_->queued() > mgr_->worker_count())
                mgr_->run_one_queued();
            return;
        }
        work_ += tiles_.back().blended_pixels();
        if (work_ < kPixelsWorthSplitting)
            return;
        mgr_->begin_batch();
        shared_ = true;
        for (c_compose_tile& tile : tiles_)
            mgr_->add_task(&tile);
    }

    // Composites the tiles added; the batch is then empty, ready for more.
    void finish()
    {
        if (!shared_) {
            for (c_compose_tile& tile : tiles_)
                tile.run();
        } else {
            shared_ = false;
            mgr_->run_all();
        }
        tiles_.clear();
        work_ = 0;
        held_ = 0;
    }

private:
    c_task_mgr* mgr_;
    std::deque<c_compose_tile> tiles_;
    int64_t work_ = 0;
    int64_t held_ = 0;
    bool shared_ = false;
};

// The listed tiles inside the grid whose dirty flags meet the mask, each once, rows outer and
// columns inner.
std::vector<tile_pos> flagged_tiles(const Pic& pic, const std::vector<tile_pos>& tiles, uint32_t mask)
{
    std::vector<tile_pos> flagged;
    for (const tile_pos& t : tiles)
        if (static_cast<unsigned>(t.col) < static_cast<unsigned>(pic.cols) &&
            static_cast<unsigned>(t.row) < static_cast<unsigned>(pic.rows) && (mask & pic.tile_info(t.col, t.row).dirty) != 0)
            flagged.push_back(t);
    std::sort(flagged.begin(), flagged.end(), [](const tile_pos& a, const tile_pos& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    auto same = [](const tile_pos& a, const tile_pos& b) { return a.col == b.col && a.row == b.row; };
    flagged.erase(std::unique(flagged.begin(), flagged.end(), same), flagged.end());
    return flagged;
}

// Re-composites the tiles from the first, a group at a time, until the share is spent (at least
// one group; all of them at once for a whole share): how many it took.
size_t recomposite_within(Pic& pic, const std::vector<tile_pos>& tiles, const cpu_share& share)
{
    if (share.whole()) {
        pic.update_tiles(tiles, TILE_DIRTY_SHEET);
        return tiles.size();
    }
    size_t done = 0;
    while (done < tiles.size() && (done == 0 || !share.spent())) {
        const size_t end = std::min(tiles.size(), done + kTilesPerShareCheck);
        pic.update_tiles(std::vector<tile_pos>(tiles.begin() + static_cast<std::ptrdiff_t>(done),
                                               tiles.begin() + static_cast<std::ptrdiff_t>(end)),
                         TILE_DIRTY_SHEET);
        done = end;
    }
    return done;
}

// The tiles of a batch in the order they are queued: the tasks that run side by side are
// neighbours in the queue, and tiles next to each other in a tile row share cache lines where
// their rows of the composite and of the reduced copies meet (a block row of the 1/8 copy is 24
// bytes), which the threads writing them would pass back and forth. Queued by column modulo 4
// first (rows, then columns, within that), neighbours in the queue lie four columns apart.
std::vector<tile_pos> apart_in_queue(std::vector<tile_pos> tiles)
{
    std::stable_sort(tiles.begin(), tiles.end(), [](const tile_pos& a, const tile_pos& b) { return a.col % 4 < b.col % 4; });
    return tiles;
}

// Whether the object has a pixel at one of the four corners of tile (col, row).
bool object_at_corner(const ImageObject* object, int col, int row)
{
    return object && object->covers_tile(col, row);
}

}  // namespace

cpu_share::cpu_share(uint64_t us) : start_(us ? kv_thread_cpu_us() : 0), us_(us) {}

bool cpu_share::spent() const
{
    return us_ && kv_thread_cpu_us() - start_ >= us_;
}

uint64_t cpu_share::used_us() const
{
    return us_ ? kv_thread_cpu_us() - start_ : 0;
}

uint64_t cpu_share::left_us() const
{
    if (!us_)
        return UINT64_MAX;
    const uint64_t used = kv_thread_cpu_us() - start_;
    return used >= us_ ? 0 : us_ - used;
}

std::unique_ptr<c_dib24> make_composite_dib(int width, int height)
{
    auto dib = std::make_unique<c_dib24>();
    const int64_t w = static_cast<int64_t>(width) + 3, h = static_cast<int64_t>(height) + 3;
    if (width <= 0 || height <= 0 || w > INT32_MAX || h > INT32_MAX ||
        !dib->create(static_cast<int>(w), static_cast<int>(h)))
        throw kv_bad_alloc();
    dib->fill_rgb(255, 255, 255);
    for (int x : {0, width + 2, width + 1})
        dib->fill_column(x, kBorderGrey);
    for (int y : {0, height + 2, height + 1})
        dib->fill_row(y, kBorderGrey);
    return dib;
}

void Pic::init_compositing()
{
    tile_mgr->alloc_tile_buffer(&background_tile);
    std::memset(background_tile.data, 255, Tile::kFullBytes);
    composite = make_composite_dib(width, height);
    tiles_info = std::make_unique<PicTilesInfo>(cols, rows);
    background_tile.revision += 1;
}

void Pic::drop_compositing()
{
    delete root;
    root = nullptr;
    delete float_object;
    float_object = nullptr;
    delete clip_object;
    clip_object = nullptr;
    tile_mgr->free_tile_buffer(&background_tile);
}

c_pic_tile_info& Pic::tile_info(int col, int row) const
{
    return tiles_info->item(col, row);
}

uint32_t Pic::tile_version(int col, int row) const
{
    return tiles_info->item(col, row).version;
}

void Pic::composite_pixel(uint8_t out[3], int x, int y) const
{
    const unsigned char* p = composite->pixel_ptr(x + 1, y + 1);
    out[0] = p[2];
    out[1] = p[1];
    out[2] = p[0];
}

void Pic::mark_tile_changed(Layer* layer, int col, int row)
{
    if (static_cast<unsigned>(col) >= static_cast<unsigned>(cols) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(rows))
        return;
    paper->tile_info(col, row).state = 0;
    c_pic_tile_info& entry = tiles_info->item(col, row);
    entry.change_count += 1;
    entry.dirty = TILE_DIRTY_VIEW;
    entry.version += 1;
    if (layer) {
        layer->mark_tile_changed(col, row, true);
        return;
    }
    for (int i = 0; i < layer_count(); ++i)
        layer_at(i)->mark_tile_changed(col, row, true);
}

void Pic::compose_tile(Tile* dst, int col, int row)
{
    Layer* current = current_layer();
    if (!root || (current_layer_only && current))
        copy_tile_rgba(dst, &background_tile);
    if (current_layer_only && current) {
        Tile* top = current->top_tile(col, row);
        if (!tile_has_data(top))
            top = current->base_tile(col, row);
        const c_tile_rgba_read in(top);
        if (in.length() < static_cast<uint32_t>(Tile::kFullBytes))
            return;
        c_tile_rgba_view out(dst);
        blend_layer_row(out.pixels(), in.pixels(), in.pixels() + 3, 4, Tile::kPixels, blend_keys::normal, nullptr);
        return;
    }
    if (root)
        compose_node_children(root, this, dst, col, row, background_tile.data);
}

void Pic::update_tile(int col, int row, uint32_t mask)
{
    if (!root)
        rebuild_tree();
    if (static_cast<unsigned>(col) >= static_cast<unsigned>(cols) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(rows))
        return;
    if ((mask & tiles_info->item(col, row).dirty) == 0)
        return;
    scratch_tile scratch(tile_mgr);
    tile_mgr->alloc_tile_buffer(scratch.get());
    prefetch_composite_rows(*this, col, row);
    compose_tile(scratch.get(), col, row);
    write_into_composite(*this, scratch.get()->data, col, row);
    tile_updated(col, row);
}

void Pic::update_area(int x, int y, int w, int h)
{
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + w, width), y1 = std::min<int64_t>(int64_t{y} + h, height);
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int64_t row = y0 / 64; row <= (y1 - 1) / 64; ++row)
        for (int64_t col = x0 / 64; col <= (x1 - 1) / 64; ++col)
            update_tile(static_cast<int>(col), static_cast<int>(row), ~0u);
}

void Pic::tile_updated(int col, int row)
{
    c_pic_tile_info& entry = tiles_info->item(col, row);
    entry.version += 1;
    entry.dirty = 0;
    update_reduced_caches(col, row);
}

void Pic::update_tiles(const std::vector<tile_pos>& tiles, uint32_t mask)
{
    if (!root)
        rebuild_tree();
    const std::vector<tile_pos> dirty = flagged_tiles(*this, tiles, mask);
    c_task_mgr* mgr = current_layer_only ? nullptr : blend_task_mgr();
    if (!mgr || dirty.size() == 1 || !mgr->workers_may_help()) {
        // A lone tile shares its own rows with the workers when it is worth it.
        for (const tile_pos& t : dirty)
            update_tile(t.col, t.row, mask);
        return;
    }
    // Whole tiles per task, many tiles per batch: waking the workers once per layer or per tile
    // would cost more than the blending it shares out, and for little work, at all. They are
    // woken as each batch is being prepared, so that they are running when it starts.
    for (size_t first = 0; first < dirty.size(); first += kTilesPerBatch) {
        std::vector<tile_pos> tiles_of_batch(dirty.begin() + first, dirty.begin() + std::min(dirty.size(), first + kTilesPerBatch));
        // At most every layer under the root on every tile: not worth it below that.
        if (static_cast<int64_t>(tiles_of_batch.size()) * root->children.size() * Tile::kPixels >= kPixelsWorthSplitting)
            mgr->wake_workers();
        compose_batch batch(mgr);
        for (const tile_pos& t : apart_in_queue(std::move(tiles_of_batch))) {
            batch.add(this, t.col, t.row);
            if (batch.held_bytes() >= kBatchHeldBytes)
                batch.finish();
        }
        batch.finish();
    }
}

void Pic::update_all_tiles(uint32_t mask)
{
    flush_sheet();
    std::vector<tile_pos> all;
    all.reserve(static_cast<size_t>(tiles_info->count()));
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            all.push_back({col, row});
    update_tiles(all, mask);
    if (mask & TILE_DIRTY_SHEET)
        tiles_info->sheet_writes.clear();
}

void Pic::update_changed_tiles()
{
    flush_sheet();
    std::vector<tile_pos> stale;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            if (tiles_info->item(col, row).dirty != 0)
                stale.push_back({col, row});
    update_tiles(stale, ~0u);
    tiles_info->sheet_writes.clear();
}

void Pic::invalidate_layer_tile(Layer* layer, int col, int row)
{
    if (static_cast<unsigned>(col) >= static_cast<unsigned>(cols) ||
        static_cast<unsigned>(row) >= static_cast<unsigned>(rows))
        return;
    if (layer)
        raise_revisions(layer, col, row);
    else
        for (int i = 0; i < layer_count(); ++i)
            raise_revisions(layer_at(i), col, row);
    mark_tile_changed(layer, col, row);
}

void Pic::recomposite_all()
{
    update_all_tiles(TILE_DIRTY_SHEET);
    listeners.notify(&PicListener::updated);
}

bool Pic::recomposite_changed(uint32_t share_us)
{
    return recomposite_changed(cpu_share(share_us));
}

bool Pic::recomposite_changed(const cpu_share& share)
{
    flush_sheet_edits(share);
    std::vector<tile_pos>& owed = tiles_info->sheet_writes;
    const size_t done = recomposite_within(*this, owed, share);
    owed.erase(owed.begin(), owed.begin() + static_cast<std::ptrdiff_t>(done));
    listeners.notify(&PicListener::updated);
    // Strokes that follow each other closely leave few idle steps: the sheet's giving back goes
    // on a little at each refresh, within what the share has left.
    paper->give_back_while_painting(share);
    return recomposite_owed();
}

bool Pic::recomposite_owed() const
{
    return !tiles_info->sheet_writes.empty() || !tiles_info->sheet_edits.empty();
}

namespace {

void run_held_refresh(Pic& pic, bool whole)
{
    if (!pic.held_refresh)
        return;
    const std::function<void(bool)> refresh = std::move(pic.held_refresh);
    pic.held_refresh = nullptr;
    refresh(whole);
}

}  // namespace

void Pic::flush_held_refresh() { run_held_refresh(*this, true); }

void Pic::step_held_refresh() { run_held_refresh(*this, false); }

void Pic::finish_ended_stroke()
{
    if (stroke_end_waits)
        flush_held_refresh();
}

void Pic::invalidate_layer(CLayer* object)
{
    Layer* layer = dynamic_cast<Layer*>(object);
    if (!layer)
        throw "nop";
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const bool data = layer->image->base->tile(col, row)->has_data();
            const bool floats = float_object && float_object->target == layer;
            const bool pasted = clip_object && clip_object->target == layer;
            if (data || (floats && object_at_corner(float_object, col, row)) || pasted)
                raise_revisions(layer, col, row);
            if (data || (floats && object_at_corner(float_object, col, row)) ||
                (pasted && object_at_corner(clip_object, col, row)))
                mark_tile_changed(layer, col, row);
        }
    if (!layer->pass_through)
        return;
    for (int i = 0; i < layer_count(); ++i) {
        Layer* inner = layer_at(i);
        if (!inner->node)
            continue;
        bool enclosed = false;
        for (Layer* folder = inner->parent; folder && !enclosed; folder = folder->parent)
            enclosed = folder == layer;
        if (!enclosed)
            continue;
        invalidate_layer_tiles(inner);
        if (inner->node->parent && inner->node->parent->layer)
            invalidate_layer_tiles(inner->node->parent->layer);
    }
}

void Pic::invalidate_layer_tiles(Layer* layer)
{
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const bool data = layer->image->base->tile(col, row)->has_data();
            const bool floats = float_object && float_object->target == layer;
            if (data || (floats && object_at_corner(float_object, col, row))) {
                raise_revisions(layer, col, row);
                mark_tile_changed(layer, col, row);
            }
        }
}

void Pic::set_background_color(const uint8_t rgb[3])
{
    uint8_t* p = background_tile.data;
    for (int i = 0; i < Tile::kPixels; ++i, p += 4) {
        p[0] = rgb[2];
        p[1] = rgb[1];
        p[2] = rgb[0];
    }
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            mark_tile_changed(nullptr, col, row);
    update_all_tiles(TILE_DIRTY_SHEET);
    background_tile.revision += 1;
}

void Pic::set_current_layer_only(bool flag)
{
    current_layer_only = flag ? 1 : 0;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            mark_tile_changed(nullptr, col, row);
    update_all_tiles(TILE_DIRTY_SHEET);
}

void Pic::rebuild_composite_buffers()
{
    composite = make_composite_dib(width, height);
    make_reduced_caches();
}

void Pic::release_work_buffers()
{
    const uint32_t start = timeGetTime();
    paper->release_bitmap();
    debug_print_int(static_cast<int>(timeGetTime() - start));
}

void Pic::restore_work_buffers()
{
    const uint32_t start = timeGetTime();
    if (!composite)
        rebuild_composite_buffers();
    const bool fresh_sheet = !paper->bitmap;
    paper->ensure_bitmap();
    // A new sheet holds no channel alpha yet: the next touch of a tile loads it again.
    if (fresh_sheet)
        for (int64_t i = 0; i < tiles_info->count(); ++i)
            tiles_info->items()[i].channel_layer = nullptr;
    debug_print_int(static_cast<int>(timeGetTime() - start));
}

uint32_t Pic::initial_composite()
{
    if (!root)
        rebuild_tree();
    scratch_tile scratch(tile_mgr);
    tile_mgr->alloc_tile_buffer(scratch.get());
    const uint32_t start = timeGetTime();
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            compose_tile(scratch.get(), col, row);
    const uint32_t elapsed = timeGetTime() - start;
    debug_print_line("blend time:" + std::to_string(elapsed));
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            tiles_info->item(col, row).dirty = TILE_DIRTY_VIEW;
            update_tile(col, row, TILE_DIRTY_VIEW);
        }
    return elapsed;
}

void Pic::idle_compress(uint32_t deadline)
{
    // The deadline the idle step gives lies beyond its own tick: stop at the end of one tick at
    // the latest and go on with the same layer next time (compressed tiles are skipped cheaply).
    const uint32_t tick_end = timeGetTime() + kIdleCompressBudgetMs;
    if (static_cast<int32_t>(deadline - tick_end) > 0)
        deadline = tick_end;
    // The sheet's memory that the last stroke or undo left to give back goes first.
    paper->give_back_if_due();
    const int count = layer_count();
    for (int k = 0; k < count && !past_deadline(deadline); ++k) {
        if (compress_cursor >= count)
            compress_cursor = 0;
        layer_at(compress_cursor)->compress_tiles(deadline);
        if (!past_deadline(deadline))
            compress_cursor += 1;
    }
    // Then the undo records' saved tiles, oldest first; each stops at the deadline itself.
    for (int i = 0; i < stacks.undo.size(); ++i)
        stacks.undo[i]->idle_work(deadline);
}

}  // namespace paint
