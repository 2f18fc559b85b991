#pragma once
// The document writer: a picture as a PSD file (version 1, 8-bit RGB) with every layer, folder,
// mask and alpha channel, the resolution, the current layer and the composite. Layer channels
// cover whole 64 x 64 tiles of the content; every channel is packed with PackBits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    void write_layer_record(Layer* layer);
    struct PackedLayer;
    // Writes the name's Unicode block.
    void write_unicode_name(const std::string& name);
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
