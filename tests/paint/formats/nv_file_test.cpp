// The vector-stroke file: its bytes, checked by an independent reader written from the file's
// tables; the scaled replay into another picture; and every damaged file refused before the
// picture changes.
#include "paint/formats/nv_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "paint/base/c_stream.h"
#include "paint/base/memory_stream.h"
#include "paint/base/t_stream.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush_engine/engine_fixture.h"
#include "paint/formats/format_folder.h"
#include "paint/formats/nv_round_trip.h"
#include "paint/layer/image_object.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/seams/stroke_options.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_stacks.h"
#include "platform/win32_msgbox.h"

using namespace paint;

namespace {

// Parses a ".nv" file from the tables alone and prints, per stroke, its point counts, first point,
// colour, the brush's tags in order, the tip and texture fields and the path's item count.
const char kNvReader[] = R"(
import struct, sys
KINDS = {2:0,48:0,6:0,4:0,13:0,52:0,53:0,54:0,55:0,5:0,14:0,49:1,50:1,51:1,18:1,17:1,16:1,12:1,3:3,21:1,22:1,
 23:1,24:3,25:1,31:3,28:3,26:3,27:3,29:3,30:1,33:1,32:3,34:1,35:3,36:3,37:3,38:1,60:3,61:3,39:1,40:1,41:1,42:1,
 43:1,44:1,45:1,46:1,56:3,57:3,58:3,59:3}
data = open(sys.argv[1], "rb").read()
pos = 0
def take(fmt):
    global pos
    v = struct.unpack_from("<" + fmt, data, pos)
    pos += struct.calcsize("<" + fmt)
    return v if len(v) > 1 else v[0]
def text():
    n = take("i")
    global pos
    pos += n
    return data[pos - n:pos]
def points():
    n = take("i")
    pts = [take("fffB") for _ in range(n)]
    return n, pts
assert data[:4] == b"nvec"
pos = 4
version, width, height, count = take("iiii")
print("v%d %dx%d n%d" % (version, width, height, count))
for s in range(count):
    n, pts = points()
    m, _ = points()
    colour = take("HHH")
    tags = []
    while True:
        tag = take("B")
        if tag == 255:
            break
        tags.append(tag)
        if tag == 1: take("f")
        elif tag in (8, 201, 202, 203, 204, 205): text()
        elif tag in (10, 15): take("i")
        elif tag == 11: take("B")
        elif tag in KINDS: take("d" if KINDS[tag] == 3 else "i")
    fields = []
    for _ in range(2):
        f = take("B")
        fields.append(f)
        if f == 1: text(); text()
    items = -1
    if take("B") == 1:
        items = take("i")
        for _ in range(items): take("ffffffffffB")
    first = "%.2f,%.2f,%.0f" % pts[0][:3] if pts else "-"
    print("s%d %d %d %s c%d,%d,%d t%s f%d,%d p%d" % (s, n, m, first, colour[0], colour[1], colour[2],
          ",".join(map(str, tags)), fields[0], fields[1], items))
assert pos == len(data), "trailing bytes"
)";

std::string run_nv_reader(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

class NvFileTest : public EngineTest {
protected:
    NvFileTest() : EngineTest(1000, 1000)
    {
        set_brush_engine(&engine);
        layer->vector_flags[0] = 1;
        script_ = folder_.os_path("nv_reader.py");
        folder_.write("nv_reader.py", kNvReader);
        messages_ = kvplatform::set_message_box_handler([this](HWND, const char* text, const char*, UINT) {
            shown.push_back(text);
            return IDOK;
        });
    }
    ~NvFileTest() override
    {
        kvplatform::set_message_box_handler(messages_);
        set_brush_engine(nullptr);
    }

    // What the independent reader prints of the file.
    std::string independent(const std::string& name) const
    {
        return run_nv_reader("/usr/bin/python3 " + script_ + " " + folder_.os_path(name) + " 2>&1");
    }

    std::string written(const std::string& name)
    {
        EXPECT_TRUE(write_nv_file(folder_.path(name), &pic, layer));
        return folder_.read(name);
    }

    FormatFolder folder_;
    std::string script_;
    std::vector<std::string> shown;
    kvplatform::message_box_handler messages_;
};

// The tags every brush record ends its numeric part with, as the reader prints them.
std::string numeric_tags()
{
    std::string out;
    for (const c_brush_param_info& info : brush_param_info_table)
        out += (out.empty() ? "" : ",") + std::to_string(info.number);
    return out;
}

TEST_F(NvFileTest, EmptyLayerWritesTheTwentyByteHeader)
{
    const std::string bytes = written("empty.nv");
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), "nvec");
    int32_t fields[4];
    std::memcpy(fields, bytes.data() + 4, 16);
    EXPECT_EQ(fields[0], 1);
    EXPECT_EQ(fields[1], 1000);
    EXPECT_EQ(fields[2], 1000);
    EXPECT_EQ(fields[3], 0);
    EXPECT_EQ(independent("empty.nv"), "v1 1000x1000 n0\n");
}

