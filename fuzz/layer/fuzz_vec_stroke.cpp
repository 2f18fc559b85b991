// libFuzzer target: the geometry of vector strokes on points as a damaged vector-stroke file may
// hand them over. The bytes make a stroke's recorded points (fitted into a path) and a second,
// hand-made path whose coordinates may be huge, infinite or not numbers; the nearest point, the
// crossing search, the bounds and a node's removal with its refit run on both. Nothing may crash,
// hang or read out of bounds.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "paint/layer/pen_points.h"
#include "paint/layer/vec_fit.h"

namespace {

class byte_reader {
public:
    byte_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Mostly picture-sized values; a few codes give the values a damaged file may hold.
    double coordinate()
    {
        const uint8_t code = byte();
        const int16_t raw = static_cast<int16_t>(byte() | (byte() << 8));
        switch (code) {
        case 250: return std::numeric_limits<double>::quiet_NaN();
        case 251: return std::numeric_limits<double>::infinity();
        case 252: return -std::numeric_limits<double>::infinity();
        case 253: return 1e300 * raw;
        case 254: return 1e9 * raw;
        default: return raw / 16.0;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    byte_reader in(data, size);
    paint::c_pen_points stroke;
    const int recorded = in.byte() % 64;
    for (int i = 0; i < recorded && !in.empty(); ++i) {
        const double x = in.coordinate(), y = in.coordinate();
        stroke.add_point(x, y, in.byte() * 16.0, 0);
    }
    stroke.path = stroke.pen_points_to_path(0.25 + in.byte() / 32.0);

    paint::c_pen_points damaged;
    damaged.path = new vec::Path;
    const int items = in.byte() % 5;
    for (int i = 0; i < items; ++i) {
        vec::PathItem item = vec::make_path_item({in.coordinate(), in.coordinate()});
        item.in = {in.coordinate(), in.coordinate()};
        item.out = {in.coordinate(), in.coordinate()};
        damaged.path->items.push_back(item);
    }
    const double x = in.coordinate(), y = in.coordinate();
    const std::vector<paint::c_pen_points*> strokes{&stroke, &damaged};
    for (paint::c_pen_points* s : strokes) {
        if (!s->path)
            continue;
        vec::Path& path = *s->path;
        path.nearest_point(x, y);
        (void)(path.min_x() + path.max_x() + path.min_y() + path.max_y());
        if (path.items.size() >= 2)
            vec::find_crossing(&path, path.items[0], path.items[1], strokes, {x, y}, 1 + in.byte() % 32);
        if (!path.items.empty())
            path.remove_item_refit(in.byte() % path.items.size());
    }
    return 0;
}
