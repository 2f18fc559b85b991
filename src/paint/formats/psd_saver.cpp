#include "paint/formats/psd_saver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

#include "paint/base/c_stream.h"
#include "paint/base/kv_bad_alloc.h"
#include "paint/base/task_mgr.h"
#include "paint/base/utility.h"
#include "paint/bitmap/dib.h"
#include "paint/blend/blend_func_data.h"
#include "paint/blend/blend_kernels.h"
#include "paint/formats/psd_bands.h"
#include "paint/formats/psd_names.h"
#include "paint/formats/psd_planes.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

// The most channels a document holds; the reader refuses more.
constexpr int kMaxDocumentChannels = 56;


struct TileBounds {
    int top = -1, left = -1, bottom = -1, right = -1;
};

// First and one-past-last tile row and column holding data; all -1 when none does.
template <class Grid>
TileBounds content_tiles(const Grid& grid)
{
    TileBounds b;
    for (int row = 0; row < grid.rows(); ++row)
        for (int col = 0; col < grid.cols(); ++col) {
            if (!grid.tile(col, row)->has_data())
                continue;
            if (b.top < 0) {
                b = {row, col, row + 1, col + 1};
                continue;
            }
            b.left = std::min(b.left, col);
            b.right = std::max(b.right, col + 1);
            b.bottom = row + 1;
        }
    return b;
}

std::vector<uint8_t> allocate_plane(int64_t bytes)
{
    try {
        return std::vector<uint8_t>(static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
        throw kv_bad_alloc();
    }
}

void write_key(c_write_stream& out, uint32_t key)
{
    const uint8_t bytes[4] = {uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), uint8_t(key >> 24)};
    out.write(bytes, 4);
}

// The blend key a layer is written with.
uint32_t written_blend_key(const Layer& layer)
{
    if (layer.custom_blend) {
        char name[5] = {' ', ' ', ' ', ' ', 0};
        std::memcpy(name, layer.custom_blend->name.data(), std::min<size_t>(4, layer.custom_blend->name.size()));
        return make_blend_key(name);
    }
    if (layer.blend_key == blend_keys::plugin)
        return blend_keys::normal;
    if (layer.pass_through)
        return blend_keys::pass;
    return layer.blend_key;
}

int64_t channel_width(const PsdSaver::c_saver_channel& channel)
{
    return int64_t(channel.right - channel.left) * kTileSide;
}

}  // namespace

// Blocks for packed rows, taken by the packing tasks and given back once their rows are
// written, so that the blocks of the layers packed later are the same memory. (Blocks freed on
// the threads that made them would stay in those threads' heaps: the memory of each worker's
// busiest moment would be held at once.)
class PsdBlockPool {
public:
    static constexpr size_t kBlockBytes = size_t(1) << 18;

    // An empty block of at least `bytes` capacity.
    std::vector<uint8_t> take(size_t bytes)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (bytes <= kBlockBytes && !free_.empty()) {
                std::vector<uint8_t> block = std::move(free_.back());
                free_.pop_back();
                return block;
            }
        }
        std::vector<uint8_t> block;
        block.reserve(std::max(kBlockBytes, bytes));
        return block;
    }

    void give_back(std::vector<std::vector<uint8_t>>& blocks)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::vector<uint8_t>& block : blocks)
            if (block.capacity() == kBlockBytes) {
                block.clear();
                free_.push_back(std::move(block));
            }
        blocks.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> free_;
};

