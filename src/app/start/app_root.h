#pragma once
// Area app/start, the top of the application: start-up and shutdown, the application object
// that is made (c_paint_app, which creates every service) and the program's event filter. It may
// use every area below it; main.cpp alone is above it.
//
// The program's start-up and shutdown: the root object that owns the application object and
// opens the first main window, and the whole run of the program from its arguments.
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