TEST_F(NvFileTest, SecondStrokeOfTheSameBrushStoresOnlyItsNumbersAndTheIndependentReaderAgrees)
{
    set_selected_color(Rgb{10, 20, 30});
    stroke({{100, 100, 4096}, {200, 120, 2048}, {300, 140, 1024}});
    stroke({{400, 400, 4096}, {500, 420, 4096}});
    ASSERT_EQ(layer->strokes.size(), 2);
    layer->strokes.at(1)->path = new vec::Path;
    layer->strokes.at(1)->path->items.resize(3);
    written("two.nv");
    const c_pen_points& first = *layer->strokes.at(0);
    std::ostringstream expect;
    expect << "v1 1000x1000 n2\n";
    char point[64];
    std::snprintf(point, sizeof point, "%.2f,%.2f,%.0f", first.points.at(0)->x, first.points.at(0)->y,
                  first.points.at(0)->pressure);
    expect << "s0 " << first.points.size() << " " << first.recorded.size() << " " << point << " c"
           << first.color[0] << "," << first.color[1] << "," << first.color[2] << " t1,8,10,11,15,201,202,203,204,205,"
           << numeric_tags() << " f255,255 p-1\n";
    const c_pen_points& second = *layer->strokes.at(1);
    std::snprintf(point, sizeof point, "%.2f,%.2f,%.0f", second.points.at(0)->x, second.points.at(0)->y,
                  second.points.at(0)->pressure);
    expect << "s1 " << second.points.size() << " " << second.recorded.size() << " " << point << " c"
           << second.color[0] << "," << second.color[1] << "," << second.color[2] << " t" << numeric_tags()
           << " f0,0 p3\n";
    EXPECT_EQ(first.color[0], 30 * 256);
    EXPECT_EQ(independent("two.nv"), expect.str());
}

TEST_F(NvFileTest, TipFollowedByNoneStoresNoneAndReadsBackWithoutTip)
{
    mgr->bitmap_sources.push_back(new BrushBitmapSource("dot", folder_.path("dot.png"), "/"));
    stroke({{100, 100, 4096}, {200, 100, 4096}});
    stroke({{100, 300, 4096}, {200, 300, 4096}});
    layer->strokes.at(0)->brush->set_tip_bitmap("dot", "/", false);
    EXPECT_NE(layer->strokes.at(0)->brush->tip(), nullptr);
    written("tip.nv");
    const std::string printed = independent("tip.nv");
    EXPECT_NE(printed.find(" f1,255 "), std::string::npos) << printed;
    EXPECT_NE(printed.find(" f255,0 "), std::string::npos) << printed;

    Pic other(get_tile_mgr(), 1000, 1000);
    Layer* target = other.layers.insert_new_layer(0);
    target->vector_flags[0] = 1;
    other.rebuild_tree();
    ASSERT_TRUE(read_nv_file(folder_.path("tip.nv"), &other, target));
    ASSERT_EQ(target->strokes.size(), 2);
    EXPECT_NE(target->strokes.at(0)->brush->tip(), nullptr);
    EXPECT_EQ(target->strokes.at(1)->brush->tip(), nullptr);
}

