// The main window's menus, toolbars and docks on a real X display (run under Xvfb), in a program
// with the application object and its event filter in a fresh program folder: the widget tree,
// a menu opened and run by mouse, the window menu's check marks, the Tab toggle sent by xdotool,
// and the arrangement that the next window 0 brings back from "qkv2b.ini", read by Python.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/core/app_object.h"
#include "app/start/event_filter.h"
#include "app/window/main_window.h"
#include "app/forms/modal_form.h"
#include "app/forms/picture_size_forms.h"
#include "app/window/window_manager.h"
#include "common/program_output.h"
#include "common/waiting.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"

namespace {

QStringList visible_docks(TKovralForm& form)
{
    QStringList names;
    for (int i = 0; i < form.docks.size(); ++i)
        if (form.docks[i]->isVisible())
            names << form.docks[i]->name;
    names.sort();
    return names;
}

int visible_buttons(QToolBar& bar)
{
    int count = 0;
    for (QPushButton* button : bar.findChildren<QPushButton*>())
        count += button->isVisible();
    return count;
}

class DocksScreenTest : public testing::Test {
protected:
    DocksScreenTest()
    {
        fixture.start();
        qApp->installEventFilter(&filter);
    }
    ~DocksScreenTest() override { qApp->removeEventFilter(&filter); }

    TKovralForm* open_window()
    {
        TKovralForm* form = fixture.app->ui_mgr->new_main_form(-1);
        form->setGeometry(20, 20, 900, 650);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));
        activate(form);
        return form;
    }
    // The window given the input focus, as it shows once it is the active one.
    static void activate(TKovralForm* form)
    {
        run_helper("xdotool", {"windowfocus", "--sync", QString::number(form->winId())});
        EXPECT_TRUE(process_until([&] { return form->isActiveWindow(); })) << "the window active";
    }
    // The whole screen through ImageMagick's import, floating docks included.
    QString screen_shot(const QString& name)
    {
        const QString path = QString::fromStdString(fixture.native(name.toStdString()));
        run_helper("import", {"-window", "root", path});
        return path;
    }
    // The screen once it is at rest: the window's timed updates of its controls run twice, and
    // then alike in two screenshots, this process's events handled between them.
    QString screen_at_rest(TKovralForm* form, const QString& name)
    {
        const QSignalSpy ticks(form->ui_timer, &QTimer::timeout);
        EXPECT_TRUE(process_until([&] { return ticks.count() >= 2; })) << "the window's timed updates";
        const QString earlier = QString::fromStdString(fixture.native("earlier_" + name.toStdString()));
        QString path;
        process_until([&] {
            if (!path.isEmpty()) {
                QFile::remove(earlier);
                QFile::rename(path, earlier);
            }
            path = screen_shot(name);
            return QFile::exists(earlier) && differing_pixels(earlier, path) == "0";
        });
        return path;
    }
    // How many pixels of the screen differ from the screenshot, once the screen shows it (or the
    // time ran out).
    QString differing_from_screen(const QString& shot, const QString& name)
    {
        QString differing;
        process_until([&] { return (differing = differing_pixels(shot, screen_shot(name))) == "0"; });
        return differing;
    }

    AppFixture fixture;
    paint::EventFilter filter;
};