// Rows of one channel packed with PackBits as they come: every row's size, then the rows. The
// rows are packed straight into blocks that are never reallocated, so a channel holds little
// beyond its packed bytes and nothing is copied twice.
class PsdPackedRows {
public:
    void add(const uint8_t* row, int64_t width, PsdBlockPool& pool)
    {
        try {
            const size_t bound = static_cast<size_t>(packbits_bound(width));
            if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < bound)
                blocks_.push_back(pool.take(bound));
            std::vector<uint8_t>& block = blocks_.back();
            const size_t at = block.size();
            block.resize(at + bound);
            const int64_t n = packbits_encode(row, width, block.data() + at);
            block.resize(at + static_cast<size_t>(n));
            counts_.push_back(static_cast<uint16_t>(n));
        } catch (const std::bad_alloc&) {
            throw kv_bad_alloc();
        }
    }
    // An empty channel writes nothing (a stream takes no null buffer, even of no bytes).
    void write_counts(c_write_stream& out) const
    {
        if (counts_.empty())
            return;
        std::vector<uint8_t> big_endian(counts_.size() * 2);
        for (size_t i = 0; i < counts_.size(); ++i) {
            big_endian[2 * i] = static_cast<uint8_t>(counts_[i] >> 8);
            big_endian[2 * i + 1] = static_cast<uint8_t>(counts_[i]);
        }
        out.write(big_endian.data(), static_cast<int64_t>(big_endian.size()));
    }
    void write_rows(c_write_stream& out) const
    {
        for (const std::vector<uint8_t>& block : blocks_)
            if (!block.empty())
                out.write(block.data(), static_cast<int64_t>(block.size()));
    }
    // Gives the blocks back to the pool and forgets the rows.
    void release(PsdBlockPool& pool)
    {
        pool.give_back(blocks_);
        counts_ = std::vector<uint16_t>();
    }

private:
    std::vector<uint16_t> counts_;
    std::vector<std::vector<uint8_t>> blocks_;
};

// The packed channels of one layer (channels_[first, end) are its records), in bands of tile rows
// packed side by side: each band's rows follow the previous band's.
struct PsdSaver::PackedLayer {
    size_t first = 0, end = 0;
    std::vector<std::array<PsdPackedRows, 4>> colour;   // per band, by channel id + 1
    std::vector<PsdPackedRows> mask;                    // per band
};

PsdSaver::PsdSaver(Pic* pic, c_write_stream& out) : pic_(pic), out_(out), pool_(std::make_unique<PsdBlockPool>()) {}

PsdSaver::~PsdSaver() = default;

int64_t PsdSaver::begin_length()
{
    const int64_t position = out_.tell();
    out_.write_be32(0);
    return position;
}

void PsdSaver::end_length(int64_t position)
{
    const int64_t end = out_.tell();
    out_.seek_to(position);
    out_.write_be32(static_cast<uint32_t>(end - position - 4));
    out_.seek_to(end);
}

bool PsdSaver::save()
{
    const uint32_t start = timeGetTime();
    if (3 + pic_->alpha_channels.size() > kMaxDocumentChannels)
        throw "nop";
    // The composite written must show every change: the sheet goes back into its layer and
    // every stale tile is composited again.
    pic_->update_all_tiles(~0u);
    write_header();
    write_resources();
    const int64_t section = begin_length();
    write_layer_info();
    out_.write_be32(0);   // an empty global layer mask info
    end_length(section);
    write_composite();
    out_.flush();
    debug_print_line("save time:" + std::to_string(timeGetTime() - start));
    return !out_.failed();
}

void PsdSaver::write_header()
{
    out_.write("8BPS", 4);
    out_.write_be_uint16(1);
    const uint8_t reserved[6] = {};
    out_.write(reserved, 6);
    out_.write_be_uint16(static_cast<uint16_t>(3 + pic_->alpha_channels.size()));
    out_.write_be32(static_cast<uint32_t>(pic_->height));
    out_.write_be32(static_cast<uint32_t>(pic_->width));
    out_.write_be_uint16(8);
    out_.write_be_uint16(3);
    out_.write_be32(0);   // colour mode data
}

