// The stroke and point records of the vector-stroke file.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "paint/base/c_stream.h"
#include "paint/brush/brush.h"
#include "paint/layer/pen_points.h"

namespace paint {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the point records are copied as stored");

namespace {

constexpr int64_t kPointBytes = 13;
constexpr int64_t kPathItemBytes = 41;
constexpr double kMaxPressure = 4096.0;

// A value read (a position once scaled to the picture) must be finite and fit the float32 the
// writer stores it in, so that every stroke read can be written and read back. A file whose
// positions leave that range only when scaled is refused: clamping would move those points and
// write back another file, while a refused file stays as it is, and so does the layer. The value
// kept is the float32 the writer will store: a stroke scaled from another size is drawn from the
// points its export holds, so that the export draws what the file drew.
double nv_storable(double value)
{
    if (!(std::fabs(value) <= FLT_MAX))
        throw "error";
    return static_cast<float>(value);
}

double nv_read_scaled(c_read_stream& in, double scale)
{
    return nv_storable(in.read_float() * scale);
}

// The packed point records of one list, kept between lists so that it is allocated once.
std::string& nv_point_block(size_t bytes)
{
    static thread_local std::string block;
    block.resize(bytes);
    return block;
}

// Narrows to float32, a finite value beyond its range to the largest float of its sign (the
// plain narrowing of such a value is undefined).
float as_float(double value)
{
    if (std::isfinite(value))
        value = std::min(std::max(value, double(-FLT_MAX)), double(FLT_MAX));
    return static_cast<float>(value);
}

// A point list packed into one block and written at once.
void nv_write_points(const ptrvector<c_pen_point>& list, c_write_stream& out)
{
    const int count = list.size();
    out.write_int32(count);
    std::string& block = nv_point_block(static_cast<size_t>(count) * kPointBytes);
    char* at = &block[0];
    for (int i = 0; i < count; ++i, at += kPointBytes) {
        const c_pen_point& p = *list.at(i);
        const float values[3] = {as_float(p.x), as_float(p.y), as_float(p.pressure)};
        std::memcpy(at, values, sizeof values);
        at[12] = static_cast<char>(p.flag);
    }
    out.write(block.data(), static_cast<int64_t>(block.size()));
}

// A point list read as one block, then checked and unpacked point by point.
void nv_read_points(ptrvector<c_pen_point>& list, c_read_stream& in, double x_scale, double y_scale)
{
    const int32_t count = read_nv_count(in, kPointBytes);
    std::string& block = nv_point_block(static_cast<size_t>(count) * kPointBytes);
    in.read(&block[0], static_cast<int64_t>(block.size()));
    const char* at = block.data();
    for (int32_t i = 0; i < count; ++i, at += kPointBytes)
        list.push_back(read_nv_point(at, x_scale, y_scale).release());
}

void nv_write_path(const vec::Path& path, c_write_stream& out)
{
    out.write_int32(static_cast<int32_t>(path.items.size()));
    for (const vec::PathItem& item : path.items) {
        for (const vec::Point& p : {item.anchor, item.in, item.out}) {
            out.write_float(as_float(p.x));
            out.write_float(as_float(p.y));
        }
        for (double pressure : item.pressure)
            out.write_float(as_float(pressure));
        out.write_u8(item.draw);
    }
}

vec::Path* nv_read_path(c_read_stream& in, double x_scale, double y_scale)
{
    const int32_t count = read_nv_count(in, kPathItemBytes);
    auto path = std::make_unique<vec::Path>();
    path->items.resize(static_cast<size_t>(count));
    for (vec::PathItem& item : path->items) {
        for (vec::Point* p : {&item.anchor, &item.in, &item.out}) {
            p->x = nv_read_scaled(in, x_scale);
            p->y = nv_read_scaled(in, y_scale);
        }
        for (double& pressure : item.pressure)
            pressure = nv_storable(in.read_float());
        item.draw = in.read_u8();
    }
    return path.release();
}

}  // namespace

int32_t read_nv_count(c_read_stream& in, int64_t item_bytes)
{
    const int32_t count = in.read_int32();
    if (count < 0 || count * item_bytes > in.size() - in.tell())
        throw "error";
    return count;
}

std::unique_ptr<c_pen_point> read_nv_point(const char* record, double x_scale, double y_scale)
{
    float values[3];
    std::memcpy(values, record, sizeof values);
    auto point = std::make_unique<c_pen_point>();
    point->x = nv_storable(values[0] * x_scale);
    point->y = nv_storable(values[1] * y_scale);
    point->pressure = nv_storable(values[2]);
    if (point->pressure < 0 || point->pressure > kMaxPressure)
        throw "error";
    point->flag = static_cast<uint8_t>(record[12]);
    return point;
}

void c_pen_points::write_nv_stroke(const c_brush* previous, c_write_stream& out) const
{
    nv_write_points(points, out);
    nv_write_points(recorded, out);
    for (uint16_t value : color)
        out.write_u16(value);
    if (brush)
        brush->write_nv_delta(previous, out);
    else
        c_brush().write_nv_delta(previous, out);
    out.write_u8(path ? 1 : 0);
    if (path)
        nv_write_path(*path, out);
}

void c_pen_points::read_nv_stroke(const c_brush* previous, double x_scale, double y_scale, c_read_stream& in)
{
    nv_read_points(points, in, x_scale, y_scale);
    nv_read_points(recorded, in, x_scale, y_scale);
    for (uint16_t& value : color)
        value = in.read_u16();
    auto read_brush = std::make_unique<c_brush>();
    read_brush->read_nv_delta(previous, in);
    delete brush;
    brush = read_brush.release();
    if (in.read_u8() == 1) {
        delete path;
        path = nullptr;
        path = nv_read_path(in, x_scale, y_scale);
    }
    start = std::make_unique<c_fresh_stroke_start>();
}

}  // namespace paint
