// What the vector-stroke file's test and its fuzz target check of any file the reader accepts:
// the strokes read, exported as "save layer strokes" writes them, read back as they were, and
// the export of what was read back is the same file again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "paint/base/c_stream.h"
#include "paint/base/memory_stream.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_nv.h"
#include "paint/tiles/tile_mgr.h"

namespace nv_round_trip {

using StrokeList = std::vector<std::unique_ptr<paint::c_pen_points>>;

// The file body read for a picture of width x height; throws as the reader does.
inline paint::nv_body read(const std::string& file, int width, int height)
{
    c_read_stream in(new memory_stream(file), 1024);
    return paint::read_nv_body(in, width, height);
}

// The strokes written from a layer of a picture of width x height; they stay the caller's.
inline std::string exported(const StrokeList& strokes, int width, int height)
{
    paint::Pic pic(get_tile_mgr(), width, height);
    paint::Layer* layer = pic.layers.insert_new_layer(0);
    for (const auto& stroke : strokes)
        layer->strokes.push_back(stroke.get());
    auto* raw = new memory_stream;
    c_write_stream out(raw);
    pic.write_nv(layer, out);
    out.flush();
    layer->strokes.resize(0);
    return raw->bytes;
}

// Whether a point read back from the export is the point read, as float32 holds it.
inline bool same_stored(const paint::c_pen_point& read, const paint::c_pen_point& back)
{
    return static_cast<float>(read.x) == back.x && static_cast<float>(read.y) == back.y &&
           static_cast<float>(read.pressure) == back.pressure && read.flag == back.flag;
}

inline bool same_points(const ptrvector<paint::c_pen_point>& read, const ptrvector<paint::c_pen_point>& back)
{
    if (read.size() != back.size())
        return false;
    for (int i = 0; i < read.size(); ++i)
        if (!same_stored(*read.at(i), *back.at(i)))
            return false;
    return true;
}

// Empty when the strokes read (for a picture of width x height) come back from their export as
// they were read, else what went wrong.
inline std::string difference(const paint::nv_body& body, int width, int height)
{
    const std::string once = exported(body.strokes, width, height);
    paint::nv_body again;
    try {
        again = read(once, width, height);
    } catch (const char*) {
        return "the export is refused";
    }
    if (again.strokes.size() != body.strokes.size())
        return "another stroke count";
    for (size_t s = 0; s < body.strokes.size(); ++s) {
        const paint::c_pen_points& read = *body.strokes[s];
        const paint::c_pen_points& back = *again.strokes[s];
        if (!same_points(read.points, back.points) || !same_points(read.recorded, back.recorded))
            return "stroke " + std::to_string(s) + " has other points";
    }
    if (exported(again.strokes, width, height) != once)
        return "the export of the strokes read back differs";
    return "";
}

}  // namespace nv_round_trip