void PsdSaver::write_resources()
{
    const int64_t section = begin_length();
    out_.write("8BIM", 4);
    out_.write_be_uint16(1005);
    out_.write_be_uint16(0);   // empty name and its pad byte
    out_.write_be32(16);
    for (int i = 0; i < 6; ++i) {
        if (i == 0 || i == 3)
            out_.write_be32(static_cast<uint32_t>(pic_->resolution[i]));
        else
            out_.write_be_uint16(static_cast<uint16_t>(pic_->resolution[i]));
    }
    if (!pic_->alpha_channels.empty()) {
        std::string names;
        for (int i = 0; i < pic_->alpha_channels.size(); ++i) {
            const std::string name = cut_cp932(pic_->alpha_channels[i]->name, 255);
            names.push_back(static_cast<char>(name.size()));
            names += name;
        }
        out_.write("8BIM", 4);
        out_.write_be_uint16(1006);
        out_.write_be_uint16(0);
        out_.write_be32(static_cast<uint32_t>(names.size()));
        out_.write(names.data(), static_cast<int64_t>(names.size()));
        if (names.size() % 2)
            out_.write_u8(0);
    }
    out_.write("8BIM", 4);
    out_.write_be_uint16(1024);
    out_.write_u8(11);
    out_.write("Layer State", 11);
    out_.write_be32(2);
    const Layer* current = pic_->current_layer();
    out_.write_be_int16(static_cast<int16_t>(current ? pic_->index_of(current) : -1));
    end_length(section);
}

void PsdSaver::write_layer_info()
{
    const int64_t info = begin_length();
    out_.write_be_uint16(static_cast<uint16_t>(pic_->layer_count()));
    std::vector<const Layer*> layers;
    for (int i = 0; i < pic_->layer_count(); ++i)
        layers.push_back(pic_->layer_at(i));
    const std::vector<std::optional<std::string>> unicode_blocks = psd_unicode_blocks_to_write(layers);
    for (int i = 0; i < pic_->layer_count(); ++i)
        write_layer_record(pic_->layer_at(i), unicode_blocks[size_t(i)]);
    form_.set_minimum(0);
    form_.set_maximum(pic_->layer_count());
    form_.set_value(0);
    // A layer at a time, its tile rows in bands packed side by side on the workers, then written
    // in file order: the bytes are the same as packing the rows one after another, and only one
    // layer's packed rows are held at once.
    c_task_mgr* workers = pack_on_workers ? get_task_mgr("psd_pack") : nullptr;
    const int bands = workers ? workers->worker_count() + 1 : 1;
    // One strip per band for every layer, room for a tile row of the widest channel: the packers
    // write each byte before they read it.
    int64_t strip_bytes = 0;
    for (const c_saver_channel& channel : channels_)
        strip_bytes = std::max(strip_bytes, (channel.id == -2 ? 1 : 4) * kTileSide * std::max<int64_t>(channel_width(channel), 0));
    std::vector<std::vector<uint8_t>> strips(static_cast<size_t>(bands));
    for (std::vector<uint8_t>& strip : strips)
        strip = allocate_plane(strip_bytes);
    const Layer* previous = nullptr;
    for (size_t first = 0; first < channels_.size();) {
        PackedLayer layer;
        layer.first = first;
        layer.end = first + 1;
        while (layer.end < channels_.size() && channels_[layer.end].layer == channels_[first].layer)
            ++layer.end;
        pack_layer(workers, strips, layer);
        for (size_t i = layer.first; i < layer.end; ++i) {
            const c_saver_channel& channel = channels_[i];
            if (!channel.layer->name.empty())
                form_.set_text(channel.layer->name);
            if (channel.layer != previous && previous)
                form_.set_value(form_.value() + 1);
            previous = channel.layer;
            std::vector<const PsdPackedRows*> parts;
            if (channel.id == -2)
                for (const PsdPackedRows& rows : layer.mask)
                    parts.push_back(&rows);
            else
                for (const auto& band : layer.colour)
                    parts.push_back(&band[size_t(channel.id + 1)]);
            write_channel_data(channel, parts);
        }
        // Its rows are written: their blocks go to the next layer.
        for (auto& band : layer.colour)
            for (PsdPackedRows& rows : band)
                rows.release(*pool_);
        for (PsdPackedRows& rows : layer.mask)
            rows.release(*pool_);
        first = layer.end;
    }
    end_length(info);
}

