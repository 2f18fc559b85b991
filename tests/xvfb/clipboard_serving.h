#pragma once
// Other programs beside this process's clipboard: they are run, and the owner awaited, while
// this process keeps handling events, so that it serves the clipboard to them meanwhile.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include "common/program_output.h"
#include "common/waiting.h"

// Runs a program, feeding it the input, until it ends; its standard output followed by its
// standard error. `status` (when given) gets the exit code, or -1 when the program did not end
// normally; without it a status other than 0 fails the test. A program that does not end within
// the helpers' limit fails the test too.
inline QByteArray run_serving(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                              int* status = nullptr,
                              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    while (!(ended = process.waitForFinished(5)) && clock.elapsed() < kHelperLimitMs)
        QApplication::processEvents();
    const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
    const int code = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (!ended)
        ADD_FAILURE() << program.toStdString() << " did not start or end within " << kHelperLimitMs / 1000 << " s";
    else if (!status && code != 0)
        ADD_FAILURE() << program.toStdString() << " ended with status " << code << ": " << said.toStdString();
    if (status)
        *status = code;
    return said;
}

// Waits until the clipboard's owner changed to or from this process.
inline bool wait_for_owner(bool ours)
{
    return process_until([&] { return QApplication::clipboard()->ownsClipboard() == ours; });
}
