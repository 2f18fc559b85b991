// The panels that follow the current picture, on a real X display (run under Xvfb), in a program
// with the application object, its event filter and the plug-in beside it: once the last picture
// is closed with Ctrl+W, the navigator and the layer view look as they did at the start with no
// picture; a layer renamed through its form shows its new name in the layer+ panel's path bar
// while the picture stays the same.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/commands/command_dispatcher.h"
#include "app/core/app_object.h"
#include "app/forms/name_forms.h"
#include "app/plugin_host/plugin_manager.h"
#include "app/start/event_filter.h"
#include "app/window/main_window.h"
#include "app/window/window_manager.h"
#include "common/program_output.h"
#include "common/waiting.h"
#include "core/vcvcl/twinhost.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"

namespace {

class PanelsScreenTest : public testing::Test {
protected:
    PanelsScreenTest() { qApp->installEventFilter(&filter); }
    ~PanelsScreenTest() override { qApp->removeEventFilter(&filter); }

    TKovralForm* open_window()
    {
        TKovralForm* form = fixture.app->ui_mgr->new_main_form(-1);
        form->setGeometry(20, 20, 900, 700);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));
        run_helper("xdotool", {"windowfocus", "--sync", QString::number(form->winId())});
        EXPECT_TRUE(process_until([&] { return form->isActiveWindow(); })) << "the window active";
        return form;
    }
    // What the screen shows of the widget.
    static QImage on_screen(const QWidget& widget)
    {
        const QPoint at = widget.mapToGlobal(QPoint(0, 0));
        return widget.screen()->grabWindow(0, at.x(), at.y(), widget.width(), widget.height()).toImage();
    }
    // The widget as the screen shows it once at rest: two of the window's timed updates, then
    // alike in two grabs, this process's events handled between them.
    static QImage at_rest(TKovralForm& form, const QWidget& widget)
    {
        const QSignalSpy ticks(form.ui_timer, &QTimer::timeout);
        EXPECT_TRUE(process_until([&] { return ticks.count() >= 2; })) << "the window's timed updates";
        QImage earlier, now = on_screen(widget);
        EXPECT_TRUE(process_until([&] {
            earlier = now;
            QTest::qWait(50);
            now = on_screen(widget);
            return now == earlier;
        })) << "the panel at rest";
        return now;
    }
    // Whether the screen comes to show the widget as the image has it.
    static bool comes_to_show(const QWidget& widget, const QImage& image)
    {
        return process_until([&] { return on_screen(widget) == image; });
    }
    static bool comes_to_differ(const QWidget& widget, const QImage& image)
    {
        return process_until([&] { return on_screen(widget) != image; });
    }

    AppFixture fixture;
    paint::EventFilter filter;
};

// The navigator's and the layer view's docks, with room in their column: the docks above and
// below them are hidden.
class ClosedPictureTest : public PanelsScreenTest, public testing::WithParamInterface<const char*> {
protected:
    ClosedPictureTest() { fixture.start(); }

    // The toolkit window of the dock that shows the picture: its largest (the navigator's zoom
    // buttons are toolkit windows too).
    static const TWinHost* picture_host(const NDockWidget& dock)
    {
        const TWinHost* largest = nullptr;
        for (const TWinHost* host : dock.findChildren<TWinHost*>())
            if (!largest || host->width() * host->height() > largest->width() * largest->height())
                largest = host;
        return largest;
    }
};

