#pragma once
// The document writer: a picture as a PSD file (version 1, 8-bit RGB) with every layer, folder,
// mask and alpha channel, the resolution, the current layer and the composite. Layer channels
// cover whole 64 x 64 tiles of the content; every channel is packed with PackBits.
//
// Saving and opening a document. save_picture_file finishes pending edits and picks the format by
// extension. A PSD goes through c_write_stream_temp: save_psd first brings every composite tile up
// to date, then writes the layer records (rectangles in whole tiles, empty for folder headers and
// dividers, names with their depth and colour tags), each channel packed once from a strip filled
// tile by tile, its row sizes and rows kept until both are written (a layer's tile rows packed in
// bands side by side on the workers, into blocks that pass from layer to layer, and written in file
// order, one layer held at a time), and the composite, written row by row as it is packed with its
// row sizes filled in afterwards, so that saving adds little to the picture's memory; the commit
// closes the stream and, only when every write, the flush and the close succeeded, replaces the
// target (the old file becoming the backup). load_psd checks every size against its section and the
// file before it allocates (the sections' lengths and the composite's row counts before it makes
// the picture), decodes one layer's channels at a time into tiles (empty tiles and uniform mask
// tiles keep no buffer; a layer's tile rows in bands side by side on the workers, each unpacking
// its own strips and joining them into BGRA with join_bgra_row, whose AVX2 copy and plain twin are
// in psd_planes; each tile row's buffers reserved from the pool together, their pages mapped in one
// call; the packed channel buffers passed from layer to layer), and leaves by "error" (damaged) or
// "nop" (unsupported) with nothing of the new picture kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paint/formats/psd_form.h"

class c_write_stream;

namespace paint {

class AlphaChannel;
class CPicture;
class c_task_mgr;
class Layer;
class Pic;
class PsdPackedRows;
class PsdBlockPool;

class PsdSaver {
public:
    // A channel of a layer record: its rectangle in whole tiles (bottom and right one past the
    // last), its id and where its data length goes.
    struct c_saver_channel {
        Layer* layer = nullptr;
        int32_t top = 0, left = 0, bottom = 0, right = 0;
        int32_t id = 0;
        int64_t length_position = 0;
    };

    PsdSaver(Pic* pic, c_write_stream& out);
    virtual ~PsdSaver();
    PsdSaver(const PsdSaver&) = delete;
    PsdSaver& operator=(const PsdSaver&) = delete;

    // Writes the whole document; false when the stream could not take every byte.
    bool save();

    // A layer's tile rows are packed in bands on the workers; false packs them one after another
    // on the calling thread, the plain order whose bytes the workers must give.
    bool pack_on_workers = true;
    virtual void write_layer_info();

private:
    void write_header();
    void write_resources();
    void write_layer_record(Layer* layer, const std::optional<std::string>& unicode_block);
    struct PackedLayer;
    // Writes a layer name's Unicode block.
    void write_unicode_name(const std::string& data);
    // Writes the channel's data: the rows of the parts one after another.
    void write_channel_data(const c_saver_channel& channel, const std::vector<const PsdPackedRows*>& parts);
    // Packs a layer's channels in one band of tile rows per strip, on the workers when there are
    // any; each strip has room for a tile row of any of the layer's channels.
    void pack_layer(c_task_mgr* workers, std::vector<std::vector<uint8_t>>& strips, PackedLayer& layer) const;
    // The transparency, red, green and blue rows of the channel's layer, by channel id + 1, of
    // tile rows row_begin .. row_end - 1. strip: room for one tile row of the four planes (of the
    // mask's one plane).
    void pack_layer_channels(const c_saver_channel& channel, std::array<PsdPackedRows, 4>& rows, uint8_t* strip,
                             int row_begin, int row_end) const;
    void pack_mask_channel(const c_saver_channel& channel, PsdPackedRows& rows, uint8_t* strip, int row_begin,
                           int row_end) const;
    void write_composite();
    // Hands each row of the alpha channel, top first, to write_row.
    void write_alpha_channel_rows(const AlphaChannel& channel, const std::function<void(const uint8_t*)>& write_row) const;
    // Writes a placeholder length; end_length fills it with the bytes written since.
    int64_t begin_length();
    void end_length(int64_t position);

    Pic* pic_;
    c_write_stream& out_;
    PsdForm form_;
    std::vector<c_saver_channel> channels_;
    std::unique_ptr<PsdBlockPool> pool_;
};

// Writes the picture; false, writing nothing, for a null picture or one of another kind, and
// false when a write failed. Other failures leave by exception.
bool save_psd(CPicture* picture, c_write_stream& out);

}  // namespace paint
