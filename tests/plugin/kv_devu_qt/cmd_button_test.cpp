// Command buttons: the enabled state polled on idle, the command run on release, popups closed
// after a menu entry, and the icon of a bitmap button at the layer panel's scale.
#include <filesystem>
#include <fstream>

#include "kv_devu_qt/panels/cmd_button.h"
#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/toolkit/popup_manager.h"
#include "plugin/kv_devu_qt/test_host.h"

namespace kvdevu_test {
namespace {

struct CmdButtonTest : PluginTest {
    CmdButtonTest() {
        window = open_panel(7, 100, 100);  // an empty root to hold the buttons
    }
    // The button joins the root before its rectangle is set, and its dock is 0, so it keeps the 18
    // x 18 rectangle given here; the first test checks that width.
    template <class Button>
    std::shared_ptr<Button> place(std::shared_ptr<Button> button) {
        button->dock = 0;
        host.root(window)->add_child(button);
        button->set_rect({10, 10, 18, 18});
        return button;
    }
    TestWindow* window;
};

TEST_F(CmdButtonTest, ADisabledCommandFadesItsButtonAtTheNextIdleTickAndTakesNoPress) {
    auto button = place(kvdevu::make_cmd_button(1393));
    EXPECT_EQ(button->width, 18);
    host.command_state[1393] = {0, 0};
    // Changing the program's state does nothing to the button by itself; input_enabled follows
    // when idle_tick polls the command.
    EXPECT_TRUE(button->input_enabled);
    idle_tick();
    EXPECT_FALSE(button->input_enabled);
    click(window, 15, 15);
    EXPECT_TRUE(host.commands_run.empty());
    paint(window);
    EXPECT_EQ(recording(window).count(RecordingGraphics::Op::draw_rect), 0);  // no frame while disabled

    host.command_state[1393] = {1, 0};
    idle_tick();
    EXPECT_TRUE(button->input_enabled);
    click(window, 15, 15);
    EXPECT_EQ(host.commands_run, std::vector<int>{1393});
}

TEST_F(CmdButtonTest, AMenuEntryRunsOnceOnReleaseAndClosesThePopup) {
    kvdevu::PopupManager& popups = kvdevu::KVPlugin::instance()->popup_manager;
    // The first pass releases over the entry, the second after the pointer has left it. The
    // command must run once in both, although moving off has already cleared pressed.
    for (bool move_off : {false, true}) {
        host.commands_run.clear();
        auto menu = std::make_shared<LContainer>();
        auto entry = kvdevu::make_cmd_button(1290);
        menu->add_child(entry);
        kvdevu::show_popup(menu, {0, 0}, {100, 40});
        ASSERT_EQ(popups.open.size(), 1u);
        TestWindow* popup = static_cast<TestWindow*>(popups.open[0].root->binding->host_widget);
        paint(popup);
        const LPoint at = entry->position_in_root();
        KvpMouseRecord rec = popup->mouse(at.x + 5, at.y + 5);
        popup->binding.on_left_down(&rec);
        if (move_off) {
            // (90, 38) is still inside the 100 x 40 popup but off the entry.
            rec.x = 90;
            rec.y = 38;
            popup->binding.on_mouse_move(&rec);
            EXPECT_FALSE(entry->pressed);
        }
        popup->binding.on_left_up(&rec);
        EXPECT_EQ(host.commands_run, std::vector<int>{1290}) << move_off;
        EXPECT_TRUE(popups.open.empty());
        // Only commands_run is cleared between the passes, so the hide_popups calls add up: one
        // after the first release, two after the second.
        EXPECT_EQ(host.count_calls("hide_popups"), move_off ? 2 : 1);
    }
}

// A back end whose icons are device images, so that drawing them is recorded.
class IconGraphics : public RecordingGraphics {
public:
    // Records the file name without opening the file, which is why two bytes are enough for
    // new_layer.bmp. The scale is applied to the 14 x 14 size returned here.
    std::shared_ptr<LBitmap> load_bitmap(const std::string& file) override {
        loaded.push_back(file);
        return create_bitmap(14, 14);
    }
};

TEST_F(CmdButtonTest, ABitmapButtonDrawsItsIconAtTheLayerPanelsScale) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "kv_cmd_icons";
    std::filesystem::create_directories(dir / "icon");
    std::ofstream(dir / "icon" / "new_layer.bmp") << "BM";
    host.app_dir = dir.string();
    host.config["kv_devu_layer_panel_scale"] = 200;
    auto back = std::make_shared<IconGraphics>();
    // The graphics are replaced before the first paint, so the buttons load and draw their icons
    // through this back end.
    host.root(window)->graphics = std::make_shared<LGraphics>(back);
    auto button = place(kvdevu::make_cmd_bitmap_button(1281));
    button->set_rect({0, 0, 36, 36});
    auto plain = place(kvdevu::make_cmd_bitmap_button(1282));  // no icon: background and frame only
    plain->set_rect({50, 50, 36, 36});

    // Expecting a single rectangle after each paint relies on the recording holding the latest
    // frame alone.
    auto icon_rects = [&] {
        paint(window);
        std::vector<LRect> rects;
        for (const auto& c : back->calls)
            if (c.op == RecordingGraphics::Op::bitmap) rects.push_back(c.rect);
        return rects;
    };
    // At 200 percent the 14-pixel icon becomes 28 wide, and (36 - 28) / 2 leaves 4 on the left.
    // Pressing moves it 2 right and 2 down, to (6, 4). The single rectangle also shows that the
    // plain button drew no bitmap.
    EXPECT_EQ(icon_rects(), (std::vector<LRect>{{4, 2, 28, 28}}));
    EXPECT_EQ(back->loaded, std::vector<std::string>{(dir / "icon" / "new_layer.bmp").string()});
    button->pressed = true;
    EXPECT_EQ(icon_rects(), (std::vector<LRect>{{6, 4, 28, 28}}));

    const KvpMouseRecord rec = window->mouse(10, 10);
    window->binding.on_left_down(&rec);
    window->binding.on_left_up(&rec);
    EXPECT_EQ(host.commands_run, std::vector<int>{1281});
    // Unlike the menu entry, a button in a panel does not ask for popups to be hidden.
    EXPECT_EQ(host.count_calls("hide_popups"), 0);
}

}  // namespace
}  // namespace kvdevu_test
