#pragma once
// The real colour manager for the colour panels' tests, with the program's event filter on
// the application so that QTest's modifiers reach the panels as a person's keys do, a command
// runner that records the commands the panels run (36944 switches the transparent mode as the
// program's command does), and a temporary program folder for the panels' files (the
// application in it is never started).
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <vector>

#include "app/app_fixture.h"
#include "app/drag_to.h"
#include "app/keys/key_state_sync.h"
#include "app/start/event_filter.h"
#include "paint/canvas/app_commands.h"
#include "paint/color/color_mgr.h"

class ColorPanelTest : public testing::Test {
protected:
    ColorPanelTest()
    {
        paint::set_color_mgr(&colours);
        qApp->installEventFilter(&key_filter);
        commands().clear();
        previous_runner_ = paint::set_command_runner([](int32_t id) {
            commands().push_back(id);
            if (id == 36944)
                paint::get_color_mgr()->set_transparent(!paint::get_color_mgr()->transparent);
        });
    }
    ~ColorPanelTest() override
    {
        paint::set_command_runner(previous_runner_);
        qApp->removeEventFilter(&key_filter);
        release_held_keys();  // what a click with modifiers left held
        paint::set_color_mgr(nullptr);
    }

    static std::vector<int32_t>& commands()
    {
        static std::vector<int32_t> ids;
        return ids;
    }
    static QRgb rgb(paint::Rgb c) { return qRgb(c.r, c.g, c.b) & 0xFFFFFF; }
    static QRgb pixel(QWidget& widget, int x, int y) { return widget.grab().toImage().pixel(x, y) & 0xFFFFFF; }

    AppFixture program;
    paint::ColorMgr colours;
    paint::EventFilter key_filter;

private:
    paint::command_runner previous_runner_ = nullptr;
};
