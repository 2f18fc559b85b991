// The program's operations for the plug-ins over a real picture: two folders, a layer mask and
// base tiles of every kind, asked with valid ids, -1, a destroyed layer's id and ids past the
// tables; the quiet results of bad arguments (tiles outside the grid, buffers without room, a
// refused picture, a setting that is not a number, hues outside 0..359, a layer of another
// picture).
#include <QApplication>

#include <cstring>
#include <fstream>
#include <vector>

#include "app/plugin_host/host_ops.h"
#include "app/app_fixture.h"
#include "paint/canvas/app_commands.h"
#include "paint/color/color_mgr.h"
#include "paint/formats/psd_builder.h"
#include "paint/picture/pic_handles.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_mask.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/plugin_layer_notify.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "paint/tiles/tile_memory.h"
#include "paint/tiles/failing_allocator.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "platform/cp932.h"

using namespace paint;

namespace {

// Far above every handle these tests hand out, so it stands for an id past the tables. It also
// serves as a tile column and row far outside the grid.
constexpr int kPastTheTable = 1 << 20;

// Each test asks the operations through the filled table directly, with no plug-in library in
// between. The pictures and layers belong to the program the fixture runs; the test keeps plain
// pointers and deletes none of them.
class HostOpsTest : public testing::Test {
protected:
    // The table is filled before the program starts, so filling it needs no application object.
    // The layers are then built in an order the later index and parent checks rest on.
    HostOpsTest()
    {
        fill_host_ops(ops);
        fixture.start();
        // With tiles of 64 pixels, 192 by 128 makes a grid of 3 columns and 2 rows: valid columns
        // are 0 to 2 and valid rows 0 to 1. The tile tests take their edge cases from this.
        pic = fixture.app->new_picture(192, 128, 72, "A");
        other = fixture.app->new_picture(64, 64, 72, "B");
        // Bottom up: the picture's layer, a folder holding a layer, a second (closed) folder.
        base = pic->current_layer();
        inner_folder = pic->new_folder(pic->layer_count());
        // Layers are counted from the bottom, so a layer put in at the folder header's own index
        // lands directly below the header, which is inside the folder.
        inside = pic->new_layer(pic->index_of(inner_folder));
        second_folder = pic->new_folder(pic->layer_count());
        pic->rebuild_tree();
        // Set directly on the layer, not through an operation, so it leaves no undo record; it is
        // what has_mask reports later.
        base->mask = new LayerMask(base);
        // A destroyed layer keeps its id, marked invalid.
        Layer* gone = pic->new_layer(0);
        // The id has to be read before the deletion, because the pointer is not to be used once
        // the layer is gone.
        gone_id = gone->handle;
        pic_layer_ops(pic)->delete_layer(gone);
        // A deleted layer can live on in the undo history, so both histories are emptied before
        // gone_id counts as the id of a destroyed layer. The tests then also start without undo
        // steps of the set-up.
        pic->clear_undo();
        pic->clear_redo();
    }

    // Fills the base tiles of the layer: raw (0, 0), compressed (1, 0), one-bit (0, 1),
    // eight-bit (1, 1); (2, 1) stays without data.
    void fill_tiles(Layer* layer)
    {
        Tiles& grid = *layer->image->base;
        Tile* raw = grid.tile(0, 0);
        pic->tile_mgr->attach(raw);
        // The cast keeps the low 8 bits, so the pattern wraps: i = 36 gives 252 and i = 37 gives
        // 259 - 256 = 3. Neighbouring bytes differ, which makes a shifted copy visible.
        for (int i = 0; i < Tile::kFullBytes; ++i)
            raw->data[i] = static_cast<uint8_t>(i * 7);
        Tile* packed = grid.tile(1, 0);
        pic->tile_mgr->attach(packed);
        // Two long runs of one value each, so that compress() has something to gain and leaves the
        // tile in the run-length state the next check asks for.
        for (int i = 0; i < Tile::kFullBytes; ++i)
            packed->data[i] = static_cast<uint8_t>(i < Tile::kFullBytes / 2 ? 40 : 200);
        packed->compress();
        // A failed ASSERT leaves only this helper, not the test that called it; the one-bit and
        // eight-bit tiles would then stay unfilled and the later comparisons fail as well.
        ASSERT_EQ(packed->state, TILE_RLE);
        Tile* bits = grid.tile(0, 1);
        // The kind is set before attach(), and the loop below then writes the byte count of that
        // kind. Keep this order for the eight-bit tile too.
        bits->kind = TILE_BITS;
        pic->tile_mgr->attach(bits);
        bits->r = 1, bits->g = 2, bits->b = 3;
        // The first byte is 0xA5, binary 10100101, with both end bits set. The first pixel is
        // therefore set from whichever end the bits are read, and it shows the tile colour.
        for (int i = 0; i < Tile::kBitsBytes; ++i)
            bits->data[i] = static_cast<uint8_t>(0xA5 ^ i);
        Tile* alpha = grid.tile(1, 1);
        alpha->kind = TILE_ALPHA;
        pic->tile_mgr->attach(alpha);
        alpha->r = 9, alpha->g = 8, alpha->b = 7;
        for (int i = 0; i < Tile::kAlphaBytes; ++i)
            alpha->data[i] = static_cast<uint8_t>(i);
    }

