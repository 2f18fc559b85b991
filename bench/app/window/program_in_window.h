// The program as a benchmark runs it: its application object in a folder of its own, offscreen,
// with the current picture shown in the main window at a zoom (centred) and the brush tool. Started
// as the program starts (`as_program`), the toolkit, the first main window and the program's
// event filter come with it.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "app/start/app_root.h"
#include "app/start/event_filter.h"
#include "app/start/paint_app.h"
#include "bench_qt.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/tcui.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "paint/tools/tool_types.h"
#include "platform/cp932.h"
#include "platform/win32_qt.h"

struct ProgramInWindow {
    explicit ProgramInWindow(const char* name, bool as_program = false)
    {
        start_offscreen_qt(name);
        set_app_dir_string(kvplatform::from_native_path(folder.path().toStdString()));
        if (!as_program) {
            own_app = std::make_unique<paint::c_paint_app>();
            app = own_app.get();
            return;
        }
        root = std::make_unique<paint::AppRoot>();
        app = root->app.get();
        filter = std::make_unique<paint::EventFilter>();
        qApp->installEventFilter(filter.get());
    }
    ~ProgramInWindow()
    {
        filter.reset();
        own_app.reset();
        root.reset();
        set_app_dir_string("");
    }

    // Shows the current picture's canvas window in the main window (of `size`, unless empty).
    void show(double zoom, QSize size = {})
    {
        view = app->current_view()->canvas_view;
        canvas = kvplatform::widget_for_window(app->current_view()->window->window);
        if (!size.isEmpty())
            canvas->window()->resize(size);
        canvas->window()->show();
        QApplication::processEvents();
        view->set_view(view->pic->width / 2.0, view->pic->height / 2.0, zoom, 0, true);
        app->set_tool(paint::TOOL_BRUSH);
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    std::unique_ptr<paint::AppRoot> root;
    std::unique_ptr<paint::c_paint_app> own_app;
    std::unique_ptr<paint::EventFilter> filter;
    paint::c_paint_app* app = nullptr;
    paint::CanvasView* view = nullptr;
    QWidget* canvas = nullptr;
};