TEST_P(ClosedPictureTest, ClosingTheLastPictureBringsBackTheEmptyPanel)
{
    TKovralForm* form = open_window();
    for (const char* beside : {"color_list_panel", "sample_brush_panel", "layer_panel"})
        form->find_dock(beside)->hide();
    NDockWidget* dock = form->find_dock(GetParam());
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(dock->isVisible());
    ASSERT_TRUE(process_until([&] {
        const TWinHost* host = picture_host(*dock);
        return host && host->width() >= 100 && host->height() >= 100;
    })) << "room for the picture";
    const TWinHost* host = picture_host(*dock);
    const QImage empty = at_rest(*form, *host);

    fixture.app->new_picture(300, 200, 72, "");
    ASSERT_NE(get_current_pic(), nullptr);
    EXPECT_TRUE(comes_to_differ(*host, empty)) << "the picture in the panel";
    at_rest(*form, *host);

    run_helper("xdotool", {"key", "--window", QString::number(form->winId()), "ctrl+w"});
    ASSERT_TRUE(process_until([] { return get_current_pic() == nullptr; })) << "the picture closed";
    EXPECT_TRUE(comes_to_show(*host, empty)) << "the panel as at the start";
}

INSTANTIATE_TEST_SUITE_P(NavigatorAndLayerView, ClosedPictureTest, testing::Values("navi_panel", "layer_view_panel"));

// The plug-in library and its icons beside the program, as in a program folder.
class LayerPlusTest : public PanelsScreenTest {
protected:
    LayerPlusTest()
    {
        const QString built = QString(KV_PROGRAM_DIR) + "/";
        const QString library = QString::fromStdString(fixture.native("kv_devu_qt.so"));
        EXPECT_TRUE(QFile::link(built + "kv_devu_qt.so", library));
        EXPECT_TRUE(QFile::link(built + "icon", QString::fromStdString(fixture.native("icon"))));
        // The program loads its plug-ins before it makes the application object.
        plugins = std::make_unique<paint::NPluginManager>(QFileInfo(library).path().toStdString());
        fixture.start();
    }
    ~LayerPlusTest() override { plugins.reset(); }

    // Renames the current layer through the layer's name form, opened by its command: the name
    // is typed into the form as it shows, and a click on OK closes it.
    void rename_current_layer(const QString& name)
    {
        c_layer_option_form& form = *fixture.app->layer_option_form;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(process_until([&] { return form.isVisible(); })) << "the name form";
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kStateLimitMs));
            form.name_edit->selectAll();
            QTest::keyClicks(form.name_edit, name);
            typed = form.name_edit->text();
            QTest::mouseClick(form.ok_button, Qt::LeftButton);
        });
        paint::dispatch_command(0x852A);
    }

    std::unique_ptr<paint::NPluginManager> plugins;
    QString typed;
};

TEST_F(LayerPlusTest, ARenamedLayerShowsItsNewNameInThePathBar)
{
    TKovralForm* form = open_window();
    NDockWidget* dock = form->find_dock("kv_devu_qt_layer+");
    ASSERT_NE(dock, nullptr);
    paint::Pic* pic = fixture.app->new_picture(300, 200, 72, "");
    ASSERT_NE(pic, nullptr);
    paint::Layer* renamed = pic->current_layer();
    paint::Layer* other = pic->new_layer(pic->layer_count());
    pic->set_current_layer(renamed);
    dock->show();
    dock->raise();
    QWidget* panel = dock->widget();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(process_until([&] { return panel->isVisible(); }));
    const QImage before = at_rest(*form, *panel);

    rename_current_layer("the layer with a new and longer name");
    ASSERT_EQ(typed.toStdString(), "the layer with a new and longer name");
    ASSERT_EQ(renamed->name, "the layer with a new and longer name");
    EXPECT_TRUE(comes_to_differ(*panel, before)) << "the new name";
    const QImage renamed_shown = at_rest(*form, *panel);

    // The path bar made anew for the same layer: what it shows is what it should have shown.
    pic->set_current_layer(other);
    EXPECT_TRUE(comes_to_differ(*panel, renamed_shown)) << "the other layer";
    pic->set_current_layer(renamed);
    const QImage made_anew = at_rest(*form, *panel);
    EXPECT_EQ(get_current_pic(), pic);
    EXPECT_TRUE(renamed_shown == made_anew) << "the path bar as made for the new name";
}

}  // namespace