void PsdSaver::pack_layer(c_task_mgr* workers, std::vector<std::vector<uint8_t>>& strips, PackedLayer& layer) const
{
    const int bands = static_cast<int>(strips.size());
    const c_saver_channel& colour = channels_[layer.first];
    const c_saver_channel* mask = nullptr;
    for (size_t i = layer.first; i < layer.end; ++i)
        if (channels_[i].id == -2)
            mask = &channels_[i];
    // Band b of a channel takes its tile rows top + b n / bands .. top + (b + 1) n / bands - 1.
    auto rows_of = [bands](const c_saver_channel& c, int b, int& r0, int& r1) {
        const int64_t n = std::max(0, c.bottom - c.top);
        r0 = c.top + int(n * b / bands);
        r1 = c.top + int(n * (b + 1) / bands);
    };
    layer.colour.resize(size_t(bands));
    layer.mask.resize(mask ? size_t(bands) : 0);
    auto pack = [&](int b) {
        int r0, r1;
        rows_of(colour, b, r0, r1);
        pack_layer_channels(colour, layer.colour[size_t(b)], strips[size_t(b)].data(), r0, r1);
        if (!mask)
            return;
        rows_of(*mask, b, r0, r1);
        pack_mask_channel(*mask, layer.mask[size_t(b)], strips[size_t(b)].data(), r0, r1);
    };
    run_bands(workers, bands, pack);
}

void PsdSaver::write_layer_record(Layer* layer, const std::optional<std::string>& unicode_block)
{
    // A folder header's grid caches its group's composite and a divider has none: neither has
    // pixels of its own, so both are written with an empty rectangle and empty channels, as
    // other readers expect of a group record.
    const TileBounds tiles = layer->section_type == SECTION_LAYER ? content_tiles(*layer->image->base) : TileBounds{};
    const TileBounds rect = tiles.top < 0 ? TileBounds{0, 0, 0, 0} : tiles;
    for (int v : {rect.top, rect.left, rect.bottom, rect.right})
        out_.write_be32(static_cast<uint32_t>(v * kTileSide));
    out_.write_be_uint16(layer->mask ? 5 : 4);
    auto add_channel = [&](int id, const TileBounds& bounds) {
        out_.write_be_int16(static_cast<int16_t>(id));
        channels_.push_back({layer, bounds.top, bounds.left, bounds.bottom, bounds.right, id, out_.tell()});
        out_.write_be32(0);
    };
    for (int id : {-1, 0, 1, 2})
        add_channel(id, rect);
    const TileBounds mask = layer->mask ? content_tiles(*layer->mask->tiles) : TileBounds{};
    if (layer->mask)
        add_channel(-2, mask);
    out_.write("8BIM", 4);
    write_key(out_, written_blend_key(*layer));
    out_.write_u8(layer->opacity);
    out_.write_u8(layer->clipping ? 1 : 0);
    out_.write_u8(static_cast<uint8_t>((layer->visible ? 0 : 2) | (layer->protect_alpha ? 1 : 0)));
    out_.write_u8(0);
    const int64_t extra = begin_length();
    if (layer->mask) {
        out_.write_be32(20);
        for (int v : {mask.top, mask.left, mask.bottom, mask.right})
            out_.write_be32(static_cast<uint32_t>(v * kTileSide));
        out_.write_u8(layer->mask->default_value);
        out_.write_u8(static_cast<uint8_t>((layer->mask->flags[0] ? 2 : 0) | (layer->mask->flags[1] ? 4 : 0)));
        out_.write_be_uint16(0);
    } else {
        out_.write_be32(0);
    }
    out_.write_be32(0);   // no blending ranges
    const std::string name = psd_layer_name_to_write(*layer);
    out_.write_u8(static_cast<uint8_t>(name.size()));
    out_.write(name.data(), static_cast<int64_t>(name.size()));
    const uint8_t pad[3] = {};
    out_.write(pad, 3 - static_cast<int64_t>(name.size() % 4));
    if (unicode_block)
        write_unicode_name(*unicode_block);
    if (layer->section_type != SECTION_LAYER) {
        const bool pass = layer->is_folder() && layer->pass_through;
        out_.write("8BIMlsct", 8);
        out_.write_be32(pass ? 12 : 4);
        out_.write_be32(static_cast<uint32_t>(layer->section_type));
        if (pass)
            out_.write("8BIMpass", 8);
    }
    end_length(extra);
}

