#pragma once
// A program for the plug-in's tests: an interface block whose host operations are plain
// functions over in-memory pictures and layers, two colour slots, settings, command states and
// a log of the calls; any slot can be cleared to test the plug-in without it. Running a command
// or changing a colour tells the plug-in through its entry points, as the program does.
// PluginHarness loads the built library and hands it the block; the panel tests use the
// library's static twin (init_plugin) with the same host.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin_api/kv_devu_api.h"
#include "plugin/kv_devu_qt/toolkit_fixture.h"

namespace kvdevu_test {

struct TestLayer {
    int id = -1;
    int picture = 0;
    std::string name;
    int section_kind = 0;  // 0 layer, 1 open folder, 2 closed folder, 3 end marker
    int visible = 1;
    int has_mask = 0;
    int parent = -1;
    int opacity = 255;
    int blend = 0x6D726F6E;  // "norm"
    int clipping = 0;
    int protect_alpha = 0;
    int pixel_kind = 0;  // 0 colour, 1 one-bit, 2 eight-bit
    int vector_layer = 0;
    bool deleted = false;
    // A bottom-up BGR preview.
    int preview_width = 0;
    int preview_height = 0;
    std::vector<uint8_t> preview;
    // 64 x 64 tiles of 4 bytes a pixel by (column, row).
    std::map<std::pair<int, int>, std::vector<uint8_t>> tiles;
};

class TestHost {
public:
    TestHost();
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    static TestHost* current();

    // Every host slot null (both tables).
    void clear_all_slots();

    // A picture's flat list, bottom first; layers get ids in order.
    int add_layer(int picture, std::string name, int section_kind = 0, int parent = -1);
    // The layer, null for an unknown or deleted one.
    TestLayer* layer(int id);
    // Takes the layer out of its picture's list; it stays valid, as a layer that an undo record
    // keeps (the plug-in is not told).
    void take_out_layer(int id);
    // Takes the layer out and destroys it: its id is no longer valid (the plug-in is not told).
    void delete_layer(int id);
    // Puts a layer taken out back at the list index, as undo does (the plug-in is not told).
    void restore_layer(int id, int index);
    // Moves a layer to a list index within its picture, then tells the plug-in.
    void move_layer_to(int id, int index);

    // The program's side of setting a colour: stored, then the plug-in is told.
    void set_rgb(int slot, uint8_t r, uint8_t g, uint8_t b);
    void set_hsv(int slot, int h, int s, int v);
    void set_active_slot(int slot);
    void set_mask_grey(int grey);

    // A program window the plug-in binds for a panel index (-2 a popup).
    TestWindow* open_window(int panel_index, float w = 200, float h = 300);
    LRootControl* root(TestWindow* w) { return root_of(&w->binding); }

    KvDevuApi block{};
    std::vector<std::unique_ptr<TestWindow>> windows;

    // Program state.
    std::vector<TestLayer> layers;
    std::map<int, std::vector<int>> pictures;  // flat lists, index 0 at the bottom
    std::map<int, int> active_layer;           // by picture
    std::map<int, int> active_channel;         // by picture
    int active_picture = -1;
    int dress_up = 0;
    int picture_mode = 1;
    std::vector<std::pair<int, std::string>> blend_modes = {{0x6D726F6E, "norm"}, {0x206C756D, "mul "}};
    uint8_t rgb[2][3] = {{0, 0, 0}, {255, 255, 255}};
    KvHsvColor hsv[2] = {{0, 0, 0}, {0, 0, 255}};
    int active_slot = 0;
    int transparent_mode = 0;
    int mask_grey = 255;
    int mask_edit = 0;
    std::map<std::string, int> config;
    std::map<int, std::pair<int, int>> command_state;  // id: enabled, checked; absent: enabled
    std::string app_dir = "C:\\kovral";
    // The grey the program keeps when asked for a level (identity by default).
    std::function<int(int)> accept_grey = [](int g) { return g; };
    // The plug-in is told of colour changes.
    bool notify = true;

    std::vector<std::string> calls;  // "run 1392", "slot_op 1 0", "set_rgb 0 127 0 0", ...
    std::vector<int> commands_run;
    int picture_info_reads = 0;  // how often the plug-in read a picture's layer count

    // The plug-in's entry points as the block holds them.
    KvDevuEntry& entries() { return block.entries; }
    int count_calls(const std::string& prefix) const;

private:
    void fill_tables();
};

// The built library, loaded once per process as the program loads it.
struct PluginHarness {
    PluginHarness();
    // kv_devu_init of the built library with the host's block.
    void init(TestHost& host) const;
    void* handle = nullptr;
    kv_devu_get_api_version_fn version = nullptr;
    kv_devu_init_fn init_fn = nullptr;
};

// The library's static twin started with a fresh host for each test, and ended after it.
struct PluginTest : ::testing::Test {
    PluginTest();
    ~PluginTest() override;

    // A bound panel window whose root draws into a recording back end.
    TestWindow* open_panel(int panel_index, float w = 200, float h = 300);
    void idle_tick();
    // One paint of the window through its binding (a recording back end given when it has none).
    void paint(TestWindow* w);
    RecordingGraphics& recording(TestWindow* w);
    // A press and release at window coordinates.
    void click(TestWindow* w, float x, float y);

    TestHost host;
};

}  // namespace kvdevu_test