TEST_F(NvFileTest, StrokesReadIntoAnotherSizeAreScaledAndDrawnAndTheLiveLookStays)
{
    set_selected_color(Rgb{200, 0, 0});
    brush().set_size(12, false);
    stroke({{100, 100, 4096}, {300, 100, 4096}, {500, 100, 4096}});
    written("lines.nv");

    Pic other(get_tile_mgr(), 500, 2000);
    Layer* target = other.layers.insert_new_layer(0);
    target->vector_flags[0] = 1;
    other.rebuild_tree();
    other.set_current_layer(target);
    set_selected_color(Rgb{1, 2, 3});
    c_brush* live = mgr->current_brush();
    brush().set_size(33, false);
    ASSERT_TRUE(read_nv_file(folder_.path("lines.nv"), &other, target));
    ASSERT_EQ(target->strokes.size(), 1);
    const c_pen_points& read = *target->strokes.at(0);
    EXPECT_DOUBLE_EQ(read.recorded.at(0)->x, 50);
    EXPECT_DOUBLE_EQ(read.recorded.at(0)->y, 200);
    EXPECT_DOUBLE_EQ(read.brush->size(), 12);  // sqrt(500 x 2000 / 1000 x 1000) = 1
    ASSERT_NE(read.rendered, nullptr);
    const c_tile_rgba_read drawn(read.rendered->tiles->tile(100 / 64, 200 / 64));
    ASSERT_FALSE(drawn.empty());
    const Rgb after = selected_color();
    EXPECT_EQ((std::array<int, 3>{after.r, after.g, after.b}), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(mgr->current_brush(), live);
    EXPECT_EQ(live->size(), 33);

    // Loading again draws the strokes it had together with the new ones.
    ASSERT_TRUE(read_nv_file(folder_.path("lines.nv"), &other, target));
    EXPECT_EQ(target->strokes.size(), 2);
    EXPECT_TRUE(shown.empty());
}

// Every damaged form of a good file is refused with "error" and changes nothing; a newer version
// shows its message and changes nothing either.
TEST_F(NvFileTest, DamagedFilesChangeNothing)
{
    stroke({{100, 100, 4096}, {300, 100, 4096}, {500, 120, 2000}});
    stroke({{100, 300, 4096}, {300, 300, 4096}});
    const std::string good = written("good.nv");

    Pic other(get_tile_mgr(), 400, 400);
    Layer* target = other.layers.insert_new_layer(0);
    target->vector_flags[0] = 1;
    other.rebuild_tree();
    const auto refused = [&](const std::string& bytes) {
        folder_.write("bad.nv", bytes);
        try {
            read_nv_file(folder_.path("bad.nv"), &other, target);
        } catch (const char* what) {
            return std::string(what) == "error" && target->strokes.size() == 0;
        }
        return false;
    };
    const auto with_int = [&](size_t at, int32_t value) {
        std::string bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    const auto with_float = [&](size_t at, float value) {
        std::string bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    EXPECT_TRUE(refused(""));
    EXPECT_TRUE(refused("nvex" + good.substr(4)));
    EXPECT_TRUE(refused(with_int(8, 0)));                    // width 0
    EXPECT_TRUE(refused(with_int(12, -5)));                  // height below 0
    EXPECT_TRUE(refused(with_int(16, 1000000)));             // more strokes than bytes
    EXPECT_TRUE(refused(with_int(20, 0x7FFFFFFF)));          // more points than bytes
    EXPECT_TRUE(refused(with_float(24, NAN)));               // x
    EXPECT_TRUE(refused(with_float(28, INFINITY)));          // y
    EXPECT_TRUE(refused(with_float(32, 9000)));              // pressure
    for (size_t cut = 0; cut < good.size(); cut += 29)
        EXPECT_TRUE(refused(good.substr(0, cut))) << cut;
    for (size_t i = 0; i < good.size(); i += 41) {
        std::string flipped = good;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
        folder_.write("flip.nv", flipped);
        try {
            read_nv_file(folder_.path("flip.nv"), &other, target);
        } catch (const char*) {
            EXPECT_EQ(target->strokes.size(), 0) << i;
        }
        for (int k = 0; k < target->strokes.size(); ++k)
            delete target->strokes.at(k);
        target->strokes.resize(0);
    }
    EXPECT_THROW(read_nv_file(folder_.path("missing.nv"), &other, target), const char*);

    shown.clear();
    const std::string newer = with_int(4, 2);
    folder_.write("newer.nv", newer);
    EXPECT_FALSE(read_nv_file(folder_.path("newer.nv"), &other, target));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], kNvNewerVersionMessage);
    EXPECT_EQ(target->strokes.size(), 0);
}

// Whatever the reader takes, the writer writes back into a file the reader takes again with the
// same points; a position that leaves float32's range only once scaled to the picture makes the
// reader refuse the file instead.
TEST_F(NvFileTest, WhatTheReaderTakesIsWrittenBackReadably)
{
    stroke({{100, 100, 4096}, {300, 100, 4096}, {500, 120, 2000}});
    layer->strokes.at(0)->path = new vec::Path;
    layer->strokes.at(0)->path->items.resize(1);
    const std::string good = written("edge.nv");
    const size_t point_x = 24, point_y = 28, path_x = good.size() - 41, path_y = good.size() - 37;
    const struct {
        int32_t stored_width, stored_height;
        int width, height;
        size_t at;
        float value;
        bool refused;
    } cases[] = {
        {1000, 90, 1000, 508, point_y, -1.70141e38f, true},
        {1000, 508, 1000, 90, point_y, -1.70141e38f, false},
        {1000, 1000, 1000, 1000, point_x, FLT_MAX, false},
        {1000, 1000, 1000, 1000, point_y, -FLT_MAX, false},
        {1, 1000, 2, 1000, point_x, FLT_MAX, true},
        {1000, 1000, 999, 1000, point_x, FLT_MAX, false},
        {1000, 90, 1000, 508, path_y, -1.70141e38f, true},
        {90, 1000, 508, 1000, path_x, 1.70141e38f, true},
        {508, 1000, 90, 1000, path_x, 1.70141e38f, false},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        std::memcpy(&bytes[8], &c.stored_width, 4);
        std::memcpy(&bytes[12], &c.stored_height, 4);
        std::memcpy(&bytes[c.at], &c.value, 4);
        try {
            const nv_body body = nv_round_trip::read(bytes, c.width, c.height);
            EXPECT_FALSE(c.refused) << c.at << " " << c.value;
            EXPECT_EQ(nv_round_trip::difference(body, c.width, c.height), "") << c.at << " " << c.value;
        } catch (const char* what) {
            EXPECT_STREQ(what, "error");
            EXPECT_TRUE(c.refused) << c.at << " " << c.value;
        }
    }
}

// A picture (of the fixture's size unless given) with one vector layer, for strokes read from a
// file.
struct vector_picture {
    explicit vector_picture(int width = 1000, int height = 1000)
        : pic(get_tile_mgr(), width, height), layer(pic.layers.insert_new_layer(0))
    {
        layer->vector_flags[0] = 1;
        pic.rebuild_tree();
    }
    // The layer as it shows, its strokes' pixels composed (BGRA, transparent pixels as 0).
    std::vector<uint32_t> shown()
    {
        std::vector<uint32_t> out;
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                const c_tile_rgba_read view(layer->object_tile(col, row));
                for (int i = 0; i < 64 * 64; ++i) {
                    uint32_t v = 0;
                    if (!view.empty())
                        std::memcpy(&v, view.pixels() + i * 4, 4);
                    out.push_back(v >> 24 ? v : 0);
                }
            }
        return out;
    }
    Pic pic;
    Layer* layer;
};

