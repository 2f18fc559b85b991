// The document reader on hand-made files: composites, layer records our writer never writes,
// and every way a file can be damaged or unsupported.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "paint/formats/psd_files.h"
#include "paint/formats/psd_pixels.h"
#include "paint/base/kv_bad_alloc.h"
#include "paint/blend/blend_kernels.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/layer_pixels.h"
#include "paint/tiles/tiles.h"
#include "platform/cp932.h"
#include "platform/win32_msgbox.h"

using namespace paint;

namespace {

// BGRA of the layer at (x, y), 0 when transparent.
uint32_t at(const Pic& pic, const Layer* layer, int x, int y) { return pixel(layer_pixels(pic, layer), pic, x, y); }

// Each channel is filled with its own id added to the value, so a swapped or lost channel shows in
// the pixel. A value of 50 gives alpha 49, red 50, green 51 and blue 52, read back as 0x31323334.
PsdLayerSpec layer_spec(int top, int left, int bottom, int right, char value)
{
    PsdLayerSpec l{top, left, bottom, right, {}, "norm", "a", "", ""};
    // The order fixes the indices that tests use to alter a channel: index 0 is alpha (id -1) and
    // index 1 is red (id 0).
    for (int id : {-1, 0, 1, 2})
        l.channels.push_back({id, channel_data(plane(right - left, bottom - top, char(value + id)))});
    return l;
}

TEST(PsdReader, CompositeOnlyFilesBecomeOneOpaqueLayer)
{
    PsdBuilder rgb;
    rgb.channels = 4;
    // The leading byte is the length of the name. It stands in a literal of its own because in
    // "\x05alpha" the hex escape would take in the first a as another digit.
    rgb.resources = PsdBuilder::resource(1006, std::string("\x05", 1) + "alpha");
    // The first three planes are red, green and blue, so 10, 20, 30 reads as 0xFF0A141E. The
    // fourth becomes a separate alpha channel and leaves the layer opaque.
    rgb.set_composite({10, 20, 30, 40});
    const auto pic = load_psd_bytes(rgb.bytes());
    ASSERT_EQ(pic->layer_count(), 1);
    EXPECT_EQ(at(*pic, pic->layer_at(0), 3, 2), 0xFF0A141Eu);
    ASSERT_EQ(pic->alpha_channels.size(), 1);
    EXPECT_EQ(pic->alpha_channels[0]->name, "alpha");
    EXPECT_EQ(pic->alpha_channels[0]->tiles->tile(0, 0)->data[2 * 64 + 3], 40);

    PsdBuilder three;
    three.set_composite({1, 2, 3});
    EXPECT_EQ(at(*load_psd_bytes(three.bytes()), load_psd_bytes(three.bytes())->layer_at(0), 0, 0), 0xFF010203u);

    // In mode 1 the single gray plane feeds all three colours: 77 is 0x4D, hence 0xFF4D4D4D. The
    // second plane is already an extra one and becomes an alpha channel.
    PsdBuilder gray;
    gray.mode = 1;
    gray.channels = 2;
    gray.set_composite({77, 5});
    const auto g = load_psd_bytes(gray.bytes());
    EXPECT_EQ(at(*g, g->layer_at(0), 1, 1), 0xFF4D4D4Du);
    EXPECT_EQ(g->alpha_channels.size(), 1);
}

TEST(PsdReader, AThreeChannelFileWithLayersNeverReadsItsComposite)
{
    PsdBuilder b;
    b.layers = {layer_spec(0, 0, 3, 4, 50)};
    // These bytes are no valid composite, so the load succeeds only if the reader takes the pixels
    // from the layer and leaves this section alone.
    b.composite = "broken";
    const auto pic = load_psd_bytes(b.bytes());
    EXPECT_EQ(at(*pic, pic->layer_at(0), 0, 0), 0x31323334u);
    EXPECT_EQ(pic->alpha_channels.size(), 0);
    // A fourth channel exists only in the composite, so now that section has to be valid even
    // though the file has layers.
    b.channels = 4;
    b.resources = PsdBuilder::resource(1006, std::string("\x01", 1) + "m");
    b.set_composite({1, 2, 3, 9});
    const auto four = load_psd_bytes(b.bytes());
    ASSERT_EQ(four->alpha_channels.size(), 1);
    EXPECT_EQ(four->alpha_channels[0]->name, "m");
}

TEST(PsdReader, LayerRecordsOurWriterNeverWrites)
{
    PsdBuilder b;
    b.width = 150;
    b.height = 100;
    // An unaligned rectangle inside one tile, raw rows, an unknown channel id, another program's
    // blend key, a small mask not aligned to the tiles, and a current layer out of range.
    PsdLayerSpec l = layer_spec(70, 66, 100, 100, 9);
    // Index 1 is red. Its rows are stored raw with the value 7 in place of 9, while the other
    // channels keep the default encoding, so one layer mixes both. The size follows from the
    // rectangle: 100 - 66 = 34 wide, 100 - 70 = 30 high.
    l.channels[1].second = channel_data(plane(34, 30, 7), false);
    l.channels.push_back({5, channel_data(plane(34, 30, 1))});
    l.key = "newk";
    // Twenty bytes: top 70, left 5, bottom 80, right 15, the value 255 that holds outside the
    // rectangle, the flag byte and two bytes of padding. The flag byte 6 has bits 1 and 2 set, and
    // both mask flags are expected to be 1 below.
    l.mask = be32(70) + be32(5) + be32(80) + be32(15) + char(255) + char(6) + std::string(2, '\0');
    l.channels.push_back({-2, channel_data(plane(10, 10, 0))});
    // A layer without area still has channel entries, each just a two-byte compression code with
    // no rows after it: 1 for RLE, 0 for raw.
    PsdLayerSpec empty{0, 0, 0, 0, {{-1, be16(1)}, {0, be16(0)}}, "norm", "e", "", ""};
    b.layers = {l, empty};
    // Index 9 with only two layers: the load must still succeed, and layer 0 is expected to become
    // the current one.
    b.resources = PsdBuilder::resource(1024, be16(9));
    const auto pic = load_psd_bytes(b.bytes());
    const Layer* layer = pic->layer_at(0);
    EXPECT_EQ(layer->blend_key, make_blend_key("newk"));
    // Alpha is 9 - 1 = 8, red the raw 7, green 10 and blue 11. Right and bottom are exclusive, so
    // (99, 99) is the last painted pixel and (100, 99) is already empty.
    EXPECT_EQ(at(*pic, layer, 99, 99), 0x08070A0Bu);
    EXPECT_EQ(at(*pic, layer, 100, 99), 0u);
    EXPECT_EQ(at(*pic, layer, 66, 69), 0u);
    ASSERT_TRUE(layer->mask);
    // The first and last pixels of the mask's 10 x 10 plane are 0. One column further, at x = 15,
    // the value comes from the mask's default of 255.
    EXPECT_EQ(layer_mask_value_at(layer, 5, 70), 0);
    EXPECT_EQ(layer_mask_value_at(layer, 14, 79), 0);
    EXPECT_EQ(layer_mask_value_at(layer, 15, 79), 255);
    EXPECT_EQ(layer->mask->flags[0], 1);
    EXPECT_EQ(layer->mask->flags[1], 1);
    EXPECT_EQ(pic->current_layer(), layer);
}

// Loads through PsdLoader itself, because the switch between plain and banded conversion has to be
// set after construction and before load().
std::unique_ptr<Pic> load_psd_bytes_in_bands(const std::string& bytes, bool on_workers)
{
    c_read_stream in(new memory_stream(bytes));
    PsdLoader loader(get_tile_mgr(), in);
    loader.convert_on_workers = on_workers;
    return std::unique_ptr<Pic>(loader.load());
}

// Rows whose bytes change along and across them, transparent above `clear_above`.
std::vector<std::string> varied_plane(int width, int height, int id, int clear_above = 0)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        // A shift by one column, row or channel changes the byte by 7, 3 or 11 modulo 256, so
        // misplaced data can't compare equal by chance. The mask also wraps negative sums: id -1
        // at (0, 0) gives -11, stored as 245.
        for (int x = 0; x < width; ++x)
            row.push_back(char(id == -1 && y < clear_above ? 0 : (x * 7 + y * 3 + id * 11) & 0xFF));
        rows.push_back(row);
    }
    return rows;
}

