#pragma once
// Documents in memory for the format tests: a picture saved to bytes and read back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paint/base/c_stream.h"
#include "paint/formats/psd_loader.h"
#include "paint/formats/psd_saver.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/base/memory_stream.h"
#include "paint/formats/psd_builder.h"

inline std::string psd_bytes(paint::Pic& pic)
{
    auto* raw = new memory_stream;
    c_write_stream out(raw);
    EXPECT_TRUE(paint::save_psd(&pic, out));
    out.flush();
    return raw->bytes;
}

inline std::unique_ptr<paint::Pic> load_psd_bytes(const std::string& bytes)
{
    c_read_stream in(new memory_stream(bytes));
    return std::unique_ptr<paint::Pic>(paint::load_psd(get_tile_mgr(), in));
}

// The thrown text of a load, or "" when it succeeded.
inline std::string load_failure(const std::string& bytes)
{
    try {
        load_psd_bytes(bytes);
    } catch (const char* text) {
        return text;
    }
    return "";
}

