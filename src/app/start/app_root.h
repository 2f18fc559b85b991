#pragma once
// Area app/start, the top of the application: start-up and shutdown, the application object
// that is made (c_paint_app, which creates every service) and the program's event filter. It may
// use every area below it; main.cpp alone is above it.
//
// The program's start-up and shutdown: the root object that owns the application object and
// opens the first main window, and the whole run of the program from its arguments.
//
// Start-up. run_program reads the two debug switches (exact words), makes the Qt application,
// installs the platform's Qt message-box and file-dialog handlers, makes the plug-in manager and
// sets the language to Japanese. AppRoot starts the toolkit (TApplication::create_global) and makes
// c_paint_app, whose constructors run the construction steps: the handle tables, the lists
// (get_c_app0 answers from here), "scale.txt", "brush_size.txt" and the recent lists, the
// configuration (then the toolkit's settings hooks point at it), the tool data, the colour manager,
// the brush manager with its brushes, the tile pools, the spill store, the brush engine, the key
// tables, c_app_impl with the cursors of "/cursor/", the window manager and the icons; only then is
// the application complete (get_complete_app: idle handlers and timed objects register). The root
// opens the first main window and broadcasts the GUI scale when it is not 100. The event filter
// goes on the Qt application, every argument is opened in order (open_picture_reporting: a file the
// PSD reader rejects gives one message naming it and the next argument still opens), and the event
// loop runs. Closing the last window ends it; the filter, the root (the application object: views
// and pictures, its listener, the services in order, the settings written, the recent lists trimmed
// and written, a folder that cannot be written only traced) and the plug-in manager go in reverse.
// A service that throws while the application is built ends the program with a message and status
// 1.
#include <QApplication>
#include <QObject>
#include <memory>

namespace paint {

class c_paint_app;

// The program's application class; all event handling lives in the program's event filter.
class QKVApplication : public QApplication {
public:
    using QApplication::QApplication;
};

class AppRoot : public QObject {
public:
    // Starts the toolkit, makes the application object and the first main window, and tells
    // every listener the GUI scale when it is not 100. Throws what the application object's
    // services throw, with the toolkit taken down again.
    AppRoot();
    ~AppRoot() override;

    std::unique_ptr<c_paint_app> app;
};

// The root object; when the application cannot be built, a message with the reason and null.
std::unique_ptr<AppRoot> start_application();

// Sets the debug switches from the arguments (exact, case-sensitive words).
void read_debug_switches(int argc, char** argv);

// The program: start-up, every argument opened in order, the event loop, the teardown in
// reverse order. The status of the event loop, or 1 when the application could not start.
int run_program(int argc, char** argv);

}  // namespace paint