// The name again as UTF-16: other programs read the code-page bytes of the name field in a
// code page of their own, and take this block before it.
void PsdSaver::write_unicode_name(const std::string& data)
{
    out_.write("8BIMluni", 8);
    out_.write_be32(static_cast<uint32_t>(data.size()));
    out_.write(data.data(), static_cast<int64_t>(data.size()));
}

void PsdSaver::write_channel_data(const c_saver_channel& channel, const std::vector<const PsdPackedRows*>& parts)
{
    const int64_t start = out_.tell();
    out_.write_be_uint16(1);
    for (const PsdPackedRows* rows : parts)
        rows->write_counts(out_);
    for (const PsdPackedRows* rows : parts)
        rows->write_rows(out_);
    const int64_t end = out_.tell();
    out_.seek_to(channel.length_position);
    out_.write_be32(static_cast<uint32_t>(end - start));
    out_.seek_to(end);
}

void PsdSaver::pack_layer_channels(const c_saver_channel& channel, std::array<PsdPackedRows, 4>& rows, uint8_t* strip,
                                   int row_begin, int row_end) const
{
    const int64_t width = channel_width(channel);
    if (width <= 0 || channel.bottom <= channel.top)
        return;
    // A strip of one tile row: the blue, green, red and transparency planes one after another.
    const int64_t plane_bytes = kTileSide * width;
    uint8_t* const planes[4] = {strip, strip + plane_bytes, strip + 2 * plane_bytes, strip + 3 * plane_bytes};
    const Tiles& grid = *channel.layer->image->base;
    for (int row = row_begin; row < row_end; ++row) {
        for (int col = channel.left; col < channel.right; ++col) {
            const Tile* tile = grid.tile(col, row);
            if (!tile)
                throw "error";
            const int64_t x = int64_t(col - channel.left) * kTileSide;
            const c_tile_rgba_read view(tile);
            for (int y = 0; y < kTileSide; ++y) {
                const int64_t at = y * width + x;
                if (view.empty()) {
                    for (uint8_t* plane : planes)
                        std::memset(plane + at, 0, kTileSide);
                    continue;
                }
                split_bgra_row(view.pixels() + y * kTileSide * 4, kTileSide, planes[0] + at, planes[1] + at,
                               planes[2] + at, planes[3] + at);
            }
        }
        // Rows by channel id + 1: transparency, red, green, blue.
        const int plane_of[4] = {3, 2, 1, 0};
        for (int c = 0; c < 4; ++c)
            for (int y = 0; y < kTileSide; ++y)
                rows[c].add(planes[plane_of[c]] + y * width, width, *pool_);
    }
}