    KvHostOps ops{};
    AppFixture fixture;
    Pic* pic = nullptr;
    Pic* other = nullptr;
    Layer* base = nullptr;
    Layer* inner_folder = nullptr;
    Layer* inside = nullptr;
    Layer* second_folder = nullptr;
    int gone_id = -1;
};

// The neutral result differs from call to call: 0 for flags and values, -1 for ids, null for a
// tile and 1 for the picture mode. Output records are to keep what the caller put in them, except
// for the mask image, which is emptied.
TEST_F(HostOpsTest, InvalidIdsGiveTheNeutralResultAndTouchNothing)
{
    ASSERT_NE(pic, nullptr);
    for (int id : {-1, gone_id, kPastTheTable}) {
        EXPECT_EQ(ops.is_layer_valid(id), 0) << id;
        KvLayerInfo info;
        // Every byte becomes 0x5A, so an untouched four-byte opacity reads 0x5A5A5A5A. A call that
        // cleared or partly filled the record would change it.
        std::memset(&info, 0x5A, sizeof info);
        EXPECT_EQ(ops.get_layer_info(id, &info), 0);
        EXPECT_EQ(info.opacity, 0x5A5A5A5A) << "left untouched";
        EXPECT_EQ(ops.get_layer_property(id, 1), 0);
        EXPECT_EQ(ops.get_layer_picture(id), -1);
        EXPECT_EQ(ops.get_folder_end(id), -1);
        EXPECT_EQ(ops.get_parent_folder(id), -1);
        // Room for one decoded tile: 64 x 64 pixels at 4 bytes each is 16384.
        uint8_t scratch[16384];
        EXPECT_EQ(ops.get_layer_tile(id, 0, 0, scratch), nullptr);
        // The address only has to be non-null, so that a call which clears it can be told from one
        // that leaves it alone. The record goes through both image calls, so the width must be
        // checked between them.
        KvPixelDesc image{reinterpret_cast<uint8_t*>(&info), 7, 7, 24, 0};
        ops.get_layer_image(id, &image);
        EXPECT_EQ(image.width, 7) << "an invalid layer leaves the record as it was";
        ops.get_layer_mask_image(id, &image);
        EXPECT_EQ(image.bits, nullptr);
        EXPECT_EQ(image.width, 0);
        // These three return nothing to compare; the test passes if they come back without harm
        // for an id that names no layer.
        ops.set_layer_property(id, 2, 10);
        ops.move_layer_before(id, base->handle);
        ops.mask_to_selection(id, 0);
    }
    // The destroyed id belongs to a layer, so the picture calls are asked only with -1 and the id
    // past the table.
    for (int id : {-1, kPastTheTable}) {
        EXPECT_EQ(ops.is_picture_valid(id), 0);
        KvPictureInfo info;
        info.layer_count = 77;
        EXPECT_EQ(ops.get_picture_info(id, &info), 0);
        EXPECT_EQ(info.layer_count, 77);
        EXPECT_EQ(ops.get_layer_at(id, 0), -1);
        EXPECT_EQ(ops.get_active_layer(id), -1);
        EXPECT_EQ(ops.get_active_channel(id), -1);
        EXPECT_EQ(ops.get_picture_int(id, 1), 0);
        EXPECT_EQ(ops.get_tile_version(id, 0, 0), 0);
        EXPECT_EQ(ops.get_picture_mode(id), 1);
        KvPixelDesc image{nullptr, 5, 5, 5, 0};
        ops.get_picture_image(id, 0, &image);
        EXPECT_EQ(image.width, 5);
    }
}

TEST_F(HostOpsTest, ValidIdsDescribeThePictureAndItsLayers)
{
    const int id = pic->handle;
    KvPictureInfo info{};
    ASSERT_EQ(ops.get_picture_info(id, &info), 1);
    EXPECT_STREQ(info.name, pic->file_name.c_str());
    EXPECT_EQ(info.layer_count, pic->layer_count());
    EXPECT_EQ(ops.get_layer_at(id, 0), pic->layer_at(0)->handle);
    // Valid indexes end at layer_count() - 1, so the count itself is the first one refused.
    EXPECT_EQ(ops.get_layer_at(id, pic->layer_count()), -1);
    // The answers fit together: key 1 is the width 192, and key 3's 64 divides 192 by 128 into the
    // 3 columns of key 4 and the 2 rows of key 5. A key without a meaning here, 9, gives 0.
    EXPECT_EQ(ops.get_picture_int(id, 1), 192);
    EXPECT_EQ(ops.get_picture_int(id, 3), 64);
    EXPECT_EQ(ops.get_picture_int(id, 4), 3);
    EXPECT_EQ(ops.get_picture_int(id, 5), 2);
    EXPECT_EQ(ops.get_picture_int(id, 9), 0);

    KvLayerInfo layer{};
    ASSERT_EQ(ops.get_layer_info(base->handle, &layer), 1);
    EXPECT_EQ(layer.has_mask, 1);
    EXPECT_EQ(layer.section_kind, 0);
    EXPECT_EQ(layer.opacity, 255);
    ASSERT_EQ(ops.get_layer_info(inner_folder->handle, &layer), 1);
    EXPECT_EQ(layer.section_kind, 1);
    EXPECT_EQ(ops.get_layer_picture(inside->handle), id);
    EXPECT_EQ(ops.get_parent_folder(inside->handle), inner_folder->handle);
    EXPECT_EQ(ops.get_parent_folder(base->handle), -1);
    // A folder's end is a layer entry with a handle of its own, so the plug-in gets an id it can
    // pass on. A layer that is no folder gives -1, like an invalid id.
    const int end = ops.get_folder_end(inner_folder->handle);
    EXPECT_EQ(end, pic->find_folder_end(inner_folder)->handle);
    EXPECT_EQ(ops.get_folder_end(inside->handle), -1) << "not a folder";

    EXPECT_EQ(ops.blend_mode_count(3), 18);
    EXPECT_EQ(ops.blend_mode_key(9, 0), 0x6D726F6E);
    // A key packs four characters with the first in the lowest byte: 0x206C756D holds 6D, 75, 6C,
    // 20 from low to high. With 18 modes the valid indexes are 0 to 17, so 18 and -1 are refused.
    EXPECT_EQ(ops.blend_mode_key(0, 1), 0x206C756D);  // "mul "
    EXPECT_EQ(ops.blend_mode_key(0, 18), -1);
    EXPECT_EQ(ops.blend_mode_key(0, -1), -1);
    EXPECT_EQ(ops.get_layer_property(base->handle, 4), 0x6D726F6E);
    EXPECT_EQ(ops.get_layer_property(base->handle, 16), 0) << "bit 16 is only a notification";
    EXPECT_EQ(ops.get_layer_property(inner_folder->handle, 64), 1);

    // A layer without a preview: bits, width and height zeroed.
    ASSERT_EQ(inside->thumbnail, nullptr);
    // The record starts with non-null bits and a size of 3 by 3, so the zeros below must have been
    // written by the call. This differs from an invalid id, which leaves the record as it was.
    KvPixelDesc preview{reinterpret_cast<uint8_t*>(&layer), 3, 3, 12, 0};
    ops.get_layer_image(inside->handle, &preview);
    EXPECT_EQ(preview.bits, nullptr);
    EXPECT_EQ(preview.width, 0);
    EXPECT_EQ(preview.height, 0);
    KvPixelDesc composite{};
    ops.get_picture_image(id, 0, &composite);
    EXPECT_NE(composite.bits, nullptr);
    // The image is 3 pixels wider than the 192 of the picture, so its width has to be taken from
    // this record and not from the picture's own size.
    EXPECT_EQ(composite.width, 195);
}

TEST_F(HostOpsTest, FolderStateChangesWithoutUndoAndIsTold)
{
    std::vector<int> told;
    // The listener is shared by the whole program and captures a local vector by reference. It
    // must be replaced with an empty one before the test ends, or a later change would write into
    // a vector that no longer exists.
    plugin_layer_listener().layer_section = [&](int handle) { told.push_back(handle); };
    const bool could_undo = pic->can_undo();
    pic->set_current_layer(base);
    ops.set_layer_property(inner_folder->handle, 64, 2);
    EXPECT_EQ(inner_folder->section_type, SECTION_CLOSED_FOLDER);
    EXPECT_EQ(pic->can_undo(), could_undo) << "no undo record";
    EXPECT_EQ(told, std::vector<int>{inner_folder->handle});
    ops.set_layer_property(inner_folder->handle, 16, 1);
    EXPECT_EQ(told.size(), 1u) << "bit 16 sets nothing";
    plugin_layer_listener() = plugin_layer_sink{};

    // Only the low byte is kept: 0x180 is 384, and 384 - 256 leaves 128, or 0x80. Unlike the
    // folder state, an opacity change can be undone.
    ops.set_layer_property(base->handle, 2, 0x180);
    EXPECT_EQ(base->opacity, 0x80);
    EXPECT_TRUE(pic->can_undo());
}

// The expected pixels come from the engine's own decoders, so the two paths are held to the same
// 16384 bytes. A raw tile is answered with the address of its own data and every decoded kind with
// the scratch buffer, so a caller must read from the returned pointer.
TEST_F(HostOpsTest, EveryTileKindEqualsTheEnginesOwnDecode)
{
    fill_tiles(base);
    const Tiles& grid = *base->image->base;
    uint8_t scratch[16384];
    uint8_t expected[16384];
    // Raw: the tile's own pixels.
    EXPECT_EQ(ops.get_layer_tile(base->handle, 0, 0, scratch), grid.tile(0, 0)->data);
    grid.tile(1, 0)->decode_rgba(expected);
    ASSERT_EQ(ops.get_layer_tile(base->handle, 1, 0, scratch), scratch);
    EXPECT_EQ(std::memcmp(scratch, expected, sizeof expected), 0);
    grid.tile(0, 1)->unpack_bits_to_rgba(expected);
    ASSERT_EQ(ops.get_layer_tile(base->handle, 0, 1, scratch), scratch);
    EXPECT_EQ(std::memcmp(scratch, expected, sizeof expected), 0);
    EXPECT_EQ(scratch[0], 3) << "blue of the tile colour";
    grid.tile(1, 1)->unpack_alpha_to_rgba(expected);
    ASSERT_EQ(ops.get_layer_tile(base->handle, 1, 1, scratch), scratch);
    EXPECT_EQ(std::memcmp(scratch, expected, sizeof expected), 0);
    // Tile (2, 1) is the last one in the grid but was given no data, while column 3 is the first
    // past the grid. Both give null, so a caller cannot tell them apart by the result.
    EXPECT_EQ(ops.get_layer_tile(base->handle, 2, 1, scratch), nullptr) << "no data";
    EXPECT_EQ(ops.get_layer_tile(base->handle, 3, 0, scratch), nullptr) << "outside the grid";
    EXPECT_EQ(ops.get_layer_tile(base->handle, 0, -1, scratch), nullptr);
}

// One damaged tile; bytes is both the size the tile claims and the size really allocated, so a
// decoder reading a full plane would run past the block.
struct UnreadableTile {
    uint8_t kind;
    uint8_t state;
    uint32_t bytes;
};

// A tile the engine cannot read gives null, not the scratch's leftovers or a buffer of unknown
// layout: bit and alpha planes one byte short, and a state no tile has.
TEST_F(HostOpsTest, UnreadableTilesGiveNull)
{
    Tile* tile = base->image->base->tile(2, 1);
    const UnreadableTile cases[] = {
        {TILE_BITS, TILE_RAW, Tile::kBitsBytes - 1},
        {TILE_ALPHA, TILE_RAW, Tile::kAlphaBytes - 1},
        {TILE_FULL, 2, Tile::kFullBytes},
    };
    uint8_t scratch[16384];
    for (const UnreadableTile& c : cases) {
        tile->kind = c.kind;
        tile->state = c.state;
        tile->size = c.bytes;
        // The tile borrows this block for a single question. It is freed and the pointer cleared
        // in each round, so that the tile never holds freed memory when the next round or the
        // fixture's clean-up looks at it.
        tile->data = static_cast<uint8_t*>(tile_malloc(c.bytes));
        std::memset(tile->data, 0xFF, c.bytes);
        EXPECT_EQ(ops.get_layer_tile(base->handle, 2, 1, scratch), nullptr) << int(c.kind) << " " << int(c.state);
        tile_free(tile->data);
        tile->data = nullptr;
        tile->size = 0;
    }
    // Back to an ordinary empty tile, because the picture is still torn down after the test with
    // this tile in its grid.
    tile->kind = TILE_FULL;
    tile->state = TILE_RAW;
}

TEST_F(HostOpsTest, TileRecordsOutsideTheGridAnswerZero)
{
    const int id = pic->handle;
    // Naming the pair type in the first element lets the others be bare braces. Each pair breaks
    // one limit by one step, save the last, which is far outside both ways.
    for (auto [column, row] : {std::pair{3, 0}, {0, -1}, {-1, 0}, {0, 2}, {kPastTheTable, kPastTheTable}}) {
        EXPECT_EQ(ops.get_tile_version(id, column, row), 0) << column << "," << row;
        EXPECT_EQ(ops.get_tile_state(id, column, row), 0) << column << "," << row;
    }
    EXPECT_EQ(ops.get_tile_version(id, 2, 1), static_cast<int>(pic->tile_info(2, 1).version));
}

TEST_F(HostOpsTest, StringsAreCutAndShortBuffersStayUntouched)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // A size of 0 or below leaves no room even for the terminator, so nothing may be written and
    // all eight marks stay.
    ops.get_app_string(3, buffer, 0);
    ops.get_blend_mode_name(0, 0x6D726F6E, buffer, 0);
    ops.get_app_string(3, buffer, -5);
    EXPECT_EQ(std::string(buffer, 8), "xxxxxxxx");
    ops.get_app_string(3, nullptr, 100);
    ops.get_blend_mode_name(0, 0x6D726F6E, nullptr, 100);

