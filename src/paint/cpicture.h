#pragma once
// The base part of a picture: the fields every picture has and the interface through which
// views, tools, panels, scripts and the plug-in reach one.
#include <cstdint>
#include <string>

#include "paint/ptrvector.h"

namespace paint {

class AlphaChannel;
class Layer;
class c_anime_logger;

class CPicture {
public:
    CPicture() = default;
    // Deletes the drawing log, marks the picture's handle invalid and frees the alpha-channel
    // list (the picture deleted the channels themselves before).
    virtual ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    virtual int layer_count() const = 0;
    virtual Layer* layer_at(int index) const = 0;

    // The first layer, by index, whose name equals the text; null when none.
    Layer* find_layer_by_name(const char* text) const;
    bool is_inside(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }

    unsigned char ask_to_save_changes = 1;
    int32_t handle = -1;
    int32_t cols = 0;   // tile columns, (width + 63) / 64
    int32_t rows = 0;   // tile rows, (height + 63) / 64
    int32_t running_command = 0;
    std::string folder;
    std::string file_name;
    int32_t width = 0;
    int32_t height = 0;
    unsigned char has_selection = 0;
    c_anime_logger* drawing_log = nullptr;   // owned
    unsigned char ruler_shown = 0;
    AlphaChannel* current_alpha_channel = nullptr;
    ptrvector<AlphaChannel> alpha_channels;  // the channels are deleted by the picture
};

}  // namespace paint
