#pragma once
// Other programs beside this process's clipboard: they are run, and the owner awaited, while
// this process keeps handling events, so that it serves the clipboard to them meanwhile.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <iostream>
#include <string>

#include "common/program_output.h"
#include "common/waiting.h"

// Handles this process's events, so that it serves the clipboard, until the program ends or the
// time is up; whether it started and ended. The end may be noticed while the events are handled,
// after which waitForFinished answers false at once: the program's state decides.
inline bool serve_until_ended(QProcess& process, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QApplication::processEvents();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < ms) {
        process.waitForFinished(5);
        QApplication::processEvents();
    }
    return process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart;
}

// Where the kernel holds each thread of a process: its id, name and wait channel
// ("futex_wait_queue", "do_sys_poll", ...), a line each.
inline std::string thread_waits_of(qint64 pid)
{
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString("?");
    };
    const QString tasks = QString("/proc/%1/task").arg(pid);
    std::string out;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        out += (tid + " " + read(tasks + "/" + tid + "/comm") + ": " + read(tasks + "/" + tid + "/wchan") + "\n")
                   .toStdString();
    return out.empty() ? "(no such process)\n" : out;
}

// The stacks of a process's threads, walked in the background by eu-stack (or gdb, slower to
// start on a loaded machine) while this process goes on serving the clipboard; with where the
// kernel held each thread when the walk began.
class stack_capture {
public:
    static constexpr int kLimitMs = 180000;

    stack_capture() = default;
    stack_capture(const stack_capture&) = delete;
    stack_capture& operator=(const stack_capture&) = delete;
    ~stack_capture()
    {
        if (walker_.state() == QProcess::NotRunning)
            return;
        walker_.kill();
        walker_.waitForFinished();
    }

    void start(qint64 pid)
    {
        waits_ = thread_waits_of(pid);
        const QString pid_text = QString::number(pid);
        walker_.setProcessChannelMode(QProcess::MergedChannels);
        const QString eu_stack = QStandardPaths::findExecutable("eu-stack");
        const QString gdb = QStandardPaths::findExecutable("gdb");
        if (!eu_stack.isEmpty())
            walker_.start(eu_stack, {"-p", pid_text});
        else if (!gdb.isEmpty())
            walker_.start(gdb, {"-batch", "-nx", "-p", pid_text, "-ex", "thread apply all bt"});
    }

    // What was taken, the walk awaited for up to kLimitMs.
    std::string text()
    {
        std::string out = "threads (kernel wait as the walk began):\n" + waits_;
        if (walker_.program().isEmpty())
            return out + "(no eu-stack or gdb for the stacks)\n";
        if (!serve_until_ended(walker_, kLimitMs))
            out += "(the walk did not end in " + std::to_string(kLimitMs / 1000) + " s)\n";
        return out + walker_.readAll().toStdString();
    }

private:
    std::string waits_;
    QProcess walker_;
};

// Runs a program, feeding it the input, until it ends; its standard output followed by its
// standard error. `status` (when given) gets the exit code, or -1 when the program did not end
// normally; without it a status other than 0 fails the test. A run stuck for a minute is ended and
// started again, saying so with where its threads and this process's wait (its stacks are walked
// from 15 s on, so that a loaded machine has the time), and one that never ends in five tries
// fails the test.
inline QByteArray run_serving(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                              int* status = nullptr,
                              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    constexpr int kTries = 5, kTryLimitMs = 60000, kCaptureAfterMs = 15000;
    const std::string command = (QStringList{program} + arguments).join(' ').toStdString();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!input.isEmpty())
            process.write(input);
        process.closeWriteChannel();
        stack_capture stuck;
        if (!serve_until_ended(process, kCaptureAfterMs) && process.state() != QProcess::NotRunning) {
            stuck.start(process.processId());
            serve_until_ended(process, kTryLimitMs - kCaptureAfterMs);
        }
        if (process.state() != QProcess::NotRunning) {
            std::cerr << "run_serving: " << command << " stuck for " << kTryLimitMs / 1000 << " s (try " << attempt + 1
                      << " of " << kTries << "): ended and started again\nits " << stuck.text();
            stack_capture ours;
            ours.start(QCoreApplication::applicationPid());
            std::cerr << "this process's " << ours.text() << std::endl;
            process.kill();
            process.waitForFinished();
            continue;
        }
        const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
        const bool normal = process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit;
        const int code = normal ? process.exitCode() : -1;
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
