// The layer+ panel on a real X display (run under Xvfb), bound through the library's bridge to a
// small program of this test: the tree shows the folders and rows of a picture with two folders
// and five layers, the eyes drawn from the generated icons, and a click on an eye hides that
// layer and shows the closed eye.
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "common/waiting.h"

#include <cstdio>
#include <string>
#include <vector>

#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/panels/llayer_panel.h"
#include "kv_devu_qt/toolkit/lroot_control.h"
#include "platform/win32_qt.h"
#include "xvfb/plugin_window_binding.h"

namespace {

using namespace kvdevu;

struct ScreenLayer {
    std::string name;
    int kind;
    int visible;
};

// From the bottom: folder A (with a1 and a2) and folder B (with b1), then c and d on top.
std::vector<ScreenLayer> g_layers = {{"</A>", 3, 1}, {"a1", 0, 1}, {"a2", 0, 1}, {"A", 1, 1}, {"</B>", 3, 1},
                                     {"b1", 0, 1},   {"B", 1, 1},  {"c", 0, 1},  {"d", 0, 1}};
KvDevuApi g_block{};

bool known(int id) { return id >= 0 && id < int(g_layers.size()); }

void fill_operations(KvHostOps& o) {
    o.get_config_int = [](const char*, int d) { return d; };
    o.get_app_state = [](int type, int d) { return type == 5 ? 0 : d; };
    o.get_app_string = [](int type, char* dst, int size) {
        if (type == 3) std::snprintf(dst, size_t(size), "%s", KV_PROGRAM_DIR);
    };
    o.is_picture_valid = [](int picture) { return picture == 0 ? 1 : 0; };
    o.is_layer_valid = [](int id) { return known(id) ? 1 : 0; };
    o.get_picture_info = [](int picture, KvPictureInfo* out) {
        out->layer_count = int(g_layers.size());
        return picture == 0 ? 1 : 0;
    };
    o.get_layer_at = [](int, int i) { return known(i) ? i : -1; };
    o.get_layer_picture = [](int id) { return known(id) ? 0 : -1; };
    o.get_layer_info = [](int id, KvLayerInfo* out) {
        if (!known(id)) return 0;
        std::snprintf(out->name, sizeof out->name, "%s", g_layers[size_t(id)].name.c_str());
        out->section_kind = g_layers[size_t(id)].kind;
        out->visible = g_layers[size_t(id)].visible;
        return 1;
    };
    o.get_layer_property = [](int id, int bit) { return known(id) && bit == 1 ? g_layers[size_t(id)].visible : 0; };
    o.set_layer_property = [](int id, int bit, int value) {
        if (!known(id) || bit != 1) return;
        g_layers[size_t(id)].visible = value;
        g_block.entries.on_layer_property_changed(id, bit);
    };
    o.get_active_layer = [](int) { return 8; };
    o.get_active_channel = [](int) { return -1; };
}

// The program's window for the panel: paint events draw a frame, mouse events go to the binding.
class PanelWindow : public QWidget {
public:
    PanelWindow() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        bind_to_widget(binding, this);
        binding.panel_index = 1;
        g_block.entries.bind_window(&binding, 1);
        binding.create_root(&binding);
    }
    ~PanelWindow() override { binding.on_window_destroyed(&binding); }

    KvpWindowBinding binding{};

protected:
    void paintEvent(QPaintEvent*) override {
        KvpPaintRecord rec{};
        rec.binding = &binding;
        rec.window = kvplatform::window_for_widget(this);
        rec.mode = 1;
        binding.on_paint(&rec);
    }
    void resizeEvent(QResizeEvent*) override { binding.on_resize(&binding, float(width()), float(height())); }
    void mousePressEvent(QMouseEvent* e) override { binding.on_left_down(record(e)); }
    void mouseReleaseEvent(QMouseEvent* e) override { binding.on_left_up(record(e)); }

private:
    const KvpMouseRecord* record(QMouseEvent* e) {
        rec = KvpMouseRecord{};
        rec.x = float(e->pos().x());
        rec.y = float(e->pos().y());
        rec.binding = &binding;
        return &rec;
    }
    KvpMouseRecord rec{};
};

// Whether the screen comes to show a pixel that passes the test at a point of the window.
template <class Test>
bool screen_shows(QWidget& window, QPoint at, Test test) {
    return process_until([&] {
        const QPoint g = window.mapToGlobal(at);
        return test(window.screen()->grabWindow(0, g.x(), g.y(), 1, 1).toImage().pixel(0, 0));
    });
}

bool dark(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; }
bool light(QRgb c) { return !dark(c); }
bool yellow(QRgb c) { return qRed(c) > 200 && qGreen(c) > 170 && qBlue(c) < 170; }

}  // namespace

TEST(LayerPanelOnScreen, TheTreeShowsFoldersAndRowsAndAnEyeClickHidesItsLayer) {
    KvDevuFactories factories{};
    fill_operations(g_block.host_op_table);
    g_block.factories = &factories;
    init_plugin(&g_block);
    {
        PanelWindow window;
        window.setGeometry(40, 40, 300, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kStateLimitMs));
        const KvDevuIdleRecord idle{0, 0, 0};
        g_block.entries.on_idle(&idle);
        window.update();
        QApplication::processEvents();

        auto panel = std::static_pointer_cast<LLayerPanel>(root_of(&window.binding)->children()[0]);
        auto& area = static_cast<ActivePic_LayerTreeView&>(*panel->children().back());
        ASSERT_NE(area.current_view, nullptr);
        LayerTreeView& tree = *area.current_view;
        // From the top: d, c, B (b1), A (a2, a1).
        ASSERT_EQ(tree.body->children().size(), 4u);
        EXPECT_EQ(tree.body->children()[2], tree.folders.at(6));
        EXPECT_EQ(tree.folders.at(3)->children().size(), 2u);

        // The eye of c shows its pupil (our icon's dark centre), then the closed eye once clicked.
        LayerVisibleButton& eye = *tree.rows.at(7)->visible_button;
        const LPoint p = eye.position_in_root();
        const QPoint pupil(int(p.x + 9), int(p.y + eye.height / 2));
        EXPECT_TRUE(screen_shows(window, pupil, dark)) << "the shown eye";
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, pupil);
        EXPECT_EQ(g_layers[7].visible, 0);
        EXPECT_TRUE(screen_shows(window, pupil, light)) << "the hidden eye";
        // The folder rows show their folder buttons' icons (yellow folders) beside the eyes.
        const LPoint f = tree.folders.at(6)->header->folder_button->position_in_root();
        const QPoint folder_icon(int(f.x + 8), int(f.y + 20 - 8 + 10));
        EXPECT_TRUE(screen_shows(window, folder_icon, yellow)) << "the folder icon";
    }
    end_plugin();
}
