/*
 * Builds a Pic from a layered document, keeping channels packed until their tiles are made. load()
 * goes through the file in order: header, a look ahead at the section sizes, resources, layer
 * records, channel data and the composite image. All records come before the first channel data,
 * so they are collected and then matched to the layers by index. Row buffers circulate through
 * spare_: take_bytes hands one out and recycle takes it back once the tiles are filled. Failures
 * are thrown as text, "error" for damage and "nop" for content this reader does not take.
 */
#include "paint/formats/psd_loader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "paint/base/c_stream.h"
#include "paint/base/kv_bad_alloc.h"
#include "paint/base/task_mgr.h"
#include "paint/base/utility.h"
#include "paint/blend/blend_kernels.h"
#include "paint/formats/psd_bands.h"
#include "paint/formats/psd_names.h"
#include "paint/formats/psd_planes.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "platform/cp932.h"
#include "platform/win32_msgbox.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

// With corners held to 2^28 either way, a side is at most 2^29 long, and tile arithmetic on the
// corners stays within an int.
constexpr int64_t kMaxCoordinate = int64_t(1) << 28;

// Tiles of a grid that a rectangle overlaps: columns c0 .. c1 - 1, rows r0 .. r1 - 1.
struct TileSpan {
    int c0, r0, c1, r1;
};

// The span is clipped to the grid. With tiles of 64, left 70 and right 130 give columns 1 and 2
// (c0 = 1, c1 = 3). A rectangle wholly past the right or bottom edge may give a start beyond the
// end, so callers must loop with "less than" and must not take the difference for a count that is
// never negative.
TileSpan tiles_under(const PsdRect& rect, int cols, int rows)
{
    // Negative positions are sent to -1 and then to 0, because integer division rounds towards
    // zero.
    auto first = [](int64_t v) { return int(std::max<int64_t>(0, v >= 0 ? v / kTileSide : -1)); };
    auto last = [](int64_t v, int limit) {
        return int(std::min<int64_t>(limit, std::max<int64_t>(0, (v + kTileSide - 1) / kTileSide)));
    };
    if (rect.width() <= 0 || rect.height() <= 0)
        return {0, 0, 0, 0};
    return {first(rect.left), first(rect.top), last(rect.right, cols), last(rect.bottom, rows)};
}

// Runs before a rectangle is used for sizes or tile positions. A side of zero passes, since layers
// without pixels have one; a negative side does not.
void check_rect(const PsdRect& rect)
{
    for (int64_t v : {int64_t(rect.top), int64_t(rect.left), int64_t(rect.bottom), int64_t(rect.right)})
        if (v < -kMaxCoordinate || v > kMaxCoordinate)
            throw "error";
    if (rect.width() < 0 || rect.height() < 0 || rect.width() > kPsdMaxRectSide || rect.height() > kPsdMaxRectSide)
        throw "error";
}


}  // namespace

// Thrown after the user has already seen a message box. The text equals the ordinary "error", but
// the array has an address of its own by which it can be told apart.
const char kPsdErrorTold[] = "error";

// The pointer leads into the channels vector, so it holds only until a channel is added. Null when
// the record has no such channel.
PsdChannel* PsdLayerRecord::find(int id)
{
    PsdChannel* found = nullptr;
    for (PsdChannel& channel : channels)
        if (channel.id == id)
            found = &channel;   // a later channel of the same id replaces an earlier one
    return found;
}

PsdLoader::PsdLoader(TileMgr* tile_mgr, c_read_stream& in) : tile_mgr_(tile_mgr), in_(in) {}

PsdLoader::~PsdLoader() = default;

uint8_t PsdLoader::u8()
{
    uint8_t b;
    in_.read(&b, 1);
    return b;
}

