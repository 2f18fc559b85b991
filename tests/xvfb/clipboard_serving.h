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

// Handles this process's events, so that it serves the clipboard, until the program ends or the
// limit passes; whether it ended.
inline bool serve_until_finished(QProcess& process, int limit_ms)
{
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    while (!(ended = process.waitForFinished(5)) && clock.elapsed() < limit_ms)
        QApplication::processEvents();
    return ended;
}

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
    const bool ended = serve_until_finished(process, kHelperLimitMs);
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

// The clipboard's text as xclip reads it. Now and then, on a loaded machine, xclip waits for ever
// for an answer this process gave: a read stuck for 30 s is ended and asked again.
inline QByteArray clipboard_text_from_xclip()
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-o"});
        xclip.closeWriteChannel();
        if (serve_until_finished(xclip, 30000) && xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0)
            return xclip.readAllStandardOutput();
        xclip.kill();
        xclip.waitForFinished();
    }
    ADD_FAILURE() << "xclip read no text from the clipboard in 8 tries of 30 s";
    return {};
}
