#pragma once
// The program's windows on the display, found with xdotool.
#include <QStringList>

#include "common/program_output.h"

// The visible top-level windows titled "Kovral" (the main window and any message box).
inline QStringList kovral_windows()
{
    const QString out = program_output("xdotool", {"search", "--onlyvisible", "--name", "^Kovral$"});
    return out.isEmpty() ? QStringList() : out.split('\n');
}