uint16_t PsdLoader::be16()
{
    uint8_t b[2];
    in_.read(b, 2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint32_t PsdLoader::be32()
{
    uint8_t b[4];
    in_.read(b, 4);
    // The bytes are widened before the shift: shifting an int by 24 would run into its sign bit.
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

PsdRect PsdLoader::read_rect()
{
    // Four separate statements fix the order of the reads, which is top, left, bottom, right in
    // the file.
    PsdRect rect;
    rect.top = static_cast<int32_t>(be32());
    rect.left = static_cast<int32_t>(be32());
    rect.bottom = static_cast<int32_t>(be32());
    rect.right = static_cast<int32_t>(be32());
    return rect;
}

// Checks that so many bytes are left before end, ahead of an allocation or a read. It also fails
// when the stream already stands past end, even for zero bytes.
void PsdLoader::need(int64_t bytes, int64_t end)
{
    if (bytes < 0 || bytes > end - in_.tell())
        throw "error";
}

void PsdLoader::seek_to(int64_t position)
{
    if (position < 0 || position > file_size_)
        throw "error";
    // The distance is relative and may be negative: check_sections uses this to go back to its
    // start.
    in_.skip(position - in_.tell());
}

Pic* PsdLoader::load()
{
    const uint32_t start = timeGetTime();
    file_size_ = in_.size();
    read_header();
    // Done before the Pic is made, so that a short file with a large stated size is refused before
    // a picture of that size is set up.
    check_sections();
    // Resources and layers are written straight into the picture. If a later step throws, pic_
    // still owns it and frees it with the loader.
    pic_ = std::make_unique<Pic>(tile_mgr_, width_, height_);
    read_resources();
    const uint32_t layer_section = be32();
    const int64_t layer_end = in_.tell() + layer_section;
    if (layer_end > file_size_)
        throw "error";
    if (layer_section > 0)
        read_layer_info(layer_end);
    // Whatever the layer reader left unread in its section is passed over here, so the composite
    // is found by the section's length alone.
    seek_to(layer_end);
    read_composite();
    pic_->rebuild_tree();
    // The layer number from resource 1024 is used if it exists in this picture, otherwise the
    // first layer becomes the current one.
    if (target_layer_ >= 0 && target_layer_ < pic_->layer_count())
        pic_->replace_current_layer(pic_->layer_at(target_layer_), false);
    else if (pic_->layer_count() > 0)
        pic_->replace_current_layer(pic_->layer_at(0), false);
    // The unsigned difference stays right when the millisecond clock wraps round to zero.
    debug_print_line("time:" + std::to_string(timeGetTime() - start));
    // Ownership passes to the caller.
    return pic_.release();
}

void PsdLoader::read_header()
{
    char signature[4];
    in_.read(signature, 4);
    if (std::memcmp(signature, "8BPS", 4) != 0 || be16() != 1)
        throw "error";
    // Six reserved bytes.
    in_.skip(6);
    channel_count_ = be16();
    // Height precedes width in the file.
    const uint32_t height = be32(), width = be32();
    const int depth = be16(), mode = be16();
    // 16 and 32 bits per channel are sound files this reader does not take.
    if (depth == 16 || depth == 32)
        throw "nop";
    if (depth != 8 || channel_count_ < 1 || channel_count_ > kPsdMaxChannels)
        throw "error";
    // Mode 3 is RGB and mode 1 grayscale; with the latter one channel later serves as red, green
    // and blue.
    if (mode != 3 && mode != 1) {
        MessageBoxA(nullptr, kvplatform::utf8_to_cp932("対応していないモード").c_str(),
                    kvplatform::utf8_to_cp932("ファイルオープンエラー").c_str(), MB_OK);
        throw kPsdErrorTold;
    }
    if (width < 1 || height < 1 || width > uint32_t(kMaxPictureSide) || height > uint32_t(kMaxPictureSide))
        throw "error";
    grayscale_ = mode == 1;
    width_ = int(width);
    height_ = int(height);
    if (be32() != 0)   // colour mode data
        throw "error";
}

// Walks over the sections by their lengths and checks that the composite can fit in what is left,
// then returns to where it began so that load() reads the same bytes again in earnest.
void PsdLoader::check_sections()
{
    const int64_t start = in_.tell();
    need(4, file_size_);
    const uint32_t resources = be32();
    seek_to(in_.tell() + resources);
    need(4, file_size_);
    const uint32_t layer_section = be32();
    const int64_t layer_end = in_.tell() + layer_section;
    if (layer_end > file_size_)
        throw "error";
    int layers = 0;
    // The first number is the length of the layer info; when it is zero no layer count follows.
    // The count may be negative in the file, and only its size matters here.
    if (layer_section >= 6 && be32() != 0)
        layers = std::abs(int(static_cast<int16_t>(be16())));
    const int colours = grayscale_ ? 1 : 3;
    seek_to(layer_end);
    // The same cases in which read_composite will read the image: there are no layers, or there
    // are channels beyond the colours.
    if ((layers == 0 || channel_count_ > colours) && file_size_ - layer_end >= 2 && be16() == 1) {
        // A count per row of every channel, and the fewest bytes a row of the picture's width
        // packs into. Another compression is refused as unsupported when the composite is read.
        const int64_t rows = int64_t(channel_count_) * height_;
        // For 3 channels of a 300 x 200 picture there are 600 rows: 1200 bytes of counts and at
        // least 6 bytes a row (300 pixels need 3 runs of 2 bytes), so 4800 bytes must remain.
        if (rows * 2 + rows * ((int64_t(width_) + 127) / 128 * 2) > file_size_ - in_.tell())
            throw "error";
    }
    seek_to(start);
}

void PsdLoader::read_resources()
{
    const uint32_t length = be32();
    const int64_t end = in_.tell() + length;
    if (end > file_size_)
        throw "error";
    while (in_.tell() < end) {
        char signature[4];
        // Signature, id and the length byte of the name.
        need(4 + 2 + 1, end);
        in_.read(signature, 4);
        if (std::memcmp(signature, "8BIM", 4) != 0) {
            debug_print_line("resource signature at " + std::to_string(in_.tell()));
            throw "error";
        }
        const int id = be16();
        const int name_length = u8();
        // The name and its length byte together fill an even number of bytes: a length of 3 takes
        // 3 more bytes, a length of 4 takes 5, and an empty name takes one. The 4 is the data size
        // that follows.
        need((name_length | 1) + 4, end);
        in_.skip(name_length % 2 == 0 ? name_length + 1 : name_length);
        const int64_t size = be32();
        // Data of an odd size is followed by one padding byte, which size does not count.
        const int64_t data_end = in_.tell() + size + (size & 1);
        if (data_end > end)
            throw "error";
        read_resource(id, size);
        // read_resource may read all, part or none of the data; this puts the stream at the next
        // resource in each case.
        seek_to(data_end);
    }
    seek_to(end);
}

void PsdLoader::read_resource(int id, int64_t size)
{
    if (id == 1005) {
        // The six fields below take 4 + 2 + 2 + 4 + 2 + 2 = 16 bytes, so no other size can be read
        // this way.
        if (size != 16)
            throw "error";
        pic_->resolution[0] = static_cast<int32_t>(be32());
        pic_->resolution[1] = be16();
        pic_->resolution[2] = be16();
        pic_->resolution[3] = static_cast<int32_t>(be32());
        pic_->resolution[4] = be16();
        pic_->resolution[5] = be16();
    } else if (id == 1006) {
        // A run of names, each behind a length byte. They are kept in order and given to the alpha
        // channels by position at the end of read_composite.
        const int64_t end = in_.tell() + size;
        while (in_.tell() < end) {
            const int n = u8();
            need(n, end);
            std::string name(size_t(n), '\0');
            in_.read(&name[0], n);
            alpha_names_.add(name);
        }
    } else if (id == 1024 && size == 2) {
        // Only noted here, since the layers do not exist yet; load() looks the layer up at the
        // end.
        target_layer_ = be16();
    }
}

void PsdLoader::read_layer_info(int64_t section_end)
{
    need(4, section_end);
    const uint32_t info_length = be32();
    if (info_length == 0)
        return;   // an empty layer info: no count follows
    need(2, section_end);
    // The sign is dropped, so a count of -3 means three layers.
    layer_count_ = std::abs(int(static_cast<int16_t>(be16())));
    // Every record takes at least 34 bytes; the tile records of all layers are bounded.
    need(int64_t(layer_count_) * 34, section_end);
    // Each layer is reckoned with the picture's full tile grid, whatever its own rectangle, so
    // many tiny layers in a large picture count as much as large ones. The product is formed in 64
    // bits.
    if (int64_t(layer_count_) * pic_->cols * pic_->rows > kPsdMaxLayerTiles)
        throw "nop";
    std::vector<PsdLayerRecord> records(static_cast<size_t>(layer_count_));
    // The new layer goes in at index i, so layer_at(i) and records[i] belong together in all the
    // loops below.
    for (int i = 0; i < layer_count_; ++i)
        read_layer_record(pic_->layers.insert_new_layer(i), records[size_t(i)], section_end);
    // One program wrote the names of a file: they are read together.
    std::vector<PsdRecordName> names;
    for (const PsdLayerRecord& record : records)
        names.push_back(record.name);
    const std::vector<PsdFileName> read = psd_file_names(names);
    // Names are set before the progress loop, which shows them.
    for (int i = 0; i < layer_count_; ++i)
        apply_psd_file_name(*pic_->layer_at(i), read[size_t(i)]);
    form_.set_minimum(0);
    form_.set_maximum(layer_count_);
    form_.set_value(0);
    for (int i = 0; i < layer_count_; ++i) {
        Layer* layer = pic_->layer_at(i);
        form_.set_text(layer->name);
        // Channel data follows in the order of the records, with nothing between. All channels of
        // a layer are read before its tiles are made, and psd_to_layer then gives their buffers
        // back for the next layer.
        for (PsdChannel& channel : records[size_t(i)].channels)
            read_channel(channel, section_end);
        psd_to_layer(layer, records[size_t(i)]);
        form_.set_value(form_.value() + 1);
    }
}

void PsdLoader::read_layer_record(Layer* layer, PsdLayerRecord& record, int64_t section_end)
{
    const PsdRect rect = read_rect();
    check_rect(rect);
    layer->psd.top = rect.top;
    layer->psd.left = rect.left;
    layer->psd.bottom = rect.bottom;
    layer->psd.right = rect.right;
    const int count = static_cast<int16_t>(be16());
    if (count > kPsdMaxChannels)
        throw "error";
    // Each channel takes 6 bytes (id and length); the 16 after them are the signature, the blend
    // key, four single bytes and the length of the extra data. Four channels thus need 40 bytes. A
    // negative count is taken as no channels.
    need(int64_t(std::max(count, 0)) * 6 + 16, section_end);
    for (int i = 0; i < count; ++i) {
        PsdChannel channel;
        channel.id = static_cast<int16_t>(be16());
        channel.length = be32();
        // The layer's rectangle for now; read_mask_data replaces it for the mask channel.
        channel.rect = rect;
        record.channels.push_back(std::move(channel));
    }
    char signature[4], key[5] = {0, 0, 0, 0, 0};
    in_.read(signature, 4);
    if (std::memcmp(signature, "8BIM", 4) != 0)
        throw "error";
    in_.read(key, 4);
    // A three-letter key ended by a zero byte is brought to the form padded with a space. The
    // fifth byte of key keeps it a terminated string.
    if (key[3] == 0)
        key[3] = ' ';
    std::memcpy(layer->psd_key, key, 5);
    set_blend_mode_from_key(layer, key);
    // Set from the blend key here; a section block in the extra data may still turn it on, but not
    // off.
    layer->pass_through = layer->blend_key == blend_keys::pass ? 1 : 0;
    layer->opacity = layer->psd.opacity = u8();
    layer->update_opacity_table();
    layer->clipping = u8() != 0 ? 1 : 0;
    layer->psd.flags = u8();
    // Bit 1 of the flags means hidden, bit 0 protected transparency.
    layer->visible = (layer->psd.flags & 2) ? 0 : 1;
    layer->protect_alpha = layer->psd.flags & 1;
    u8();
    const uint32_t extra = be32();
    const int64_t end = in_.tell() + extra;
    if (end > section_end)
        throw "error";
    read_mask_data(record, end);
    read_blending_ranges(end);
    record.name.field = read_layer_name(end);
    // Without mask data the mask channel would keep the layer's rectangle, and its rows would be
    // read with the wrong size.
    if (record.find(-2) && !record.has_mask)
        throw "error";
    // The block is a member shared by all records, so it is cleared first; otherwise a layer
    // without one would take the name of the layer before it.
    unicode_block_.reset();
    read_extra_data(layer, end);
    if (const std::optional<std::u16string> text = unicode_block_ ? unicode_block_text(*unicode_block_) : std::nullopt)
        record.name = {record.name.field, true, *text, *unicode_block_};
    // Ends the record at its stated length, whatever the extra blocks left over.
    seek_to(end);
}

void PsdLoader::read_mask_data(PsdLayerRecord& record, int64_t end)
{
    need(4, end);
    const uint32_t size = be32();
    // A size with its top bit set is treated like zero: no mask.
    if (size == 0 || (size & 0x80000000u))
        return;
    if (size != 20)
        throw "nop";
    need(size, end);
    record.mask_rect = read_rect();
    check_rect(record.mask_rect);
    record.mask_default = u8();
    record.mask_flags = u8();
    // Two bytes that fill the 20 up: 16 for the rectangle, 2 for default and flags, 2 of padding.
    in_.skip(2);
    record.has_mask = true;
    // The channels were listed before the mask's rectangle was known, so it is put in now;
    // read_channel takes row width and count from it.
    for (PsdChannel& channel : record.channels)
        if (channel.id == -2)
            channel.rect = record.mask_rect;
}

void PsdLoader::read_blending_ranges(int64_t end)
{
    need(4, end);
    const int32_t length = static_cast<int32_t>(be32());
    if (length <= 0)
        return;
    const int64_t ranges_end = in_.tell() + length;
    if (ranges_end > end)
        throw "error";
    // No part of the program uses the ranges, and the writer does not write them back.
    seek_to(ranges_end);
}

std::string PsdLoader::read_layer_name(int64_t end)
{
    need(4, end);
    uint8_t group[4];
    in_.read(group, 4);
    const int length = group[0];
    // The length byte and the text together are padded to a multiple of 4, and the first 4 bytes
    // are already read. A length of 3 needs nothing more, a length of 4 needs 4.
    need((length + 1 + 3) / 4 * 4 - 4, end);
    std::string name;
    int taken = 0;
    // The first group begins with the length byte, so its text starts at index 1; later groups
    // start at 0.
    int first = 1;
    for (;;) {
        bool ended = false;   // a zero byte ends the group's text
        // Bytes after a zero are still counted in taken though not kept, so the stream ends up
        // behind the whole field.
        for (int i = first; i < 4 && taken < length; ++i, ++taken) {
            ended = ended || group[i] == 0;
            if (!ended)
                name.push_back(char(group[i]));
        }
        if (taken >= length)
            return name;
        in_.read(group, 4);
        first = 0;
    }
}

// Kept as it came, to be written back so; a count that does not fit its block leaves the record
// with its name field alone.
void PsdLoader::read_unicode_name(uint32_t length)
{
    std::string data(length, '\0');
    in_.read(&data[0], length);
    unicode_block_ = std::move(data);
}

void PsdLoader::read_extra_data(Layer* layer, int64_t end)
{
    // A block header takes 12 bytes: signature, key and length. Fewer bytes than that at the end
    // are left for the caller to skip.
    while (end - in_.tell() >= 12) {
        char signature[4], key[4];
        in_.read(signature, 4);
        in_.read(key, 4);
        const uint32_t length = be32();
        const int64_t block_end = in_.tell() + length;
        if (block_end > end)
            throw "error";
        if (std::memcmp(key, "lsct", 4) == 0 && length >= 4) {
            const uint32_t type = be32();
            if (type > SECTION_FOLDER_END)
                throw "error";
            layer->section_type = int32_t(type);
            // The longer form adds a signature and a blend key after the type; "pass" there marks
            // a folder that passes through.
            if (length >= 12) {
                char pass[8];
                in_.read(pass, 8);
                if (std::memcmp(pass + 4, "pass", 4) == 0)
                    layer->pass_through = 1;
            }
        } else if (std::memcmp(key, "luni", 4) == 0 && length >= 4) {
            read_unicode_name(length);
        } else if (length > 1200) {
            // Other blocks longer than 1200 bytes are kept whole with their key; shorter ones are
            // skipped. The unique_ptr frees the block if reading its data throws, and the layer's
            // list then takes the raw pointer.
            auto kept = std::make_unique<LayerExtraData>();
            std::memcpy(&kept->key, key, 4);
            kept->data.resize(length);
            in_.read(&kept->data[0], length);
            layer->extra_data.push_back(kept.release());
        }
        seek_to(block_end);
    }
}

// Leaves the stream just behind this channel, since the next one starts there. Rows are not
// unpacked here.
void PsdLoader::read_channel(PsdChannel& channel, int64_t end)
{
    need(2, end);
    const int compression = be16();
    if (compression != 0 && compression != 1)
        throw "nop";
    const int64_t width = channel.rect.width(), height = channel.rect.height();
    // A channel without pixels consists of its compression number only; its rows stay empty, and
    // PsdStrips gives null for them.
    if (width == 0 || height == 0)
        return;
    if (compression == 0) {
        need(width * height, end);
        PsdBytes raw = take_bytes(width * height);
        in_.read(raw.data(), width * height);
        channel.rows = PsdChannelRows(std::move(raw), width);
        return;
    }
    const PsdBytes counts = read_row_counts(height, end);
    channel.rows = read_packed_rows(counts.data(), width, height, end);
}

// The buffer may be larger than asked, so callers must go by their own size and not by size() of
// the result. With spares of 100, 400 and 900 bytes, a request for 300 takes the one of 400; a
// request for 1000 drops the last spare and allocates.
PsdBytes PsdLoader::take_bytes(int64_t size)
{
    // The smallest spare buffer that holds the size; when none does, one spare goes first, so
    // that the buffers held never outnumber the most channels held at once.
    auto best = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (it->size() >= size && (best == spare_.end() || it->size() < best->size()))
            best = it;
    if (best == spare_.end()) {
        // Dropped before the new allocation, so both are not held at the same moment.
        if (!spare_.empty())
            spare_.pop_back();
        return PsdBytes(size);
    }
    PsdBytes bytes = std::move(*best);
    spare_.erase(best);
    return bytes;
}

void PsdLoader::recycle(PsdChannelRows& rows)
{
    // Rows that are empty or were moved away have no buffer to give, so calling this on them, even
    // twice, does nothing.
    PsdBytes bytes = rows.release();
    if (!bytes.empty())
        spare_.push_back(std::move(bytes));
}

PsdBytes PsdLoader::read_row_counts(int64_t rows, int64_t end)
{
    need(2 * rows, end);
    PsdBytes counts(2 * rows);
    in_.read(counts.data(), 2 * rows);
    return counts;
}

// Checks all counts, then reads all rows at once, then checks that each unpacks to exactly width
// bytes. PsdChannelRows relies on this, as it unpacks without checks.
PsdChannelRows PsdLoader::read_packed_rows(const uint8_t* counts, int64_t width, int64_t height, int64_t end)
{
    // Signed, as PsdChannelRows reads it: a count above 32767 comes out negative and fails the
    // test against least.
    auto count_of = [counts](int64_t y) { return int(static_cast<int16_t>(counts[2 * y] << 8 | counts[2 * y + 1])); };
    // Every row needs two bytes per 128 pixels at least, so what is allocated below stays within
    // a fixed multiple of the bytes the file holds.
    const int64_t least = (width + 127) / 128 * 2;
    int64_t total = 0;
    for (int64_t y = 0; y < height; ++y) {
        if (count_of(y) < least)
            throw "error";
        total += count_of(y);
    }
    need(total, end);
    PsdBytes packed = take_bytes(total);
    in_.read(packed.data(), total);
    int64_t offset = 0;
    for (int64_t y = 0; y < height; ++y) {
        if (!psd_packed_row_fits(packed.data() + offset, count_of(y), width))
            throw "error";
        offset += count_of(y);
    }
    // A copy of its own, because the rows outlive the caller's counts, and in the composite one
    // table of counts serves all channels.
    PsdBytes sizes(2 * height);
    std::memcpy(sizes.data(), counts, static_cast<size_t>(2 * height));
    return PsdChannelRows(std::move(sizes), std::move(packed), width);
}

namespace {

// The rows of one loaded strip of each channel of a layer.
enum { kBlue, kGreen, kRed, kAlpha };

// True when any transparency byte of the block is not zero (always without the channel).
bool any_alpha(const PsdStrips& strips, int64_t y0, int64_t y1, int64_t x, int width)
{
    // Without an alpha channel no tile of the rectangle counts as empty.
    if (!strips.row(kAlpha, y0, x))
        return true;
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* row = strips.row(kAlpha, y, x);
        for (int i = 0; i < width; ++i)
            if (row[i])
                return true;
    }
    return false;
}

// Rows y0 .. y1 - 1 of the rectangle that tile row `row` covers.
void strip_rows(const PsdRect& rect, int row, int64_t& y0, int64_t& y1)
{
    // With tiles of 64 and a rectangle from -10 to 100, tile row 0 covers rectangle rows 10 to 73
    // and tile row 1 rows 74 to 109.
    y0 = std::max<int64_t>(int64_t(row) * kTileSide, rect.top) - rect.top;
    y1 = std::min<int64_t>(int64_t(row + 1) * kTileSide, rect.bottom) - rect.top;
}

// Turns a missing channel into null, which PsdStrips accepts.
const PsdChannelRows* rows_of(const PsdChannel* channel)
{
    return channel ? &channel->rows : nullptr;
}

// Gives the tiles of a row buffers of their kind from the pool, taken together.
void take_buffers(TileMgr& pool, std::mutex& pool_lock, const std::vector<Tile*>& tiles)
{
    // Slot 0 counts full tiles, 1 bit tiles, 2 alpha tiles, so the enum's own values need not be
    // consecutive.
    int counts[3] = {0, 0, 0};
    for (const Tile* tile : tiles)
        ++counts[tile->kind == TILE_BITS ? 1 : tile->kind == TILE_ALPHA ? 2 : 0];
    // One lock for the whole tile row: the bands share the pool, and this way each waits once per
    // row rather than once per tile.
    const std::lock_guard<std::mutex> hold(pool_lock);
    for (int kind : {int(TILE_FULL), int(TILE_BITS), int(TILE_ALPHA)})
        pool.reserve(kind, counts[kind == TILE_BITS ? 1 : kind == TILE_ALPHA ? 2 : 0]);
    for (Tile* tile : tiles)
        pool.alloc_tile_buffer(tile);
}

// Tile rows r0 .. r1 - 1 of a layer from its blue, green, red and alpha rows. Tile buffers are
// taken from the pool under pool_lock, so that bands of one layer may run side by side.
void convert_tile_rows(Tiles& grid, TileMgr& pool, std::mutex& pool_lock,
                       const std::vector<const PsdChannelRows*>& channels, const PsdRect& rect, const TileSpan& span,
                       int r0, int r1)
{
    // Scratch for tiles whose kind stores less than full colour: they are built here in BGRA and
    // then packed. Each band has its own on its stack.
    alignas(16) uint8_t packed_pixels[Tile::kFullBytes];
    PsdStrips strips(channels, rect.width());
    std::vector<Tile*> tiles;
    std::vector<int> cols;
    for (int row = r0; row < r1; ++row) {
        int64_t top, bottom;
        strip_rows(rect, row, top, bottom);
        strips.load(top, bottom - top);
        // The part of a tile column inside the rectangle, in picture coordinates.
        auto columns = [&](int col, int& x0, int& x1) {
            x0 = std::max(col * kTileSide, rect.left);
            x1 = int(std::min<int64_t>((col + 1) * kTileSide, rect.right));
        };
        tiles.clear();
        cols.clear();
        for (int col = span.c0; col < span.c1; ++col) {
            int x0, x1;
            columns(col, x0, x1);
            // The strip is addressed from the rectangle's corner, hence the subtraction of left.
            if (!any_alpha(strips, top, bottom, x0 - int64_t(rect.left), x1 - x0))
                continue;   // an empty tile keeps no buffer
            tiles.push_back(grid.tile(col, row));
            cols.push_back(col);
        }
        take_buffers(pool, pool_lock, tiles);
        for (size_t i = 0; i < tiles.size(); ++i) {
            Tile* tile = tiles[i];
            const int col = cols[i];
            int x0, x1;
            columns(col, x0, x1);
            const int y0 = int(top + rect.top), y1 = int(bottom + rect.top);
            const int64_t x = x0 - int64_t(rect.left);
            const bool full = tile->kind == TILE_FULL;
            uint8_t* pixels = full ? tile->data : packed_pixels;
            // Clearing can be left out only for a full tile that the rectangle covers entirely,
            // since each of its pixels is then written below. Elsewhere old bytes would remain
            // around the rectangle's edge.
            if (x1 - x0 < kTileSide || y1 - y0 < kTileSide || !full)
                std::memset(pixels, 0, Tile::kFullBytes);
            for (int y = y0; y < y1; ++y) {
                const int64_t in = y - int64_t(rect.top);
                // Four bytes per pixel, addressed from the tile's own corner.
                join_bgra_row(pixels + ((y - row * kTileSide) * kTileSide + (x0 - col * kTileSide)) * 4,
                              strips.row(kBlue, in, x), strips.row(kGreen, in, x), strips.row(kRed, in, x),
                              strips.row(kAlpha, in, x), x1 - x0);
            }
            if (tile->kind == TILE_BITS)
                tile->pack_bits_from_rgba(pixels);
            else if (!full)
                tile->pack_alpha_from_rgba(pixels);
            tile->revision += 1;
        }
    }
}

}  // namespace

void PsdLoader::psd_to_layer(Layer* layer, PsdLayerRecord& record)
{
    const PsdChannel* red = record.find(0);
    // In grayscale one channel stands for all three colours, and PsdStrips unpacks it only once.
    const PsdChannel* green = grayscale_ ? red : record.find(1);
    const PsdChannel* blue = grayscale_ ? red : record.find(2);
    const PsdChannel* alpha = record.find(-1);
    const PsdRect rect{layer->psd.top, layer->psd.left, layer->psd.bottom, layer->psd.right};
    const TileSpan span = tiles_under(rect, pic_->cols, pic_->rows);
    // The order must match the enum kBlue, kGreen, kRed, kAlpha, whose values index this list.
    const std::vector<const PsdChannelRows*> channels{rows_of(blue), rows_of(green), rows_of(red), rows_of(alpha)};
    // Bands of tile rows side by side, each unpacking its own strips.
    const int tile_rows = span.r1 - span.r0;
    c_task_mgr* workers = convert_on_workers && tile_rows > 1 ? get_task_mgr("psd_read") : nullptr;
    // One band more than there are workers, because the calling thread takes part too, but no more
    // bands than tile rows.
    const int bands = workers ? std::min(workers->worker_count() + 1, tile_rows) : 1;
    std::mutex pool_lock;
    run_bands(workers, bands, [&](int band) {
        // Each band ends where the next begins, so no tile row is missed or done twice. Ten rows
        // in 4 bands give 0-1, 2-4, 5-6 and 7-9.
        const int r0 = span.r0 + int(int64_t(tile_rows) * band / bands);
        const int r1 = span.r0 + int(int64_t(tile_rows) * (band + 1) / bands);
        convert_tile_rows(*layer->image->base, *tile_mgr_, pool_lock, channels, rect, span, r0, r1);
    });
    // Colour and alpha buffers go back before the mask is converted; mask rows are still needed.
    for (PsdChannel& channel : record.channels)
        if (channel.id != -2)
            recycle(channel.rows);
    if (PsdChannel* mask = record.find(-2))
        convert_mask(layer, record, *mask);
    // Only mask channels still hold a buffer here, including any duplicate that find() passed
    // over.
    for (PsdChannel& channel : record.channels)
        recycle(channel.rows);
    pic_->invalidate_layer(layer);
}

void PsdLoader::convert_mask(Layer* layer, const PsdLayerRecord& record, PsdChannel& mask)
{
    // Made even when the mask has no rows: it then consists of the default value and its flags.
    layer->mask = new LayerMask(layer);
    layer->mask->default_value = record.mask_default;
    layer->mask->flags[0] = (record.mask_flags & 2) ? 1 : 0;
    layer->mask->flags[1] = (record.mask_flags & 4) ? 1 : 0;
    if (mask.rows.empty())
        return;
    const PsdRect& rect = mask.rect;
    const TileSpan span = tiles_under(rect, pic_->cols, pic_->rows);
    ScTiles& grid = *layer->mask->tiles;
    PsdStrips strips({&mask.rows}, rect.width());
    uint8_t pixels[ScTile::kFullBytes];
    for (int row = span.r0; row < span.r1; ++row) {
        int64_t top, bottom;
        strip_rows(rect, row, top, bottom);
        strips.load(top, bottom - top);
        for (int col = span.c0; col < span.c1; ++col) {
            // Pixels of the tile outside the mask's rectangle must read as the default, so it
            // fills the tile before the rows are copied in.
            std::memset(pixels, record.mask_default, sizeof pixels);
            const int x0 = std::max(col * kTileSide, rect.left), x1 = int(std::min<int64_t>((col + 1) * kTileSide, rect.right));
            const int y0 = int(top + rect.top), y1 = int(bottom + rect.top);
            bool uniform = true;
            for (int y = y0; y < y1; ++y) {
                uint8_t* out = pixels + (y - row * kTileSide) * kTileSide + (x0 - col * kTileSide);
                const uint8_t* in = strips.row(0, y - int64_t(rect.top), x0 - int64_t(rect.left));
                std::memcpy(out, in, size_t(x1 - x0));
                for (int i = 0; i < x1 - x0; ++i)
                    uniform = uniform && in[i] == record.mask_default;
            }
            if (uniform)
                continue;   // a mask tile without a buffer reads as the default
            ScTile* tile = grid.tile(col, row);
            pic_->sc_tile_mgr->alloc_tile_data(tile);
            std::memcpy(tile->data, pixels, sizeof pixels);
            tile->revision += 1;
        }
    }
}

// With no layers the composite becomes the picture's single layer. With layers it is read only for
// its channels beyond the colours, which become alpha channels; the colour channels are then read
// just to get past them.
void PsdLoader::read_composite()
{
    const int colours = grayscale_ ? 1 : 3;
    if (layer_count_ > 0 && channel_count_ <= colours)
        return;
    const int64_t end = file_size_;
    Layer* layer = nullptr;
    PsdLayerRecord record;
    if (layer_count_ == 0) {
        layer = pic_->layers.insert_new_layer(0);
        layer->psd.bottom = height_;
        layer->psd.right = width_;
    }
    need(2, end);
    if (be16() != 1)
        throw "nop";
    // The counts of all channels come first, then all the rows, so channel i finds its counts 2 *
    // i * height_ bytes in.
    const PsdBytes counts = read_row_counts(int64_t(channel_count_) * height_, end);
    for (int i = 0; i < channel_count_; ++i) {
        PsdChannel channel;
        // The position serves as the id: 0, 1 and 2 are the red, green and blue that psd_to_layer
        // looks for.
        channel.id = int16_t(i);
        channel.rect = PsdRect{0, 0, height_, width_};
        channel.rows = read_packed_rows(counts.data() + 2 * int64_t(i) * height_, width_, height_, end);
        if (i >= colours)
            fill_alpha_channel(channel.rows);
        else if (layer)
            record.channels.push_back(std::move(channel));
        // After the move above the rows are empty and this does nothing; otherwise the buffer
        // becomes a spare for the next channel.
        recycle(channel.rows);
    }
    if (layer)
        psd_to_layer(layer, record);
    // Names and channels pair up by position; surplus names are ignored and surplus channels keep
    // the name they had.
    for (int i = 0; i < pic_->alpha_channels.size() && i < alpha_names_.items.size(); ++i)
        pic_->alpha_channels[i]->name = alpha_names_.items[i]->text;
}

void PsdLoader::fill_alpha_channel(PsdChannelRows& rows)
{
    auto channel = std::make_unique<AlphaChannel>(pic_.get());
    ScTiles& grid = *channel->tiles;
    // The channel covers the whole picture, so strip rows and columns are picture coordinates and
    // need no offset.
    PsdStrips strips({&rows}, width_);
    for (int row = 0; row < pic_->rows; ++row) {
        const int y0 = row * kTileSide, y1 = std::min(height_, y0 + kTileSide);
        strips.load(y0, y1 - y0);
        for (int col = 0; col < pic_->cols; ++col) {
            // Zeroed for each tile, so the part beyond the picture's right or bottom edge stays
            // zero.
            uint8_t pixels[ScTile::kFullBytes] = {};
            bool any = false;
            const int x0 = col * kTileSide, x1 = std::min(width_, x0 + kTileSide);
            for (int y = y0; y < y1; ++y) {
                const uint8_t* in = strips.row(0, y, x0);
                std::memcpy(pixels + (y - y0) * kTileSide, in, size_t(x1 - x0));
                for (int i = 0; i < x1 - x0; ++i)
                    any = any || in[i] != 0;
            }
            if (!any)
                continue;   // a tile without data reads as zeros
            ScTile* tile = grid.tile(col, row);
            pic_->sc_tile_mgr->alloc_tile_data(tile);
            std::memcpy(tile->data, pixels, sizeof pixels);
            tile->revision += 1;
        }
    }
    // Handed over only when complete; until then the unique_ptr frees it if a step throws.
    pic_->alpha_channels.push_back(channel.release());
}

// The caller owns the returned picture. On a failure the exception passes through and the local
// loader frees what was built.
Pic* load_psd(TileMgr* tile_mgr, c_read_stream& in)
{
    PsdLoader loader(tile_mgr, in);
    return loader.load();
}

}  // namespace paint