    // The size counts the terminator: 4 leaves three characters and a zero in bytes 0 to 3, and
    // byte 4 keeps its mark.
    ops.get_app_string(3, buffer, 4);
    EXPECT_EQ(std::string(buffer), get_app_dir_string().substr(0, 3));
    EXPECT_EQ(buffer[4], 'x');
    ops.get_app_string(7, buffer, 8);
    EXPECT_STREQ(buffer, "");
    ops.get_blend_mode_name(0, 0x12345678, buffer, 8);
    EXPECT_STREQ(buffer, "?");
}

// GIMP writes names in UTF-8 in the name field and again in a Unicode name. Opened through the
// plug-in's call, they reach the plug-in's layer panel through the layer record in code page 932,
// '?' for a character it lacks, as the program's own layer panel shows them.
TEST_F(HostOpsTest, NamesFromGimpReachThePluginInCodePage932)
{
    const std::vector<std::string> names = {"中文图层", "한국어 레이어", "フォルダ", "レイヤー ✓"};
    PsdBuilder file;
    for (const std::string& name : names) {
        const std::u16string text = QString::fromStdString(name).toStdU16String();
        // The block is the count of UTF-16 units in four bytes, then two bytes for each unit. A
        // name of four characters such as the first gives 4 + 4 x 2 = 12 bytes, the length written
        // in front of it.
        std::string block = be32(int64_t(text.size()));
        for (const char16_t c : text)
            block += be16(c);
        PsdLayerSpec layer;
        layer.name = name;
        layer.extra = "8BIMluni" + be32(int64_t(block.size())) + block;
        file.layers.push_back(layer);
    }
    file.set_composite({1, 2, 3});
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before open_picture reads it.
    std::ofstream(fixture.native("gimp.psd"), std::ios::binary) << file.bytes();
    const int id = ops.open_picture(fixture.path("gimp.psd").c_str());
    ASSERT_GE(id, 0);
    const std::vector<std::string> shown = {"中文??", "??? ???", "フォルダ", "レイヤー ?"};
    for (size_t i = 0; i < shown.size(); ++i) {
        const int layer_id = ops.get_layer_at(id, int(i));
        KvLayerInfo info{};
        ASSERT_EQ(ops.get_layer_info(layer_id, &info), 1);
        EXPECT_EQ(std::string(info.name), kvplatform::utf8_to_cp932(shown[i])) << shown[i];
        // The layer itself already holds the code page 932 bytes, so the name is converted on
        // opening and the record only passes it on.
        EXPECT_EQ(layer_by_handle(layer_id)->name, kvplatform::utf8_to_cp932(shown[i])) << shown[i];
    }
}

