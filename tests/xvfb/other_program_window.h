#pragma once
// Another X client's window (xmessage) that a test gives the input focus, as a person turns to
// another program.
#include <QProcess>
#include <QString>

#include "common/program_output.h"
#include "common/waiting.h"

class OtherProgramWindow {
public:
    // Starts it with its top-left corner at (x, y) and waits until its window shows.
    OtherProgramWindow(int x, int y)
    {
        process.start("xmessage", {"-geometry", QString("+%1+%2").arg(x).arg(y), "other"});
        if (!process.waitForStarted())
            return;
        wait_until([&] {
            id = program_output("xdotool", {"search", "--onlyvisible", "--class", "Xmessage"}).section('\n', 0, 0);
            return !id.isEmpty();
        }, kStartLimitMs);
    }
    ~OtherProgramWindow()
    {
        process.kill();
        process.waitForFinished();
    }
    void take_focus() const { run_helper("xdotool", {"windowfocus", "--sync", id}); }

    QProcess process;
    QString id;  // empty when the window did not show
};
