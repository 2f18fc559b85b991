// The panels' guarded questions to the program: icon paths, layer queries, a folder's children
// and the conversion of the program's previews.
#include <QImage>

#include "kv_devu_qt/panels/host_calls.h"
#include "plugin/kv_devu_qt/test_host.h"

namespace kvdevu_test {
namespace {

using HostCallsTest = PluginTest;

TEST_F(HostCallsTest, CommandIconPathsComeFromTheDataFolder) {
    EXPECT_EQ(kvdevu::command_icon_path(1290), "C:\\kovral/icon/cmd/clear_layer.png");
    EXPECT_EQ(kvdevu::command_icon_path(1364), "C:\\kovral/icon/cmd/layer_move_down.png");
    EXPECT_EQ(kvdevu::command_icon_path(1282), "");
    host.block.host_op_table.get_app_string = nullptr;
    EXPECT_EQ(kvdevu::command_icon_path(1281), "/icon/new_layer.bmp");
    EXPECT_EQ(kvdevu::app_data_dir(), "");
}

TEST_F(HostCallsTest, LayerQueriesAnswerTheProgramOrTheirDefaults) {
    const int plain = host.add_layer(0, "ink");
    const int open = host.add_layer(0, "open", 1);
    const int closed = host.add_layer(0, "closed", 2);
    host.layer(plain)->has_mask = 1;
    host.layer(closed)->visible = 0;
    EXPECT_EQ(kvdevu::layer_name(plain), "ink");
    EXPECT_TRUE(kvdevu::layer_has_mask(plain));
    EXPECT_TRUE(kvdevu::layer_visible(plain));
    EXPECT_FALSE(kvdevu::layer_visible(closed));
    EXPECT_TRUE(kvdevu::is_open_folder(open));
    EXPECT_FALSE(kvdevu::is_closed_folder(open));
    EXPECT_TRUE(kvdevu::is_closed_folder(closed));
    EXPECT_TRUE(kvdevu::is_folder(closed));
    EXPECT_FALSE(kvdevu::is_folder(plain));
    EXPECT_EQ(kvdevu::picture_layer_count(0), 3);
    EXPECT_EQ(kvdevu::picture_layer_count(9), 0);  // the call fails
    EXPECT_EQ(kvdevu::layer_name(99), "");
    EXPECT_EQ(kvdevu::blend_mode_name(0, 0x6D726F6E), "norm");
    EXPECT_EQ(kvdevu::blend_mode_name(0, 1), "");

    host.clear_all_slots();
    EXPECT_EQ(kvdevu::layer_name(plain), "");
    EXPECT_FALSE(kvdevu::layer_visible(plain));
    EXPECT_FALSE(kvdevu::is_open_folder(open));
    EXPECT_EQ(kvdevu::picture_layer_count(0), 0);
    EXPECT_EQ(kvdevu::blend_mode_name(0, 0x6D726F6E), "?");
}

TEST_F(HostCallsTest, AFoldersChildrenAreItsDirectOnesFromTheTopDown) {
    // The flat list, bottom first: the folder's end marker, a layer, the sub-folder (end marker,
    // two layers, header), the folder's header, and a layer outside the folder.
    const int end = host.add_layer(0, "</Layer group>", 3);
    const int layer = host.add_layer(0, "layer");
    const int sub_end = host.add_layer(0, "</Layer group>", 3);
    const int sub_a = host.add_layer(0, "a");
    const int sub_b = host.add_layer(0, "b");
    const int sub = host.add_layer(0, "sub", 1);
    const int folder = host.add_layer(0, "folder", 1);
    const int outside = host.add_layer(0, "outside");
    for (int id : {end, layer, sub}) host.layer(id)->parent = folder;
    for (int id : {sub_end, sub_a, sub_b}) host.layer(id)->parent = sub;
    EXPECT_EQ(kvdevu::child_layers(folder), (std::vector<int>{sub, layer}));
    EXPECT_EQ(kvdevu::layers_under(0, -1), (std::vector<int>{outside, folder}));
    EXPECT_TRUE(kvdevu::child_layers(42).empty());
    host.block.host_op_table.is_layer_valid = nullptr;
    EXPECT_TRUE(kvdevu::child_layers(folder).empty());
}

TEST_F(HostCallsTest, PreviewsBecomeTopDownRgbaBitmapsReusedWhileTheSizeHolds) {
    const int id = host.add_layer(0, "ink");
    TestLayer& l = *host.layer(id);
    l.preview_width = 3;
    l.preview_height = 2;
    l.preview.assign(12 * 2, 0);  // stride 12: 9 bytes of pixels and 3 of padding
    const uint8_t bottom_first[3] = {1, 2, 3};
    std::memcpy(l.preview.data(), bottom_first, 3);
    l.preview[12] = 7;  // the top row's first blue

    LGraphics g(std::make_shared<RecordingGraphics>());
    std::shared_ptr<LBitmap> thumb = kvdevu::layer_thumbnail(&g, id, nullptr);
    ASSERT_NE(thumb, nullptr);
    auto* pixels = static_cast<MemoryBitmap*>(thumb->device());
    ASSERT_EQ(pixels->width, 3u);
    const std::vector<uint8_t> second_row(pixels->pixels.begin() + 12, pixels->pixels.begin() + 16);
    EXPECT_EQ(second_row, (std::vector<uint8_t>{3, 2, 1, 255}));
    EXPECT_EQ(pixels->pixels[2], 7);

    EXPECT_EQ(kvdevu::layer_thumbnail(&g, id, thumb), thumb);
    l.preview_width = 2;
    EXPECT_NE(kvdevu::layer_thumbnail(&g, id, thumb), thumb);
    // A layer without mask has no mask preview; null bits give no bitmap.
    EXPECT_EQ(kvdevu::layer_mask_thumbnail(&g, id, thumb), nullptr);
    EXPECT_EQ(kvdevu::image_from_pixels(&g, KvPixelDesc{}, thumb), nullptr);
    // Records that describe no preview are refused before anything is allocated.
    uint8_t pixel[4] = {};
    for (const KvPixelDesc bad : {KvPixelDesc{pixel, 3, 2, 8, 0}, KvPixelDesc{pixel, 1 << 20, 1 << 20, 3 << 20, 0},
                                  KvPixelDesc{pixel, -1, 2, 4, 0}})
        EXPECT_EQ(kvdevu::image_from_pixels(&g, bad, nullptr), nullptr) << bad.width << " x " << bad.height;
}

// The build draws the icons of the table into the program folder beside the library.
TEST(CommandIconsTest, TheProgramFolderHoldsEveryCommandIcon) {
    const std::string library = KV_DEVU_QT_LIBRARY;
    const std::string folder = library.substr(0, library.rfind('/')) + "/icon/";
    for (const char* file : {"new_layer.bmp", "del_layer.bmp", "new_folder.bmp", "cmd/clear_layer.png",
                             "cmd/layer_move_up.png", "cmd/layer_move_down.png"}) {
        const QImage icon(QString::fromStdString(folder + file));
        EXPECT_EQ(icon.size(), QSize(28, 28)) << file;
    }
}

}  // namespace
}  // namespace kvdevu_test