size_t painted(const std::vector<uint32_t>& pixels)
{
    return pixels.size() - std::count(pixels.begin(), pixels.end(), 0u);
}

// How many pixels of two layers of the same size differ.
size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

// Whether every stroke's recorded samples lie in order among its working points.
bool lists_agree(const nv_body& body)
{
    for (const auto& stroke : body.strokes) {
        int at = 0;
        for (int i = 0; i < stroke->recorded.size(); ++i, ++at) {
            const c_pen_point& sample = *stroke->recorded.at(i);
            while (at < stroke->points.size() &&
                   (stroke->points.at(at)->x != sample.x || stroke->points.at(at)->y != sample.y))
                ++at;
            if (at == stroke->points.size())
                return false;
        }
    }
    return true;
}

// A brush of the round trip below and the settings that make it.
struct nv_brush_case {
    const char* name;
    std::vector<std::pair<int, double>> params;
};

void PrintTo(const nv_brush_case& brush, std::ostream* out) { *out << brush.name; }

class NvRoundTripTest : public NvFileTest, public testing::WithParamInterface<nv_brush_case> {};

// A file keeps no state of the brush engine, so a stroke read from one draws from none: the
// jitter, the random generator, what earlier strokes carried and the paint the mixing brushes
// hold do not change what a file draws, which is what it draws as the first stroke after the
// program starts. The stroke kept is the one drawn, so the program's export of it draws the same
// pixels again, its two point lists agree and it exports unchanged; a file as the program writes
// it exports byte for byte. Files whose lists disagree (samples moved off the working line) too,
// and a file of another size, whose points and brush size are scaled to the picture.
TEST_P(NvRoundTripTest, AFileAndTheExportOfWhatItDrewDrawTheSamePixels)
{
    for (const auto& [n, value] : GetParam().params)
        set(n, value);
    const struct {
        const char* name;
        double sample_dx, sample_dy;  // moves the recorded samples; the working line stays
        bool at_corner;               // the samples at (0, 0) instead
        int32_t stored_width, stored_height;
    } cases[] = {
        {"as drawn", 0, 0, false, 1000, 1000},
        {"samples moved", 30, 250, false, 1000, 1000},
        {"samples at the corner", 0, 0, true, 1000, 1000},
        {"drawn at another size", 0, 0, false, 700, 600},
    };
    // The first stroke after the program starts: a new engine draws it.
    const auto as_first_stroke = [&](const char* file) {
        vector_picture fresh;
        BrushEngine started;
        set_brush_engine(&started);
        EXPECT_TRUE(read_nv_file(folder_.path(file), &fresh.pic, fresh.layer));
        set_brush_engine(&engine);
        return fresh.shown();
    };
    for (const auto& c : cases) {
        const std::string name = std::string(GetParam().name) + ", " + c.name;
        for (int i = 0; i < layer->strokes.size(); ++i) {
            layer->remove_vec_object(layer->strokes.at(i)->rendered);
            delete layer->strokes.at(i)->rendered;
            delete layer->strokes.at(i);
        }
        layer->strokes.resize(0);
        set_selected_color(Rgb{200, 100, 50});
        stroke({{100, 100, 4096}, {220, 130, 3000}, {340, 120, 4096}, {460, 180, 2000}, {580, 150, 4096},
                {300, 110, 4096}, {120, 140, 3000}});
        for (int i = 0; i < layer->strokes.at(0)->recorded.size(); ++i) {
            c_pen_point& sample = *layer->strokes.at(0)->recorded.at(i);
            sample.x = c.at_corner ? 0 : sample.x + c.sample_dx;
            sample.y = c.at_corner ? 0 : sample.y + c.sample_dy;
        }
        std::string file = written("drawn.nv");
        std::memcpy(&file[8], &c.stored_width, 4);
        std::memcpy(&file[12], &c.stored_height, 4);
        folder_.write("drawn.nv", file);

        vector_picture first;
        ASSERT_TRUE(read_nv_file(folder_.path("drawn.nv"), &first.pic, first.layer)) << name;
        const std::vector<uint32_t> drawn = first.shown();
        EXPECT_EQ(painted(drawn) > 0, !c.at_corner) << name;
        // Painting in between, in another colour, moves the jitter table and the random generator
        // on and leaves the mixing brushes other paint.
        set_selected_color(Rgb{10, 220, 90});
        stroke({{100, 700, 4096}, {400, 750, 4096}, {120, 720, 4096}});
        ASSERT_TRUE(write_nv_file(folder_.path("export.nv"), &first.pic, first.layer));
        const std::string exported = folder_.read("export.nv");
        EXPECT_TRUE(lists_agree(nv_round_trip::read(exported, 1000, 1000))) << name;
        if (c.sample_dx == 0 && c.sample_dy == 0 && !c.at_corner && c.stored_width == 1000) {
            EXPECT_EQ(exported, file);
        }

        vector_picture again, twice, thrice;
        ASSERT_TRUE(read_nv_file(folder_.path("export.nv"), &again.pic, again.layer));
        ASSERT_TRUE(read_nv_file(folder_.path("drawn.nv"), &twice.pic, twice.layer));
        ASSERT_TRUE(read_nv_file(folder_.path("drawn.nv"), &thrice.pic, thrice.layer));
        EXPECT_EQ(differing(again.shown(), drawn), 0u) << name;
        EXPECT_EQ(differing(twice.shown(), drawn), 0u) << name;
        EXPECT_EQ(differing(thrice.shown(), drawn), 0u) << name;
        EXPECT_EQ(differing(as_first_stroke("drawn.nv"), drawn), 0u) << name;
        // Deleted and brought back after all that painting, the stroke read still starts fresh.
        if (!c.at_corner) {
            delete_vector_stroke(first.pic, first.layer, first.layer->strokes.at(0));
            c_pen_points* out = std::exchange(static_cast<c_redo_vec_brush*>(first.pic.stacks.top())->stroke, nullptr);
            std::unique_ptr<UndoData> back(rerender_vector_stroke(first.pic, &engine, first.layer, out));
            EXPECT_EQ(differing(first.shown(), drawn), 0u) << name;
        }
        ASSERT_TRUE(write_nv_file(folder_.path("export2.nv"), &again.pic, again.layer));
        EXPECT_EQ(folder_.read("export2.nv"), exported) << name;
    }
}

