#pragma once
// Other programs beside this process's clipboard: they are run, and the owner awaited, while
// this process keeps handling events, so that it serves the clipboard to them meanwhile.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <iostream>
#include <string>

#include "common/program_output.h"
#include "common/waiting.h"

// Where the kernel holds a process ("do_sys_poll" for one waiting on the X server), or "?".
inline std::string kernel_wait_of(qint64 pid)
{
    QFile wchan(QString("/proc/%1/wchan").arg(pid));
    const QByteArray where = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray();
    return where.isEmpty() ? "?" : where.toStdString();
}

// The threads' stacks of a process, by gdb when the machine has it: where a stuck helper and
// this process wait, for the test's output.
inline std::string stacks_of(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable("gdb");
    if (gdb.isEmpty())
        return "(no gdb for the stacks)\n";
    QProcess trace;
    trace.start(gdb, {"-batch", "-nx", "-p", QString::number(pid), "-ex", "thread apply all bt"});
    if (!trace.waitForFinished(60000))
        trace.kill();
    return (trace.readAllStandardOutput() + trace.readAllStandardError()).toStdString();
}

// Runs a program, feeding it the input, until it ends; its standard output followed by its
// standard error. `status` (when given) gets the exit code, or -1 when the program did not end
// normally; without it a status other than 0 fails the test. Now and then, on a loaded machine, a
// program asking this process for the clipboard never hears the answer it was given: a run stuck
// for a minute is ended and started again, saying so, and one that never ends in five tries fails
// the test.
inline QByteArray run_serving(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                              int* status = nullptr,
                              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    constexpr int kTries = 5, kTryLimitMs = 60000;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!input.isEmpty())
            process.write(input);
        process.closeWriteChannel();
        QElapsedTimer clock;
        clock.start();
        bool ended = false;
        while (!(ended = process.waitForFinished(5)) && clock.elapsed() < kTryLimitMs)
            QApplication::processEvents();
        if (!ended) {
            // Said in the test's output, with where the program waits, so that a retry never
            // passes unseen.
            std::cerr << "run_serving: " << (QStringList{program} + arguments).join(' ').toStdString()
                      << " stuck for " << kTryLimitMs / 1000 << " s in " << kernel_wait_of(process.processId())
                      << " (try " << attempt + 1 << " of " << kTries << "): ended and started again" << std::endl;
            std::cerr << "its stacks:\n" << stacks_of(process.processId()) << "this process's stacks:\n"
                      << stacks_of(QCoreApplication::applicationPid()) << std::endl;
            process.kill();
            process.waitForFinished();
            continue;
        }
        const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
        const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        if (!status && code != 0)
            ADD_FAILURE() << program.toStdString() << " ended with status " << code << ": " << said.toStdString();
        if (status)
            *status = code;
        return said;
    }
    ADD_FAILURE() << program.toStdString() << " did not end in " << kTries << " tries of " << kTryLimitMs / 1000 << " s";
    if (status)
        *status = -1;
    return {};
}

// Waits until the clipboard's owner changed to or from this process.
inline bool wait_for_owner(bool ours)
{
    return process_until([&] { return QApplication::clipboard()->ownsClipboard() == ours; });
}
