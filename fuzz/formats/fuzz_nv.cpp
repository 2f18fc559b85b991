// libFuzzer target: the vector-stroke file's reader, given any bytes. It must either read a body
// whose every position, pressure and brush size is finite and within its limits, or refuse the
// file with "error", never crash, hang or allocate beyond the data. What it reads, our writer
// must write into a file that it reads again with the same points and that exports the same
// bytes again. With KV_NV_SEEDS set to a folder, a file from our writer is written there first.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "paint/base/c_stream.h"
#include "paint/base/memory_stream.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_params.h"
#include "paint/formats/nv_round_trip.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_nv.h"
#include "paint/tiles/tile_mgr.h"

namespace {

using namespace paint;

// Two strokes, the second with a path, as the writer stores them.
std::string written_strokes()
{
    Pic pic(get_tile_mgr(), 300, 200);
    Layer* layer = pic.layers.insert_new_layer(0);
    for (int s = 0; s < 2; ++s) {
        auto* stroke = new c_pen_points;
        for (int i = 0; i < 5; ++i)
            stroke->add_point(10 + 20 * i, 30 + 40 * s, 1000 * i, 0);
        stroke->brush = new c_brush;
        stroke->brush->set_size(7 + s, false);
        stroke->color[0] = 0x1200;
        if (s == 1) {
            stroke->path = new vec::Path;
            stroke->path->items.resize(2);
        }
        layer->strokes.push_back(stroke);
    }
    auto* raw = new memory_stream;
    c_write_stream out(raw);
    pic.write_nv(layer, out);
    out.flush();
    return raw->bytes;
}

void write_seeds(const char* folder)
{
    std::ofstream(std::string(folder) + "/written", std::ios::binary) << written_strokes();
}

void check_point(const c_pen_point& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !(p.pressure >= 0 && p.pressure <= 4096))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("KV_NV_SEEDS"))
        write_seeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file(reinterpret_cast<const char*>(data), size);
    nv_body body;
    try {
        body = nv_round_trip::read(file, 640, 480);
    } catch (const char*) {
        return 0;
    }
    for (const auto& stroke : body.strokes) {
        for (int i = 0; i < stroke->points.size(); ++i)
            check_point(*stroke->points.at(i));
        for (int i = 0; i < stroke->recorded.size(); ++i)
            check_point(*stroke->recorded.at(i));
        const double size = stroke->brush->size();
        if (!(size >= min_brush_size && size <= max_brush_size()))
            std::abort();
    }
    const std::string wrong = nv_round_trip::difference(body, 640, 480);
    if (!wrong.empty()) {
        std::fprintf(stderr, "%s\n", wrong.c_str());
        std::abort();
    }
    return 0;
}
