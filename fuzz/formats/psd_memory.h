// What the document fuzz targets share: a picture saved to bytes, and bytes read as a picture.
#pragma once

#include <memory>
#include <string>

#include "paint/base/c_stream.h"
#include "paint/base/memory_stream.h"
#include "paint/formats/psd_loader.h"
#include "paint/formats/psd_saver.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"

inline std::string saved_psd(paint::Pic& pic)
{
    auto* raw = new memory_stream;
    c_write_stream out(raw);
    paint::save_psd(&pic, out);
    out.flush();
    return raw->bytes;
}

// Failures leave as the reader throws them.
inline std::unique_ptr<paint::Pic> loaded_psd(const std::string& bytes)
{
    c_read_stream in(new memory_stream(bytes));
    return std::unique_ptr<paint::Pic>(paint::load_psd(get_tile_mgr(), in));
}