void PsdSaver::pack_mask_channel(const c_saver_channel& channel, PsdPackedRows& rows, uint8_t* strip, int row_begin,
                                 int row_end) const
{
    const int64_t width = channel_width(channel);
    if (width <= 0 || channel.bottom <= channel.top)
        return;
    const LayerMask& mask = *channel.layer->mask;
    for (int row = row_begin; row < row_end; ++row) {
        for (int col = channel.left; col < channel.right; ++col) {
            const ScTile* tile = mask.tiles->tile(col, row);
            if (!tile)
                throw "error";
            uint8_t* origin = strip + int64_t(col - channel.left) * kTileSide;
            const c_tile8_read view(tile);
            for (int y = 0; y < kTileSide; ++y) {
                if (view.empty())
                    std::memset(origin + y * width, mask.default_value, kTileSide);
                else
                    std::memcpy(origin + y * width, view.pixels() + y * kTileSide, kTileSide);
            }
        }
        for (int y = 0; y < kTileSide; ++y)
            rows.add(strip + y * width, width, *pool_);
    }
}

void PsdSaver::write_composite()
{
    // The composite is written as it is packed, a row at a time, so no packed copy of it is
    // held: the row sizes go in front of the rows, so they are written as zeros first and
    // filled in once every row is out.
    out_.write_be_uint16(1);
    const int64_t width = pic_->width, height = pic_->height;
    const size_t channels = 3 + size_t(pic_->alpha_channels.size());
    std::vector<uint8_t> sizes = allocate_plane(int64_t(channels) * height * 2);
    const int64_t sizes_at = out_.tell();
    out_.write(sizes.data(), int64_t(sizes.size()));
    std::vector<uint8_t> packed = allocate_plane(packbits_bound(width));
    uint8_t* size_out = sizes.data();
    auto write_row = [&](const uint8_t* row) {
        const int64_t n = packbits_encode(row, width, packed.data());
        out_.write(packed.data(), n);
        *size_out++ = uint8_t(n >> 8);
        *size_out++ = uint8_t(n);
    };
    std::vector<uint8_t> plane = allocate_plane(width);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < height; ++y) {
            // Red is byte 2 of each pixel, blue byte 0.
            const unsigned char* in = pic_->composite->pixel_ptr(1, y + 1) + 2 - c;
            for (int64_t x = 0; x < width; ++x)
                plane[size_t(x)] = in[3 * x];
            write_row(plane.data());
        }
    for (int i = 0; i < pic_->alpha_channels.size(); ++i)
        write_alpha_channel_rows(*pic_->alpha_channels[i], write_row);
    const int64_t end = out_.tell();
    out_.seek_to(sizes_at);
    out_.write(sizes.data(), int64_t(sizes.size()));
    out_.seek_to(end);
}

void PsdSaver::write_alpha_channel_rows(const AlphaChannel& channel, const std::function<void(const uint8_t*)>& write_row) const
{
    const int width = pic_->width, height = pic_->height;
    std::vector<uint8_t> strip = allocate_plane(int64_t(kTileSide) * width);
    const ScTiles& grid = *channel.tiles;
    for (int row = 0; row < pic_->rows; ++row) {
        const int y0 = row * kTileSide, y1 = std::min(height, y0 + kTileSide);
        for (int col = 0; col < pic_->cols; ++col) {
            const ScTile* tile = grid.tile(col, row);
            if (!tile)
                throw "error";
            const c_tile8_read view(tile);
            const int x0 = col * kTileSide, x1 = std::min(width, x0 + kTileSide);
            for (int y = y0; y < y1; ++y) {
                uint8_t* out = strip.data() + int64_t(y - y0) * width + x0;
                if (view.empty())
                    std::memset(out, 0, size_t(x1 - x0));
                else
                    std::memcpy(out, view.pixels() + (y - y0) * kTileSide, size_t(x1 - x0));
            }
        }
        for (int y = y0; y < y1; ++y)
            write_row(strip.data() + int64_t(y - y0) * width);
    }
}

bool save_psd(CPicture* picture, c_write_stream& out)
{
    Pic* pic = dynamic_cast<Pic*>(picture);
    if (!pic)
        return false;
    PsdSaver saver(pic, out);
    return saver.save();
}

}  // namespace paint
