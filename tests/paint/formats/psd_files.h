#pragma once
// Documents in memory for the format tests: a picture saved to bytes and read back.
#include <cstdint>
#include <cstdlib>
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
#include "common/byte_order.h"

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

// Each layer record's name field (its length byte, text and padding) followed by its Unicode name
// block whole, when it has one, as the file holds them.
inline std::vector<std::string> record_name_bytes(const std::string& b)
{
    size_t at = 26 + 4 + read_be32(b, 26);
    at += 4 + read_be32(b, at);
    at += 8;
    const int count = std::abs(read_be16(b, at));
    at += 2;
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        at += 18 + 6 * size_t(read_be16(b, at + 16)) + 12;
        const size_t extra_end = at + 4 + read_be32(b, at);
        at += 4;
        at += 4 + read_be32(b, at);
        at += 4 + read_be32(b, at);
        const size_t field = (uint8_t(b[at]) + 4) / 4 * 4;
        std::string name = b.substr(at, field);
        for (at += field; at + 12 <= extra_end; at += 12 + read_be32(b, at + 8))
            if (b.compare(at + 4, 4, "luni") == 0)
                name += b.substr(at, 12 + read_be32(b, at + 8));
        out.push_back(name);
        at = extra_end;
    }
    return out;
}