TEST_F(HostOpsTest, NewPicturesAndTheirRefusal)
{
    EXPECT_EQ(ops.new_picture(0, 100, nullptr), -1);
    EXPECT_EQ(ops.new_picture(100, 30001, nullptr), -1);
    const int id = ops.new_picture(40, 30, nullptr);
    ASSERT_GE(id, 0);
    EXPECT_EQ(ops.get_picture_int(id, 1), 40);
    // The folder is given without a separator at its end; the picture's folder below has one
    // added.
    const KvNewPictureDesc desc{"C:\\pictures", "named", 300.0};
    const int named = ops.new_picture(40, 30, &desc);
    auto* made = dynamic_cast<Pic*>(get_picture_by_handle(named));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->dpi(), 300);
    EXPECT_EQ(made->folder, "C:\\pictures\\");
    EXPECT_EQ(ops.get_app_state(5, -1), named) << "the new picture is current";
    EXPECT_EQ(ops.open_picture("C:\\no such file.png"), -1);
}

// The command runner is a plain function pointer and cannot capture anything, so the commands it
// receives are collected in a global.
std::vector<int32_t> g_host_commands;
void record_host_command(int32_t id) { g_host_commands.push_back(id); }

// What a plug-in passes beyond what the program holds is refused or brought in, and no call
// throws: a resolution past the 16.16 range, a picture memory cannot hold, relative command ids
// past the int range. A given folder keeps the separator it is written with.
TEST_F(HostOpsTest, OutsideValuesAreRefusedOrBroughtInWithoutThrowing)
{
    const KvNewPictureDesc slashed{"C:/pics", "named", 40000.0};
    auto* made = dynamic_cast<Pic*>(get_picture_by_handle(ops.new_picture(40, 30, &slashed)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->folder, "C:/pics/");
    // The resolution is stored with 16 fraction bits: 40000 x 65536 is 2621440000, beyond a signed
    // 32-bit value, so it is brought down to 32767 x 65536 = 2147418112.
    EXPECT_EQ(made->resolution[0], 32767 * 65536);
    fixture.messages.clear();
    const int pictures = fixture.app->open_pictures.size();
    int made_id = 0;
    {
        // Allocation fails only inside this block; the destructor ends it, so that the checks
        // after it can allocate again. made_id starts at 0 so that -1 must come from the call.
        const FailingAllocator no_memory(0);
        EXPECT_NO_THROW(made_id = ops.new_picture(40, 30, nullptr));
    }
    EXPECT_EQ(made_id, -1);
    EXPECT_EQ(fixture.messages.size(), 1u);
    EXPECT_EQ(fixture.app->open_pictures.size(), pictures);

    const command_runner previous = set_command_runner(record_host_command);
    // A plug-in's command ids are relative and 0x8000 is added. Here the sum would pass the int
    // range, so the command is dropped; the next call's sum is exactly 0x7FFFFFFF and is the one
    // recorded.
    ops.run_command(0x7FFFFFFF);
    ops.run_command(0x7FFFFFFF - 0x8000);
    set_command_runner(previous);
    EXPECT_EQ(g_host_commands, std::vector<int32_t>{0x7FFFFFFF});
    int state[2] = {7, 7};
    ops.get_command_state(0x7FFFFFFF, state);
    EXPECT_EQ(state[0], 0);
    EXPECT_EQ(state[1], 0);
}

TEST_F(HostOpsTest, SettingsColoursAndStates)
{
    ops.set_config_int("kv_devu_test_scale", 150);
    EXPECT_EQ(ops.get_config_int("kv_devu_test_scale", 100), 150);
    EXPECT_EQ(ops.get_config_int("kv_devu_missing", 42), 42);
    get_config()->main_store()->set_string("kv_devu_test_text", "abc");
    EXPECT_EQ(ops.get_config_int("kv_devu_test_text", 42), 42) << "a stored text that is no number";

    // Hues are brought into 0 to 359 by whole turns: 400 - 360 = 40, -30 + 360 = 330, and 720 is
    // two turns, so 0. Saturation is cut to its low byte instead, 0x1FF to 0xFF.
    for (auto [given, kept] : {std::pair{400, 40}, {-30, 330}, {359, 359}, {720, 0}}) {
        const KvHsvColor hsv{given, 0x1FF, 200};
        ops.set_color_hsv(0, &hsv);
        KvHsvColor out{};
        ops.get_color_hsv(&out, 0);
        EXPECT_EQ(out.h, kept) << given;
        EXPECT_EQ(out.s, 0xFF) << "the low 8 bits";
        EXPECT_EQ(out.v, 200);
    }
    const uint8_t rgb[3] = {10, 20, 30};
    ops.set_color_rgb(1, rgb);
    uint8_t back[3] = {};
    EXPECT_EQ(ops.get_color_rgb(back, 1), back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{10, 20, 30}));

    ops.color_slot_op(1, 1);
    EXPECT_EQ(ops.get_app_state(1, -1), 1);
    ops.color_slot_op(0, 77);
    EXPECT_EQ(ops.get_app_state(0, -1), 77);
    EXPECT_EQ(ops.get_app_state(2, -1), 0);
    // A state key without a value of its own returns the caller's default, here -7, where key 2
    // answers 0 whatever default is passed.
    EXPECT_EQ(ops.get_app_state(3, -7), -7);
    EXPECT_EQ(ops.get_app_state(4, -1), layer_mask_edit_mode ? 1 : 0);

    int state[2] = {5, 5};
    // The relative id is 34160 - 32768 = 1392. The second value follows the layer mask edit mode
    // and is compared with the mode itself, so the test does not depend on how it was left.
    ops.get_command_state(34160 - 0x8000, state);
    EXPECT_EQ(state[1], layer_mask_edit_mode ? 1 : 0);
    ops.get_command_state(34160 - 0x8000, nullptr);
}

