#pragma once
// Other programs beside this process's clipboard: they are run, and the owner awaited, while
// this process keeps handling events, so that it serves the clipboard to them meanwhile.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

// Runs a program, feeding it the input; its standard output followed by its standard error.
// `status` (when given) gets the exit code, or -1 when the program did not end normally.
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
    while (!process.waitForFinished(5) && clock.elapsed() < 20000)
        QApplication::processEvents();
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// Waits until the clipboard's owner changed to or from this process.
inline bool wait_for_owner(bool ours)
{
    QElapsedTimer clock;
    clock.start();
    while (QApplication::clipboard()->ownsClipboard() != ours && clock.elapsed() < 5000)
        QApplication::processEvents();
    return QApplication::clipboard()->ownsClipboard() == ours;
}
