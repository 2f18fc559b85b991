// What the benchmarks of widgets share: an offscreen Qt application, started once per program.
#pragma once

#include <QApplication>

#include <cstdlib>

// Starts the offscreen application once, for the program called `name`.
inline void start_offscreen_qt(const char* name) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static const bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
        return true;
    }();
    (void)started;
}