TEST_F(HostOpsTest, ALayerOfAnotherPictureChangesNeitherTheChannelNorTheSelection)
{
    Layer* foreign = other->current_layer();
    ASSERT_NE(foreign, nullptr);
    // Opaque, so that a selection made from it would show.
    Tile* opaque = foreign->image->base->tile(0, 0);
    other->tile_mgr->attach(opaque);
    std::memset(opaque->data, 255, Tile::kFullBytes);
    ops.set_active_channel(pic->handle, foreign->handle);
    EXPECT_EQ(pic->current_channel, nullptr);
    EXPECT_EQ(ops.get_active_channel(pic->handle), -1);
    ops.select_layer_alpha(pic->handle, foreign->handle, 0);
    ops.subtract_layer_alpha(pic->handle, foreign->handle);
    // A left edge of -1 means there is no selection, so neither call took anything from the opaque
    // foreign layer.
    EXPECT_EQ(pic->selection_left(), -1);

    // The picture's own layer works; an invalid channel then clears it.
    ops.set_active_channel(pic->handle, inside->handle);
    EXPECT_EQ(ops.get_active_channel(pic->handle), inside->handle);
    ops.set_active_channel(pic->handle, -1);
    EXPECT_EQ(pic->current_channel, nullptr);

    fill_tiles(base);
    ops.select_layer_alpha(pic->handle, base->handle, 0);
    EXPECT_GE(pic->selection_left(), 0);
    // A foreign layer is ignored here too; the picture's own layer then shows that the same call
    // does work.
    ops.set_active_layer(pic->handle, foreign->handle);
    EXPECT_NE(pic->current_layer(), foreign);
    ops.set_active_layer(pic->handle, inside->handle);
    EXPECT_EQ(ops.get_active_layer(pic->handle), inside->handle);
}

// The first questions are asked before any fixture exists, so the table must answer without an
// application, a colour manager or a settings store. The fixture is made only afterwards, for the
// case of a running program with no picture.
TEST(HostOpsWithoutPictureTest, CurrentPictureIsZeroAndColoursAreZeros)
{
    KvHostOps ops{};
    fill_host_ops(ops);
    KvHsvColor hsv{1, 2, 3};
    ops.get_color_hsv(&hsv, 0);
    EXPECT_EQ(hsv.h + hsv.s + hsv.v, 0) << "no colour manager";
    EXPECT_EQ(ops.get_app_state(1, -3), -3);
    EXPECT_EQ(ops.get_config_int("any", 9), 9);
    AppFixture fixture;
    fixture.start();
    EXPECT_EQ(ops.get_app_state(5, -1), 0) << "0, not -1, without a current picture";
}

}  // namespace