// Layers of many tile rows, converted in bands on the workers, give the tiles of the plain order:
// a full layer off the tile grid with a transparent top, an 8-bit layer without green and a
// 1-bit layer without transparency.
TEST(PsdReader, LayersConvertedOnTheWorkersEqualThePlainConversion)
{
    PsdBuilder b;
    b.width = 300;
    b.height = 450;
    // The rectangle is 287 wide and 445 high and starts five rows above the picture. With the
    // first 100 layer rows clear, picture rows up to 94 are transparent: all of tile row 0 and
    // part of tile row 1.
    PsdLayerSpec full{-5, 3, 440, 290, {}, "norm", "a", "", ""};
    for (int id : {-1, 0, 1, 2})
        full.channels.push_back({id, channel_data(varied_plane(287, 445, id, 100))});
    // The suffix in the name is what marks the kind of layer here; nothing else in the record
    // does. Red is stored raw and the other two channels are not, so the bands meet both
    // encodings.
    PsdLayerSpec eight{10, 0, 450, 300, {}, "norm", "b[8bit]", "", ""};
    for (int id : {-1, 0, 2})
        eight.channels.push_back({id, channel_data(varied_plane(300, 440, id), id != 0)});
    PsdLayerSpec one{0, 64, 400, 200, {}, "norm", "c[1bit]", "", ""};
    one.channels.push_back({0, channel_data(varied_plane(136, 400, 0))});
    b.layers = {full, eight, one};
    const auto plain = load_psd_bytes_in_bands(b.bytes(), false);
    const auto banded = load_psd_bytes_in_bands(b.bytes(), true);
    ASSERT_EQ(banded->layer_count(), 3);
    for (int i = 0; i < 3; ++i) {
        const Tiles& p = *plain->layer_at(i)->image->base;
        const Tiles& q = *banded->layer_at(i)->image->base;
        for (int row = 0; row < plain->rows; ++row)
            for (int col = 0; col < plain->cols; ++col) {
                const Tile* x = p.tile(col, row);
                const Tile* y = q.tile(col, row);
                // Whether a tile has data must agree, and so must its size, before the bytes are
                // compared: these are ASSERTs so that memcmp never gets a null pointer or reads
                // past the shorter tile.
                ASSERT_EQ(!x->data, !y->data) << i << " " << col << "," << row;
                ASSERT_EQ(x->kind, y->kind);
                ASSERT_EQ(x->size, y->size);
                if (x->data) {
                    EXPECT_EQ(std::memcmp(x->data, y->data, x->size), 0) << i << " " << col << "," << row;
                }
            }
    }
    const Layer* layer = banded->layer_at(0);
    EXPECT_EQ(at(*banded, layer, 3, 40), 0u);
    // Equality alone would also hold if both orders were wrong in the same way, so one pixel is
    // worked out from the formula. Here u = 197 and v = 305 sum to 2294, giving alpha 235, red
    // 246, green 1 and blue 12: 0xEBF6010C.
    const int x = 200, y = 300, u = x - 3, v = y + 5;
    auto byte = [&](int id) { return uint32_t((u * 7 + v * 3 + id * 11) & 0xFF); };
    EXPECT_EQ(at(*banded, layer, x, y), byte(-1) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2));
}