TEST_F(DocksScreenTest, TheWindowShowsItsMenusBarsAndDocksAndRunsAMenuEntryByMouse)
{
    TKovralForm* form = open_window();
    ASSERT_EQ(form->window_index, 0);
    QStringList titles;
    for (QAction* action : form->menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles.size(), 14);
    EXPECT_EQ(titles.first(), QString::fromUtf8("ファイル(&F)"));
    EXPECT_EQ(titles.last(), "test");
    EXPECT_TRUE(form->main_bar->isVisible());
    EXPECT_EQ(visible_buttons(*form->main_bar), 4);
    EXPECT_EQ(visible_buttons(*form->tool_box_bar), 15);
    EXPECT_EQ(visible_docks(*form),
              (QStringList{"brush_panel", "brush_set_panel", "color_list_panel", "layer_panel", "layer_view_panel",
                           "navi_panel", "sample_brush_panel", "tool_box_panel", "tool_option_panel"}));
    for (int i = 0; i < form->docks.size(); ++i) {
        NDockWidget* dock = form->docks[i];
        if (dock->isVisible()) {
            EXPECT_TRUE(form->rect().contains(dock->geometry())) << dock->name.toStdString();
        }
    }

    // The file menu by mouse, and its first entry runs the new-picture command.
    QString asked;
    set_dialog_runner([&](CLayoutDialog& dialog) {
        auto* form = dynamic_cast<c_new_image_dialog*>(&dialog);
        if (!form)
            return 0;
        asked = form->width_edit->text();
        form->width_edit->setText("64");
        form->height_edit->setText("48");
        form->resolution_edit->setText("72");
        return 1;
    });
    QMenuBar* bar = form->menuBar();
    QAction* file = bar->actions()[0];
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file).center());
    QMenu* menu = file->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, kStateLimitMs));
    QAction* new_entry = menu->actions()[0];
    EXPECT_EQ(new_entry->text(), QString::fromUtf8("新規(&N)..."));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(new_entry).center());
    process_until([] { return get_current_pic() != nullptr; });
    set_dialog_runner(nullptr);
    EXPECT_EQ(asked, "800");
    paint::Pic* pic = get_current_pic();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 64);
    EXPECT_EQ(pic->height, 48);

    // The window menu checks exactly the visible docks.
    QAction* window = bar->actions()[6];
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), kStateLimitMs);
    // Popped up where the bar opens it; the marks are set as it is about to show. Whether the X
    // server then maps the popup is not this check's business: under load a popup opened right
    // after another one closed is sometimes closed again or never exposed.
    window->menu()->popup(bar->mapToGlobal(bar->actionGeometry(window).bottomLeft()));
    QStringList checked;
    for (int i = 0; i < form->docks.size(); ++i)
        if (window->menu()->actions().contains(form->docks[i]->show_action) && form->docks[i]->show_action->isChecked())
            checked << form->docks[i]->name;
    checked.sort();
    EXPECT_EQ(checked, visible_docks(*form));
    window->menu()->hide();
}

TEST_F(DocksScreenTest, TwoTabsFromXdotoolBringTheDocksBackAsTheyWere)
{
    TKovralForm* form = open_window();
    const QString id = QString::number(form->winId());
    const QString before = screen_at_rest(form, "before.png");
    run_helper("xdotool", {"key", "--window", id, "Tab"});
    EXPECT_TRUE(process_until([&] { return visible_docks(*form).isEmpty(); }));
    EXPECT_TRUE(process_until([&] { return differing_pixels(before, screen_shot("hidden.png")) != "0"; }))
        << "the screen without the docks";
    run_helper("xdotool", {"key", "--window", id, "Tab"});
    EXPECT_TRUE(process_until([&] { return visible_docks(*form).size() == 9; }));
    EXPECT_EQ(differing_from_screen(before, "after.png"), "0");
}

TEST_F(DocksScreenTest, TheNextWindowZeroBringsBackTheArrangementAndPythonReadsIt)
{
    TKovralForm* form = open_window();
    form->find_dock("brush_panel")->setFloating(true);
    form->find_dock("brush_panel")->setGeometry(600, 400, 220, 200);
    form->find_dock("sample_brush_panel")->hide();
    form->find_dock("ruler_panel")->show();
    const QStringList arranged = visible_docks(*form);
    const QString before = screen_at_rest(form, "arranged.png");
    EXPECT_TRUE(form->close());
    // The next start: a new application object in the same program folder.
    fixture.stop();
    fixture.start();

    TKovralForm* next = fixture.app->ui_mgr->new_main_form(-1);
    ASSERT_EQ(next->window_index, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(next, kStateLimitMs));
    activate(next);
    EXPECT_EQ(visible_docks(*next), arranged);
    EXPECT_TRUE(next->find_dock("brush_panel")->isFloating());
    EXPECT_EQ(differing_from_screen(before, "restored.png"), "0");

    const QString found = program_output(
        "/usr/bin/python3",
        {"-c",
         "import sys, configparser, urllib.parse\n"
         "c = configparser.ConfigParser(interpolation=None)\n"
         "c.optionxform = str\n"
         "c.read(sys.argv[1])\n"
         "keys = [urllib.parse.unquote(k) for k in c['General']]\n"
         "docks = {k.split('[')[0] for k in keys if k.endswith('.auto_fold')}\n"
         "complete = [d for d in docks if all(d + '[0]' + s in keys for s in ('.fold_width', '.fold_height', '.fold', '.auto_fold'))]\n"
         "print('windowState' in c['Kovral0'], len(docks), len(complete))\n",
         QString::fromStdString(fixture.native("qkv2b.ini"))},
        QProcess::MergedChannels);
    EXPECT_EQ(found, "True 32 32");
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
