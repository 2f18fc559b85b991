// The program-drawn button's click and a dock's fold values in the window settings file.
#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/window/dock_window.h"
#include "app/panels/drawn_buttons.h"

namespace {

// Drives a drawn button with synthetic mouse events and counts its clicks through an overridden
// on_click, then sends a dock's fold values through a temporary ini file. The button remembers
// between events whether it is pressed inside, so each case sends a whole press, move and release
// sequence to a fresh button.
class ClickCounter : public QKVButton {
public:
    void on_click() override { ++clicks; }
    int clicks = 0;
};

void button_event(QWidget& w, QEvent::Type type, QPoint p)
{
    // Qt names the button that caused an event apart from those held during it: a move has no
    // cause but the left button is still down, a release has the left button as its cause and none
    // held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, p, w.mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

TEST(QKVButtonTest, AClickIsAPressReleasedInside)
{
    const struct {
        const char* name;
        std::vector<QPoint> moves;
        QPoint release;
        int clicks;
    } cases[] = {
        {"released inside", {}, {5, 5}, 1},
        {"dragged out and released outside", {{30, 5}}, {30, 5}, 0},
        {"dragged out and back in", {{30, 5}, {4, 4}}, {4, 4}, 1},
    };
    for (const auto& c : cases) {
        ClickCounter button;
        // At 10 by 10, the points (5,5) and (4,4) lie inside and (30,5) outside. The last case
        // leaves and returns before the release, and still counts one click.
        button.resize(10, 10);
        button_event(button, QEvent::MouseButtonPress, {5, 5});
        EXPECT_TRUE(button.pressed_inside);
        for (QPoint p : c.moves)
            button_event(button, QEvent::MouseMove, p);
        button_event(button, QEvent::MouseButtonRelease, c.release);
        EXPECT_EQ(button.clicks, c.clicks) << c.name;
        EXPECT_FALSE(button.pressed_inside);
    }
}

TEST(NDockWidgetTest, FoldValuesPerWindowWithTheirDefaults)
{
    QTemporaryDir folder;
    QSettings settings(folder.filePath("f.ini"), QSettings::IniFormat);
    NDockWidget dock(nullptr, "brush_panel", "brush");
    // The ini file is still empty, so these are the defaults.
    dock.load_fold_state(settings, 1);
    EXPECT_TRUE(dock.auto_fold);
    EXPECT_FALSE(dock.folded);
    EXPECT_EQ(dock.fold_width, 0);
    // Each value differs from its default, so the second dock can only get them from the file.
    dock.fold_width = 135;
    dock.fold_height = 40;
    dock.folded = true;
    dock.auto_fold = false;
    dock.save_fold_state(settings, 1);
    EXPECT_EQ(settings.value("brush_panel[1].fold_width").toInt(), 135);
    NDockWidget again(nullptr, "brush_panel", "brush");
    again.load_fold_state(settings, 1);
    EXPECT_EQ(again.fold_height, 40);
    EXPECT_TRUE(again.folded);
    EXPECT_FALSE(again.auto_fold);
    // Nothing was saved for window 2, so loading replaces the false read for window 1 with the
    // default.
    again.load_fold_state(settings, 2);
    EXPECT_TRUE(again.auto_fold) << "another window keeps its own values";
}

}  // namespace