// The message box takes code page 932: the texts arrive there as the person is to read them.
TEST(PsdReader, TheUnsupportedModeMessageReachesTheBoxInCodePage932)
{
    std::string text, caption;
    // The handler writes into the two local strings, so the previous one has to be put back before
    // they go out of scope.
    kvplatform::message_box_handler previous =
        kvplatform::set_message_box_handler([&](HWND, const char* t, const char* c, UINT) {
            text = t;
            caption = c;
            return 1;
        });
    PsdBuilder b;
    b.mode = 4;
    b.layers = {layer_spec(0, 0, 3, 4, 1)};
    b.set_composite({1, 2, 3});
    EXPECT_EQ(load_failure(b.bytes()), "error");
    kvplatform::set_message_box_handler(previous);
    EXPECT_EQ(text, kvplatform::utf8_to_cp932("対応していないモード"));
    EXPECT_EQ(caption, kvplatform::utf8_to_cp932("ファイルオープンエラー"));
}

TEST(PsdReader, DamagedAndUnsupportedFilesAreToldApart)
{
    // Despite its name, this holds the previous handler, which is put back at the end. The one
    // installed here answers 1 without showing a box, so cases that report a message don't stop
    // the run.
    kvplatform::message_box_handler quiet = kvplatform::set_message_box_handler([](HWND, const char*, const char*, UINT) { return 1; });
    struct Case {
        const char* what;
        std::function<void(PsdBuilder&)> change;
        const char* thrown;
    };
    // The expected text is "nop" for depths 16 and 32, the 36-byte mask and zip data, and "error"
    // for the rest, unsupported colour modes included. Cases about the composite clear the layers
    // first, since a three-channel file with layers doesn't read it.
    const Case cases[] = {
        {"depth 16", [](PsdBuilder& b) { b.depth = 16; }, "nop"},
        {"depth 32", [](PsdBuilder& b) { b.depth = 32; }, "nop"},
        {"depth 7", [](PsdBuilder& b) { b.depth = 7; }, "error"},
        {"CMYK", [](PsdBuilder& b) { b.mode = 4; }, "error"},
        {"palette", [](PsdBuilder& b) { b.mode = 2; }, "error"},
        {"side 0", [](PsdBuilder& b) { b.width = 0; }, "error"},
        {"side 30001", [](PsdBuilder& b) { b.height = 30001; }, "error"},
        {"57 channels", [](PsdBuilder& b) { b.channels = 57; }, "error"},
        {"bad resource", [](PsdBuilder& b) { b.resources = "8BIX" + std::string(8, '\0'); }, "error"},
        {"resource past its section", [](PsdBuilder& b) { b.resources = "8BIM" + be16(1000) + be16(0) + be32(100); }, "error"},
        {"inverted rectangle", [](PsdBuilder& b) { b.layers[0].bottom = -1; }, "error"},
        {"oversized rectangle", [](PsdBuilder& b) { b.layers[0].right = 70000; }, "error"},
        {"mask channel without mask", [](PsdBuilder& b) { b.layers[0].channels.push_back({-2, be16(0)}); }, "error"},
        {"mask of 36 bytes", [](PsdBuilder& b) { b.layers[0].mask = std::string(36, '\0'); }, "nop"},
        {"zip channel", [](PsdBuilder& b) { b.layers[0].channels[0].second = be16(2); }, "nop"},
        {"RLE row too long", [](PsdBuilder& b) { b.layers[0].channels[0].second = channel_data(plane(5, 3, 1)); }, "error"},
        {"extra block past its record", [](PsdBuilder& b) { b.layers[0].extra = "8BIMluni" + be32(5000); }, "error"},
        {"section type 9", [](PsdBuilder& b) { b.layers[0].extra = "8BIMlsct" + be32(4) + be32(9); }, "error"},
        {"composite zip", [](PsdBuilder& b) { b.layers.clear(); b.composite = be16(2); }, "nop"},
        {"composite cut", [](PsdBuilder& b) { b.layers.clear(); b.composite.resize(b.composite.size() - 1); }, "error"},
        {"no composite", [](PsdBuilder& b) { b.layers.clear(); b.composite.clear(); }, "error"},
        {"bad blend signature", [](PsdBuilder& b) { b.layers[0].key = std::string(4, '\0'); }, "error"},
    };
    // Each case starts from a fresh, valid file with one 4 x 3 layer and a composite. The change
    // comes last because some cases cut or clear what was just set.
    for (const Case& c : cases) {
        PsdBuilder b;
        b.layers = {layer_spec(0, 0, 3, 4, 1)};
        b.set_composite({1, 2, 3});
        c.change(b);
        EXPECT_EQ(load_failure(b.bytes()), c.thrown) << c.what;
    }
    kvplatform::set_message_box_handler(quiet);
}

