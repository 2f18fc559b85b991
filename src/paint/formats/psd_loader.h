#pragma once
// The document reader: a PSD file (version 1, 8-bit RGB or grayscale) into a new picture with
// its layers, folders, masks, alpha channels, resolution and current layer.
//
// Every size the file gives is checked before it is used: picture sides 1 .. 30000, at most 56
// channels, rectangles not inverted and no side over 60000 pixels, every length inside its
// section and the file, a mask channel only with mask data. Failures leave by throwing a C
// string: "error" for a damaged file, "nop" for a valid feature the program does not hold;
// nothing of the picture being built survives.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paint/base/string_list.h"
#include "paint/formats/psd_channel_rows.h"
#include "paint/formats/psd_form.h"
#include "paint/formats/psd_names.h"

class c_read_stream;

namespace paint {

class Layer;
class Pic;
class TileMgr;

// The most channels a layer record or the composite may list.
constexpr int kPsdMaxChannels = 56;
// The largest side of a layer or mask rectangle.
constexpr int64_t kPsdMaxRectSide = 60000;
// The most tile records the layers of one picture may take together (layer count times tiles
// of the picture): beyond it a load is refused as unsupported rather than exhausting memory.
constexpr int64_t kPsdMaxLayerTiles = int64_t(1) << 24;

// One channel of a layer record and, once read, its rows as the file holds them.
struct PsdChannel {
    int16_t id = 0;
    uint32_t length = 0;
    PsdRect rect;
    PsdChannelRows rows;   // empty after conversion
};

// What a layer record says beyond the fields the layer keeps.
struct PsdLayerRecord {
    std::vector<PsdChannel> channels;
    bool has_mask = false;
    PsdRect mask_rect;
    uint8_t mask_default = 0;
    uint8_t mask_flags = 0;
    PsdRecordName name;
    PsdChannel* find(int id);
};

class PsdLoader {
public:
    PsdLoader(TileMgr* tile_mgr, c_read_stream& in);
    virtual ~PsdLoader();
    PsdLoader(const PsdLoader&) = delete;
    PsdLoader& operator=(const PsdLoader&) = delete;

    // Reads the whole document; the picture is the caller's.
    Pic* load();

    virtual void read_layer_info(int64_t section_end);
    virtual void read_extra_data(Layer* layer, int64_t end);
    virtual void psd_to_layer(Layer* layer, PsdLayerRecord& record);

    // Whether a layer's tile rows are converted in bands on the workers (the result is the same).
    bool convert_on_workers = true;

private:
    void read_header();
    // Before the picture is made: the sections' lengths, and the composite's row counts with
    // the least its rows take when the composite will be read, must fit in the file, so that a
    // damaged header is refused without the memory of the picture it claims.
    void check_sections();
    void read_resources();
    void read_resource(int id, int64_t size);
    void read_layer_record(Layer* layer, PsdLayerRecord& record, int64_t section_end);
    void read_mask_data(PsdLayerRecord& record, int64_t end);
    void read_blending_ranges(int64_t end);
    std::string read_layer_name(int64_t end);
    // The Unicode name block of a record, its length given.
    void read_unicode_name(uint32_t length);
    void read_channel(PsdChannel& channel, int64_t end);
    PsdBytes read_row_counts(int64_t rows, int64_t end);
    // Reads the packed rows the counts give, checking that each unpacks to width bytes.
    PsdChannelRows read_packed_rows(const uint8_t* counts, int64_t width, int64_t height, int64_t end);
    // A buffer of at least size bytes for a channel's rows: a spare one of an earlier channel
    // when one is large enough, so that each layer does not map new memory.
    PsdBytes take_bytes(int64_t size);
    void recycle(PsdChannelRows& rows);
    void read_composite();
    void fill_alpha_channel(PsdChannelRows& rows);
    void convert_mask(Layer* layer, const PsdLayerRecord& record, PsdChannel& mask);

    uint8_t u8();
    uint16_t be16();
    uint32_t be32();
    PsdRect read_rect();
    void need(int64_t bytes, int64_t end);
    void seek_to(int64_t position);

    TileMgr* tile_mgr_;
    c_read_stream& in_;
    int64_t file_size_ = 0;
    int channel_count_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool grayscale_ = false;
    int layer_count_ = 0;
    c_string_list alpha_names_;
    std::unique_ptr<Pic> pic_;
    PsdForm form_;
    int target_layer_ = 0;
    std::vector<PsdBytes> spare_;
    std::optional<std::string> unicode_block_;   // the data of the record's Unicode block
};

// The "error" of a load that has already shown the person its own message of why (a colour mode
// the program does not hold): the same text, known by its address, so that the caller adds no
// second message.
extern const char kPsdErrorTold[];

// Reads one document from the stream's position; the new picture is the caller's.
Pic* load_psd(TileMgr* tile_mgr, c_read_stream& in);

}  // namespace paint