// n15 is the mix mode; n13 and n14 the pick-up and the refill of the paint, n4 and n5 how much of
// it each dab takes and gives.
INSTANTIATE_TEST_SUITE_P(
    Brushes, NvRoundTripTest,
    testing::Values(nv_brush_case{"jittered", {{24, 8}}},
                    nv_brush_case{"running colour", {{15, 1}, {13, 200}, {4, 120}, {5, 60}, {14, 128}}},
                    nv_brush_case{"paint load", {{15, 2}, {13, 128}, {14, 64}, {4, 128}, {5, 64}}},
                    nv_brush_case{"smudge stages", {{15, 3}, {13, 200}, {4, 160}, {5, 90}}},
                    nv_brush_case{"smudge stages 4", {{15, 4}, {13, 200}, {4, 160}, {5, 90}}},
                    nv_brush_case{"smudge", {{15, 5}, {13, 128}, {14, 64}, {4, 200}, {5, 100}}},
                    nv_brush_case{"smudge, jittered", {{15, 5}, {13, 64}, {14, 200}, {4, 128}, {5, 128}, {24, 4}}}),
    [](const testing::TestParamInfo<nv_brush_case>& info) { return "Brush" + std::to_string(info.index); });

// A smoothed stroke whose window holds, as the pen lifts, two points 1e-40 apart: the point the
// flush mirrors lands exactly on the last point at one picture size, a hair beside it at the next.
// Either way the last chord, here all of the stroke the picture shows, is drawn.
TEST_F(NvFileTest, AFlushThatLandsOnTheLastPointStillDrawsTheLastChord)
{
    set(12, 1);
    stroke({{-60, -90, 4096}, {-70, -40, 4096}, {-97, 0, 4096}, {-97, 1e-40, 4096}, {415, 577, 4096}});
    ASSERT_EQ(layer->strokes.at(0)->recorded.size(), 6);
    written("flush.nv");
    for (const auto& [width, height] : {std::pair{248, 188}, std::pair{247, 187}}) {
        vector_picture target(width, height);
        ASSERT_TRUE(read_nv_file(folder_.path("flush.nv"), &target.pic, target.layer));
        EXPECT_GT(painted(target.shown()), 100u) << width << " x " << height;
    }
}

// A write the disk refuses makes the save answer false and leaves the file that was there.
TEST_F(NvFileTest, FailedWriteAnswersFalseAndKeepsTheOldFile)
{
    const std::string before = written("kept.nv");
    stroke({{100, 100, 4096}, {300, 100, 4096}});
    for (int64_t limit : {int64_t{0}, int64_t{10}, int64_t{100}}) {
        const auto full_disk = [limit](const std::string&) {
            auto* raw = new memory_stream;
            raw->write_limit = limit;
            return raw;
        };
        EXPECT_FALSE(write_nv_file(folder_.path("kept.nv"), &pic, layer, full_disk)) << limit;
        EXPECT_EQ(folder_.read("kept.nv"), before);
    }
}

}  // namespace