// The process's address space in bytes, from the kernel's status of it.
int64_t address_space()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    return -1;
}

// AddressSanitizer reserves its shadow memory as it goes: it runs the check without the limit.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_TEST_UNDER_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KV_TEST_UNDER_ASAN)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif

// A 167 KB file whose header claims 30000 x 30000 pixels with an RLE composite: its row counts
// alone would take 180,000 bytes. It is refused with "error" before the picture is made, in a
// child process given 256 MB of address space beyond what it already has (the picture would
// take gigabytes). The child's exit code: 0 "error", 1 another text, 2 out of memory, 3 loaded.
TEST(PsdReader, AHeaderTooLargeForItsFileFailsWithoutMakingThePicture)
{
    PsdBuilder b;
    b.width = b.height = 30000;
    // The RLE code is followed by 171,008 bytes, fewer than the 3 x 30000 x 2 = 180,000 that the
    // row counts need, so the header and the length of the file are enough to refuse it.
    b.composite = be16(1) + std::string(167 * 1024, '\x01');
    const std::string bytes = b.bytes();
    // The limit can't be raised again by an ordinary process, and it would hamper later tests, so
    // it is set only in a child. The file's bytes are built beforehand and don't count against the
    // extra 256 MB.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int64_t used = address_space();
        const rlimit limit{rlim_t(used + (int64_t(256) << 20)), rlim_t(used + (int64_t(256) << 20))};
        // Exit code 4 means that the limit could not be set up, which keeps that apart from the
        // results of the load.
        if (kLimitAddressSpace && (used < 0 || setrlimit(RLIMIT_AS, &limit) != 0))
            _exit(4);
        int code = 3;
        try {
            load_psd_bytes(bytes);
        } catch (const char* text) {
            code = std::string(text) == "error" ? 0 : 1;
        } catch (const kv_bad_alloc&) {
            code = 2;
        } catch (const std::bad_alloc&) {
            code = 2;
        }
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
        // so the child neither repeats test output nor goes on with the remaining tests.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PsdReader, TruncatedOrFlippedFilesNeverCrash)
{
    // At 70 pixels wide the picture spans two tile columns, and the painted rectangle crosses
    // their border at x = 64. With a mask and an alpha channel added, the damage below can hit
    // those parts of the file too.
    Pic pic(get_tile_mgr(), 70, 40);
    Layer* layer = pic.layers.insert_new_layer(0);
    layer->name = "l";
    fill_layer_rect(pic, layer, 3, 3, 69, 39, 0xFF336699);
    layer->mask = new LayerMask(layer);
    fill_sc_rect(pic, *layer->mask->tiles, 0, 0, 10, 10, 7, 255);
    pic.alpha_channels.push_back(new AlphaChannel(&pic));
    const std::string bytes = psd_bytes(pic);
    // The intact file must load first; otherwise the errors expected from the shortened copies
    // would prove nothing.
    ASSERT_EQ(load_failure(bytes), "");
    // Tries every length below 64, then takes steps that grow with the size (2 from 64, 3 from
    // about 128), which keeps the number of loads small. An empty file counts as damaged too.
    for (size_t size = 0; size < bytes.size(); size += 1 + size / 64)
        EXPECT_EQ(load_failure(bytes.substr(0, size)), "error") << size;
    kvplatform::message_box_handler quiet = kvplatform::set_message_box_handler([](HWND, const char*, const char*, UINT) { return 1; });
    for (size_t i = 0; i < bytes.size(); i += 3)
        for (int bit : {0, 7}) {
            std::string flipped = bytes;
            flipped[i] = char(flipped[i] ^ (1 << bit));
            // A flipped bit may land in pixel data and still load, so success, a thrown text and
            // kv_bad_alloc all pass. An exception of another type escapes and fails the test.
            try {
                load_psd_bytes(flipped);
            } catch (const char*) {
            } catch (const kv_bad_alloc&) {
            }
        }
    kvplatform::set_message_box_handler(quiet);
}

}  // namespace
